# Every option of the build, each with what it costs or gains in one line.
# Presets set them (CMakePresets.json); a host that adds this project with
# add_subdirectory gets the library alone, with no tests, tools or installs.

# What is built.
option(PSX_GTE_BUILD_TESTS "Build the self-test, unit tests, tools and examples (GoogleTest; on for the top-level project)"
       ${PROJECT_IS_TOP_LEVEL})
option(PSX_GTE_BUILD_CHECK "Build the conformance checker's library psx_gte_check (off: a smaller build for hosts)"
       ${PROJECT_IS_TOP_LEVEL})
option(PSX_GTE_BUILD_BENCHMARKS "Build the benchmarks under bench/ (Google Benchmark; only the bench preset needs them)" OFF)
option(PSX_GTE_BENCH_HOST_BUILDS "With the benchmarks, gte_builds: the module compiled as hosts compile it (GCC -O3, -O2, -O2 -g, Clang -O2), timed side by side; four more compiles of it"
       ON)
set(PSX_GTE_BENCH_BEFORE_DIR "" CACHE PATH
    "An earlier source tree whose module gte_builds times beside the others, at GCC -O3 and -O2 (a before/after comparison)")
option(PSX_GTE_FUZZ "Build the libFuzzer target (Clang): instruments every target, so everything runs slower" OFF)
option(PSX_GTE_INSTALL "Generate install rules and package files (on for the top-level project)" ${PROJECT_IS_TOP_LEVEL})

# How the library is compiled.
option(PSX_GTE_WERROR "Warnings are errors on the project's own targets: CI's strictness, a newer compiler's new warning stops a build"
       OFF)
set(PSX_GTE_LIBRARY_FLAGS "" CACHE STRING
    "Extra compile options for the library alone, as an emulator's build passes them (\"-O3;-ffast-math\"): no result may change")

# What the target can do: dlopen and fork, for gte-check's child processes.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows" OR CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static( |$)")
  set(psx_gte_dynamic_loading OFF) # Windows has no fork; a fully static link no dlopen
else()
  set(psx_gte_dynamic_loading ON)
endif()
option(PSX_GTE_DYNAMIC_LOADING "The target has dlopen and fork: builds gte-check and its child-process tests (off: the library interface only)"
       ${psx_gte_dynamic_loading})

# How the tests run.
set(PSX_GTE_CAPTURES "${PROJECT_SOURCE_DIR}/../shared/hw/gte-captures.log" CACHE FILEPATH
    "Hardware captures the hardware_captures test replays (read in place, never copied; absent: the test is not registered)")
set(PSX_GTE_GTEST_SOURCE_DIR "" CACHE PATH
    "Build GoogleTest from these sources instead of finding it: cross builds need it, at the cost of compiling it")
option(PSX_GTE_ABI_CHECK "Compare the shared libraries' ABI with abi/ (abidiff; x86-64 Linux shared builds only)" OFF)
set(PSX_GTE_HOST_REFERENCE_DIR "${PROJECT_BINARY_DIR}/tests/host-reference" CACHE PATH
    "Where cross and flagged builds build the build machine's outputs to compare with: presets share one to build it once")
set(PSX_GTE_EMULATED_CASES 250000 CACHE STRING
    "Property and differential test cases under qemu, instead of a million: a quarter of the coverage, in reach of CI's time")
option(PSX_GTE_SELFTEST_OWN_SINCOS "The self-test takes sin and cos from its own routine (GNU ld --wrap): for emulators that cannot run the C library's"
       OFF)
option(PSX_GTE_CAPTURE_EXE_TESTS "Run the console program of gte-capture-exe under unicorn and check its code with binutils' objdump (libunicorn-dev, binutils-mipsel-linux-gnu): CI's capture-exe job"
       OFF)
option(PSX_GTE_HDL_TESTS "Run the example HDL core's benches under Verilator and Icarus Verilog and synthesize it with yosys (the hdl preset): needs all three"
       OFF)
