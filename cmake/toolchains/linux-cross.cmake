# Shared part of the Linux cross toolchains: Debian's <triplet>-gcc/g++ and the
# target's libraries under /usr/<triplet>, programs linked dynamically against
# them and run under qemu user-mode emulation with that directory as the root
# for the loader and the C library. The including file sets psx_gte_triplet,
# psx_gte_qemu and CMAKE_SYSTEM_PROCESSOR, and may link statically instead.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${psx_gte_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${psx_gte_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${psx_gte_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user-static's binaries carry the suffix; qemu-user's do not.
find_program(PSX_GTE_QEMU NAMES ${psx_gte_qemu}-static ${psx_gte_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PSX_GTE_QEMU} -L /usr/${psx_gte_triplet})
