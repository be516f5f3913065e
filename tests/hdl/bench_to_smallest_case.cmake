# From a difference the DPI bench reports to gte-check's smallest case, as
# docs/hdl.md tells it: the bench under fault 1 saves the cases that differ
# (+captures); gte-replay passes them (they hold this model's reads); gte-check
# --captures through the core's adapter, the same fault planted, reports the
# finding with the register and values that differ in its smallest case.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${BENCH} +memh=${MEMH} +random=0 +fault=1 +captures=${WORK}/differs.log
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT EXISTS ${WORK}/differs.log)
  message(FATAL_ERROR "the bench saved no differing case (${status}):\n${output}${errors}")
endif()
file(READ ${WORK}/differs.log saved)
if(NOT saved MATCHES "^# psx-gte-captures: read-backs all\n-------------- GTE ")
  message(FATAL_ERROR "the saved cases do not start with the header line of a file that reads all 64 back:\n${saved}")
endif()
execute_process(COMMAND ${REPLAY} ${WORK}/differs.log OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT output MATCHES "total +([0-9]+)/([0-9]+)\n" OR NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2
   OR output MATCHES "DAMAGED")
  message(FATAL_ERROR "the saved cases do not hold this model's results (${status}):\n${output}")
endif()
# Its first case cut short by its last read-back (r[63]): the header's rule makes it damaged, not a difference.
string(FIND "${saved}" "\n< r[63] = " last_read)
string(SUBSTRING "${saved}" 0 ${last_read} head)
string(SUBSTRING "${saved}" ${last_read} -1 tail)
string(REGEX REPLACE "^\n< r\\[63\\] = 0x[0-9a-f]+" "" tail "${tail}")
file(WRITE ${WORK}/cut.log "${head}${tail}")
execute_process(COMMAND ${REPLAY} ${WORK}/cut.log OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT output MATCHES "^DAMAGED 0x0c OP, Test 1 \\(line 3\\): its read-backs stop short of the 64")
  message(FATAL_ERROR "gte-replay of the saved cases, the first cut short (${status}):\n${output}")
endif()
execute_process(COMMAND ${CHECK} --captures ${WORK}/cut.log --save ${WORK}/cut-findings ${ADAPTER}
                WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT output MATCHES "\n  damaged: Test 1 \\(line 3\\): its read-backs stop short")
  message(FATAL_ERROR "gte-check --captures of the saved cases, the first cut short (${status}):\n${output}${errors}")
endif()
set(ENV{PSX_GTE_CORE_FAULT} 1)
execute_process(COMMAND ${CHECK} --captures ${WORK}/differs.log --save ${WORK}/findings ${ADAPTER}
                WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT output MATCHES "\nfinding 1: OP: differs in IR1-IR3\n"
   OR NOT output MATCHES "\n    IR1       r\\[9\\]   0x00007ffe  0x00007fff\n"
   OR NOT EXISTS ${WORK}/findings/finding-1-OP.log)
  message(FATAL_ERROR "gte-check --captures through the faulty core (${status}):\n${output}${errors}")
endif()
