# 32-bit PowerPC Linux (big-endian): Debian's g++-powerpc-linux-gnu, tests under qemu-ppc.
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(psx_gte_triplet powerpc-linux-gnu)
set(psx_gte_qemu qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
