# 64-bit IBM Z Linux (big-endian): Debian's g++-s390x-linux-gnu, tests under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(psx_gte_triplet s390x-linux-gnu)
set(psx_gte_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
