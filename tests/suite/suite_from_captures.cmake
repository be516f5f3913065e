# gte-suite --from-captures on the hardware captures: one file per command
# and the register-move file, every case converted, none skipped; a capture
# file with a damaged case is bad input (exit status 2): the case named, and
# nothing written.
file(REMOVE_RECURSE ${WORK} ${WORK}-bad)
execute_process(COMMAND ${TOOL} --from-captures ${CAPTURES} --out ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gte-suite --from-captures failed (${status}): ${errors}")
endif()
string(REGEX MATCHALL "([0-9]+) cases" counts "${output}")
set(total 0)
foreach(count IN LISTS counts)
  string(REGEX REPLACE " cases" "" count "${count}")
  math(EXPR total "${total} + ${count}")
endforeach()
file(GLOB files ${WORK}/*.json.gz)
list(LENGTH files written)
if(NOT written EQUAL 23 OR NOT total EQUAL 1150 OR output MATCHES "skipped")
  message(FATAL_ERROR "expected 23 files of 1150 cases in all, none skipped; got ${written} files:\n${output}")
endif()

file(WRITE ${WORK}-bad.log "Test 1\n> r[0] = 0x00000001\n> r[99] = 0x0\n")
execute_process(COMMAND ${TOOL} --from-captures ${WORK}-bad.log --out ${WORK}-bad
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 2 OR NOT errors MATCHES "^gte-suite: [^\n]*-bad.log: damaged Test 1 \\(line 1\\): line 3: register number out of range\n"
   OR NOT errors MATCHES "\ngte-suite: [^\n]*-bad.log: 1 damaged case: nothing written\n$" OR EXISTS ${WORK}-bad)
  message(FATAL_ERROR "a damaged capture file: status ${status}, message '${errors}'")
endif()
