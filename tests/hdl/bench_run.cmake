# Runs BENCH (its words joined by |) with +fault=FAULT. The core unchanged (0):
# exit 0 and the PASSED line, with RANDOM random cases after the file's. A planted
# fault: a failing exit, the FAILED line, and every report line naming that
# fault's register and FLAG bits and nothing else.
string(REPLACE "|" ";" bench "${BENCH}")
execute_process(COMMAND ${bench} +fault=${FAULT} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
# The report lines as a list: their ";" (which would split them) read as ",".
string(REPLACE ";" "," listed "${output}")
string(REGEX MATCHALL "[^\n]*: differs: [^\n]*" reports "${listed}")
list(LENGTH reports differing)
if(FAULT EQUAL 0)
  if(NOT status EQUAL 0 OR NOT differing EQUAL 0 OR NOT output MATCHES "PASSED: ([0-9]+) cases")
    message(FATAL_ERROR "the bench fails on the core as it is (${status}):\n${output}${errors}")
  endif()
  message(STATUS "${CMAKE_MATCH_0}")
  if(RANDOM GREATER 0 AND NOT output MATCHES "PASSED: [0-9]+ cases \\([0-9]+ from the file, ${RANDOM} random\\)")
    message(FATAL_ERROR "not ${RANDOM} random cases:\n${output}")
  endif()
  return()
endif()

# What each fault's report lines may show (with "," for ";"), and what one at least must show.
if(FAULT EQUAL 1) # IR1's upper clamp bound 0x7FFE
  set(allowed "differs: IR1 theirs 0x00007ffe ours 0x00007fff(, FLAG bits IR1_SAT( ERROR)? \\(theirs 0x[0-9a-f]+ ours 0x[0-9a-f]+\\))?$")
  set(shown "IR1 theirs 0x00007ffe ours 0x00007fff; FLAG bits IR1_SAT")
elseif(FAULT EQUAL 2) # no SZ_OTZ_SAT from AVSZ3 and AVSZ4
  set(allowed "^(AVSZ3|AVSZ4): differs: FLAG bits SZ_OTZ_SAT( ERROR)? \\(theirs 0x[0-9a-f]+ ours 0x[0-9a-f]+\\)$")
  set(shown "differs: FLAG bits SZ_OTZ_SAT ERROR")
else() # IR2 read zero-extended
  set(allowed "differs: IR2 theirs 0x0000[89a-f][0-9a-f][0-9a-f][0-9a-f] ours 0xffff[89a-f][0-9a-f][0-9a-f][0-9a-f]$")
  set(shown "IR2 theirs 0x0000")
endif()
if(status EQUAL 0 OR differing EQUAL 0 OR NOT output MATCHES "FAILED: ${differing} of [0-9]+ cases differ")
  message(FATAL_ERROR "fault ${FAULT} is not caught (${status}, ${differing} report lines):\n${output}${errors}")
endif()
string(FIND "${output}" "${shown}" at)
if(at LESS 0)
  message(FATAL_ERROR "no report line of fault ${FAULT} shows '${shown}':\n${output}")
endif()
foreach(line IN LISTS reports)
  string(REGEX REPLACE "^.* ((AVSZ3|AVSZ4|NCLIP|SQR|OP)( sf=[01] lm=[01])?: differs: )" "\\2: differs: " tail "${line}")
  if(NOT tail MATCHES "${allowed}")
    message(FATAL_ERROR "fault ${FAULT}: a report line names something else:\n${line}")
  endif()
endforeach()
list(GET reports 0 first)
message(STATUS "fault ${FAULT}: ${differing} cases differ, the first: ${first}")
