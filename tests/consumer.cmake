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
set(private_headers psx/private/gte_internal.h psx/private/gte_commands.h) # hosts must not reach these
string(REPLACE ";" "|" private_headers_arg "${private_headers}") # one argument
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
      "-DPSX_GTE_SOURCE_DIR=${SOURCE_DIR}" "-DBUILD_SHARED_LIBS=${SHARED}" "-DPRIVATE_HEADERS=${private_headers_arg}")
  run("${CMAKE_COMMAND}" --build "${work}")
endif()
run("${work}/consumer")

# A private header, included as a host would, fails to compile for want of the file.
foreach(header IN LISTS private_headers)
  if(MODE STREQUAL "pkg_config")
    execute_process(COMMAND "${C_COMPILER}" -x c++ -std=c++20 "-DPRIVATE_HEADER=\"${header}\""
                            "${SOURCE_DIR}/tests/consumers/private_header.cpp" ${flags} -o "${work}/private"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  else()
    string(MAKE_C_IDENTIFIER "private_${header}" target)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${work}" --target ${target}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  endif()
  if(status EQUAL 0)
    message(FATAL_ERROR "a host can include ${header}: it compiled")
  elseif(NOT out MATCHES "${header}[^\n]*(No such file|not found)")
    message(FATAL_ERROR "including ${header} failed, but not for want of the file:\n${out}")
  endif()
  message(STATUS "${header}: out of a host's reach")
endforeach()
