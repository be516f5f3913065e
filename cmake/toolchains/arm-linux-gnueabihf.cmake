# 32-bit ARM Linux, hard-float (little-endian): Debian's g++-arm-linux-gnueabihf, tests under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(psx_gte_triplet arm-linux-gnueabihf)
set(psx_gte_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
