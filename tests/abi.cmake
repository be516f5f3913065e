# A shared library's ABI (exported functions and variables and the types
# they reach through the public headers in psx/) against the baseline recorded
# for this major version.
#   MODE=check:  abidiff BASELINE LIBRARY; added functions and variables are
#                compatible, anything removed or changed fails.
#   MODE=record: abidw LIBRARY > BASELINE, for a deliberate ABI change.
#   LIBRARY, SOURCE_DIR, HEADERS (the folder of its public headers), BASELINE, ABIDW, ABIDIFF
if(MODE STREQUAL "record")
  execute_process(COMMAND "${ABIDW}" --no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types
                          --exported-interfaces-only --type-id-style hash --headers-dir "${HEADERS}"
                          "${LIBRARY}"
                  OUTPUT_VARIABLE abi RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "abidw failed (${status}) on ${LIBRARY}")
  endif()
  # Source paths relative to the checkout, so the file is the same from any clone.
  string(REPLACE "'${SOURCE_DIR}/" "'" abi "${abi}")
  file(WRITE "${BASELINE}" "${abi}")
  message(STATUS "wrote ${BASELINE}")
elseif(MODE STREQUAL "check")
  if(NOT EXISTS "${BASELINE}")
    message(FATAL_ERROR "no ABI baseline ${BASELINE}: a new major version records one with the "
                        "abi-baseline target (see the README's Stable ABI section)")
  endif()
  execute_process(COMMAND "${ABIDIFF}" --no-added-syms --drop-private-types --exported-interfaces-only
                          --headers-dir2 "${HEADERS}" "${BASELINE}" "${LIBRARY}"
                  OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
  # Exit status bits: 1 error, 2 usage, 4 a change, 8 an incompatible change.
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "abidiff exit status ${status}: the ABI differs from ${BASELINE}\n${report}")
  endif()
  message(STATUS "ABI compatible with ${BASELINE}")
else()
  message(FATAL_ERROR "MODE must be check or record")
endif()
