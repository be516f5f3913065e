# Builds gte-vectors and gte_trace for the build machine itself, from the same
# sources with its default compiler and flags, in WORK/build, and writes their
# outputs WORK/vectors.txt and WORK/trace.txt: what a cross build, or a build
# with extra library flags, must reproduce byte for byte.
#   SOURCE_DIR, WORK, GENERATOR, VECTORS_ARGS and TRACE_ARGS (lists)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

# Nothing from the environment may turn this into another cross or flagged build.
foreach(variable IN ITEMS CMAKE_TOOLCHAIN_FILE CC CXX CFLAGS CXXFLAGS LDFLAGS)
  unset(ENV{${variable}})
endforeach()
# Builds that share WORK (CI runs several at once) take turns; the first
# builds and writes the outputs, the others find them up to date.
file(MAKE_DIRECTORY "${WORK}")
file(LOCK "${WORK}/.lock" TIMEOUT 3600) # held until this script ends
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK}/build" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DPSX_GTE_INSTALL=OFF "-DPSX_GTE_LIBRARY_FLAGS=" -DPSX_GTE_GTEST_SOURCE_DIR=)
run("${CMAKE_COMMAND}" --build "${WORK}/build" --target gte-vectors gte_trace)
foreach(output IN ITEMS vectors trace)
  set(program "${WORK}/build/gte_trace")
  set(args ${TRACE_ARGS})
  if(output STREQUAL "vectors")
    set(program "${WORK}/build/gte-vectors")
    set(args ${VECTORS_ARGS})
  endif()
  if(NOT EXISTS "${WORK}/${output}.txt" OR "${program}" IS_NEWER_THAN "${WORK}/${output}.txt")
    run("${program}" ${args} OUTPUT_FILE "${WORK}/${output}.txt.new")
    file(RENAME "${WORK}/${output}.txt.new" "${WORK}/${output}.txt")
  endif()
endforeach()
file(SIZE "${WORK}/vectors.txt" vectors_size)
file(SIZE "${WORK}/trace.txt" trace_size)
message(STATUS "host outputs: vectors.txt ${vectors_size} bytes, trace.txt ${trace_size} bytes")
