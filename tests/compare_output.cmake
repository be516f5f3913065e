# Runs PROGRAM (through EMULATOR, words joined by |, on a cross build) and
# compares its whole standard output with the file EXPECTED; the program must
# also exit 0. Windows writes text with CR LF line ends, which count as LF.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" OUTPUT_VARIABLE actual RESULT_VARIABLE status)
string(REPLACE "\r\n" "\n" actual "${actual}")
file(READ "${EXPECTED}" expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}\n--- expected\n${expected}--- actual\n${actual}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, expected 0")
endif()
