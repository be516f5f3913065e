# run(STATUS COMMAND...): runs a program (through EMULATOR, its words joined by |,
# when the script is given one: a cross build's qemu or wine) and stops the test
# unless it exits with STATUS; leaves its standard output and error in `output` and
# `errors`, with Windows's CR LF line ends read as LF.
string(REPLACE "|" ";" emulator "${EMULATOR}")
function(run expected_status)
  execute_process(COMMAND ${emulator} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "${ARGN}: status ${status}, expected ${expected_status}\n${output}${errors}")
  endif()
  string(REPLACE "\r\n" "\n" output "${output}")
  string(REPLACE "\r\n" "\n" errors "${errors}")
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()
