# 32-bit x86 Linux: Debian's g++-i686-linux-gnu, tests under qemu-i386 (these
# machines cannot run 32-bit x86 programs natively). Linked statically: under
# Debian's qemu-i386 (7.2) a dynamically linked program hangs in its first
# pthread_create, while the same program linked statically runs.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(psx_gte_triplet i686-linux-gnu)
set(psx_gte_qemu qemu-i386)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
