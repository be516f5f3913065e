# 64-bit ARM Linux (little-endian): Debian's g++-aarch64-linux-gnu, tests under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(psx_gte_triplet aarch64-linux-gnu)
set(psx_gte_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
