# 32-bit x86 Linux: Debian's g++-i686-linux-gnu, tests under qemu-i386 (these
# machines cannot run 32-bit x86 programs natively).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(psx_gte_triplet i686-linux-gnu)
set(psx_gte_qemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
