# The WASI platform for CMake versions that lack it (wasm32-wasi.cmake puts this
# folder on the module path): WebAssembly modules, no shared libraries.
set(WASI 1)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
