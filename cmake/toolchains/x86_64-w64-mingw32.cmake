# 64-bit Windows: Debian's g++-mingw-w64-x86-64 (its POSIX-threads variant,
# which std::thread needs), tests under wine with a throwaway prefix of the
# build tree's own. The C and C++ runtimes are linked in statically, so programs and
# the DLL need nothing from the compiler's directories at run time.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(psx_gte_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${psx_gte_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${psx_gte_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${psx_gte_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${psx_gte_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

find_program(PSX_GTE_WINE NAMES wine REQUIRED)
find_program(PSX_GTE_SH NAMES sh REQUIRED)
# A wine prefix maps drive Z: to /, so it lives in the temporary directory, one
# per build tree, not in the build tree: a walk of the checkout (cargo's, whose
# crate manifest stands at its root) would follow Z: through the whole file system.
if(DEFINED ENV{TMPDIR})
  set(psx_gte_temp_dir "$ENV{TMPDIR}")
else()
  set(psx_gte_temp_dir /tmp)
endif()
string(MD5 psx_gte_build_key "${CMAKE_BINARY_DIR}")
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEDEBUG=-all WINEPREFIX=${psx_gte_temp_dir}/psx_gte-wine-${psx_gte_build_key}
    WINE=${PSX_GTE_WINE}
    ${PSX_GTE_SH} ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
