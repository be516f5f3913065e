# Runs gte-suite into WORK and compares every file with the committed suite
# in EXPECTED, byte for byte. Gzip's bytes are those of one zlib version
# (COMMITTED_ZLIB, Debian 12's, as CI's): with another, a file whose bytes
# differ is compared decompressed (gzip -dc) instead.
set(COMMITTED_ZLIB 1.2.13)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${TOOL} --out ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gte-suite failed (${status}): ${errors}")
endif()
message(STATUS "gte-suite:\n${output}")

file(GLOB expected RELATIVE ${EXPECTED} ${EXPECTED}/*)
file(GLOB written RELATIVE ${WORK} ${WORK}/*)
list(SORT expected)
list(SORT written)
if(NOT expected STREQUAL written)
  message(FATAL_ERROR "gte-suite writes ${written}\nbut the committed suite holds ${expected}")
endif()

set(differing "")
foreach(name IN LISTS expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED}/${name} ${WORK}/${name} RESULT_VARIABLE same)
  if(same EQUAL 0)
    continue()
  endif()
  if(NOT ZLIB_VERSION VERSION_EQUAL COMMITTED_ZLIB)
    find_program(GZIP gzip)
    if(GZIP)
      execute_process(COMMAND ${GZIP} -dc ${EXPECTED}/${name} OUTPUT_VARIABLE committed_text)
      execute_process(COMMAND ${GZIP} -dc ${WORK}/${name} OUTPUT_VARIABLE written_text)
      if(committed_text STREQUAL written_text)
        message(STATUS "${name}: the same text; other bytes from zlib ${ZLIB_VERSION} (committed with ${COMMITTED_ZLIB})")
        continue()
      endif()
    endif()
  endif()
  list(APPEND differing ${name})
endforeach()
if(differing)
  message(FATAL_ERROR "Regenerated files differ from suite/v1: ${differing}\n"
                      "A change of behaviour or of the generators: regenerate with gte-suite --out suite/v1 "
                      "only for a deliberate one, and say why.")
endif()
