# WebAssembly (wasm32) with clang and the WASI sysroot's headers: the module
# for the JavaScript package in js/. No libc is linked (the module needs no
# libc function; copies and fills are bulk-memory instructions), so a program
# built here imports nothing it does not declare itself.
# Debian: apt-get install clang lld wasi-libc libc++-14-dev-wasm32.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# Platform/WASI.cmake beside this file: CMake 3.25 has no WASI platform.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(psx_gte_wasm_hint "apt-get install clang lld wasi-libc libc++-14-dev-wasm32")

# PSX_GTE_CLANG in the environment names another clang; it compiles C and C++.
if(DEFINED ENV{PSX_GTE_CLANG})
  set(psx_gte_clang_name "$ENV{PSX_GTE_CLANG}")
else()
  set(psx_gte_clang_name clang)
endif()
find_program(PSX_GTE_WASM_CLANG NAMES ${psx_gte_clang_name} NO_CACHE)
if(NOT PSX_GTE_WASM_CLANG)
  message(FATAL_ERROR "psx-gte: ${psx_gte_clang_name} not found; ${psx_gte_wasm_hint}")
endif()
set(CMAKE_C_COMPILER ${PSX_GTE_WASM_CLANG})
set(CMAKE_CXX_COMPILER ${PSX_GTE_WASM_CLANG})
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# The linker clang runs for this target.
execute_process(COMMAND ${PSX_GTE_WASM_CLANG} --target=wasm32-wasi -print-prog-name=wasm-ld
                OUTPUT_VARIABLE psx_gte_wasm_ld OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${psx_gte_wasm_ld}" OR NOT EXISTS "${psx_gte_wasm_ld}")
  message(FATAL_ERROR "psx-gte: wasm-ld (lld) not found; ${psx_gte_wasm_hint}")
endif()

# Sign extension and bulk memory: every current engine has both.
set(CMAKE_C_FLAGS_INIT "-msign-ext -mbulk-memory -O3")
set(CMAKE_CXX_FLAGS_INIT "-msign-ext -mbulk-memory -O3 -fno-exceptions -fno-rtti")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -Wl,--no-entry")
# No libc to link a test program against: compiler checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
