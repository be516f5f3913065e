# gte-evidence --wanted over the captures writes docs/hardware/wanted-captures.log
# again, byte for byte.
execute_process(COMMAND ${TOOL} --wanted ${CAPTURES} OUTPUT_FILE ${OUTPUT} ERROR_VARIABLE notes RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gte-evidence --wanted failed (${status}): ${notes}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${OUTPUT} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "docs/hardware/wanted-captures.log is not what gte-evidence --wanted writes now "
                      "(${OUTPUT}). After a deliberate change of the evidence map, the captures or the generators: "
                      "gte-evidence --wanted ${CAPTURES} > docs/hardware/wanted-captures.log, then the program "
                      "that runs it: cmake --build build/default --target wanted-exe")
endif()
