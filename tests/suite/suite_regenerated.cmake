# Runs gte-suite --format FORMAT into WORK and compares every file it writes
# with the committed suite in EXPECTED (its other files, README.md and
# schema.json, are not written), byte for byte. Gzip's bytes are those of one
# zlib version (COMMITTED_ZLIB, Debian 12's, as CI's): with another, a file
# whose bytes differ is compared decompressed (gzip -dc) instead, and the
# manifest, which holds the gzip files' SHA-256, is not compared.
set(COMMITTED_ZLIB 1.2.13)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${TOOL} --out ${WORK} --format ${FORMAT}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gte-suite failed (${status}): ${errors}")
endif()
message(STATUS "gte-suite --format ${FORMAT}:\n${output}")

file(GLOB expected RELATIVE ${EXPECTED} ${EXPECTED}/*.json.gz ${EXPECTED}/names.json ${EXPECTED}/manifest.json)
file(GLOB written RELATIVE ${WORK} ${WORK}/*)
list(SORT expected)
list(SORT written)
if(NOT expected STREQUAL written)
  message(FATAL_ERROR "gte-suite writes ${written}\nbut the committed suite holds ${expected}")
endif()

set(other_zlib FALSE)
if(NOT ZLIB_VERSION VERSION_EQUAL COMMITTED_ZLIB)
  set(other_zlib TRUE)
  find_program(GZIP gzip)
endif()
set(differing "")
foreach(name IN LISTS expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED}/${name} ${WORK}/${name} RESULT_VARIABLE same)
  if(same EQUAL 0)
    continue()
  endif()
  if(other_zlib AND name STREQUAL "manifest.json")
    message(STATUS "${name}: not compared; it lists the SHA-256 of gzip bytes from zlib ${ZLIB_VERSION}")
    continue()
  endif()
  if(other_zlib AND GZIP AND name MATCHES "\\.gz$")
    execute_process(COMMAND ${GZIP} -dc ${EXPECTED}/${name} OUTPUT_VARIABLE committed_text)
    execute_process(COMMAND ${GZIP} -dc ${WORK}/${name} OUTPUT_VARIABLE written_text)
    if(committed_text STREQUAL written_text)
      message(STATUS "${name}: the same text; other bytes from zlib ${ZLIB_VERSION} (committed with ${COMMITTED_ZLIB})")
      continue()
    endif()
  endif()
  list(APPEND differing ${name})
endforeach()
if(differing AND FORMAT EQUAL 1)
  message(FATAL_ERROR "Regenerated files differ from suite/v1: ${differing}\n"
                      "Format v1 is frozen: its files never change, so whatever changed the module's results "
                      "or v1's generators must be undone.")
elseif(differing)
  get_filename_component(dir ${EXPECTED} NAME)
  message(FATAL_ERROR "Regenerated files differ from suite/${dir}: ${differing}\n"
                      "A change of behaviour or of the generators: regenerate with "
                      "gte-suite --out suite/${dir} --format ${FORMAT} only for a deliberate one, and say why.")
endif()
