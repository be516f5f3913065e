# Builds and runs one consumer of the installed or in-tree library.
#   MODE=find_package|subdirectory: configure and build tests/consumers/<MODE> with CMake
#   MODE=pkg_config: compile tests/consumers/pkg_config/main.c with the C compiler
#                    and pkg-config's flags only
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  message(STATUS "${out}")
endfunction()

set(work "${WORK}/${MODE}")
file(REMOVE_RECURSE "${work}")
set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}")

if(MODE STREQUAL "pkg_config")
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  execute_process(COMMAND pkg-config --cflags --libs "psx_gte >= 1.0" OUTPUT_VARIABLE flags
                  RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config does not find psx_gte under ${PREFIX}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  file(MAKE_DIRECTORY "${work}")
  run("${C_COMPILER}" -std=c11 -Wall -Wextra -pedantic -Werror "${SOURCE_DIR}/tests/consumers/pkg_config/main.c"
      ${flags} -o "${work}/consumer")
else()
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/consumers/${MODE}" -B "${work}" -G "${GENERATOR}"
      "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_PREFIX_PATH=${PREFIX}"
      "-DPSX_GTE_SOURCE_DIR=${SOURCE_DIR}" "-DBUILD_SHARED_LIBS=${SHARED}")
  run("${CMAKE_COMMAND}" --build "${work}")
endif()
run("${work}/consumer")
