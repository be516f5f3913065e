# gte-vectors output replays clean through gte-replay; the same file with one
# result bit flipped fails, naming the case and the register. EMULATOR (words
# joined by |) runs both programs on a cross build.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${VECTORS}" --seed 12345 --count 220 OUTPUT_FILE "${WORK}/vectors.log"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gte-vectors failed: ${status}")
endif()
execute_process(COMMAND ${emulator} "${REPLAY}" "${WORK}/vectors.log" OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out MATCHES "total +220/220")
  message(FATAL_ERROR "generated vectors do not replay clean:\n${out}")
endif()

# Flip bit 0 of the read-back of r[25] (MAC1) in case 17.
file(READ "${WORK}/vectors.log" text)
string(FIND "${text}" "\nTest 17\n" case_at)
string(SUBSTRING "${text}" ${case_at} -1 tail)
string(FIND "${tail}" "\n< r[25] = 0x" line_at)
math(EXPR digit_at "${case_at} + ${line_at} + 20")
string(SUBSTRING "${text}" ${digit_at} 1 digit)
# The same hex digit with bit 0 flipped.
string(FIND "0123456789abcdef" "${digit}" index)
string(SUBSTRING "1032547698badcfe" ${index} 1 flipped)
string(SUBSTRING "${text}" 0 ${digit_at} head)
math(EXPR rest_at "${digit_at} + 1")
string(SUBSTRING "${text}" ${rest_at} -1 rest)
# Comments inside the case, whole lines and at a line's end, leave it whole.
string(REPLACE "\nTest 17\n" "\n# the flipped case\nTest 17\n  # its writes\n" head "${head}")
string(REGEX REPLACE "\n< r\\[24\\] = (0x[0-9a-f]+)\n" "\n< r[24] = \\1   # MAC0\n" head "${head}")
file(WRITE "${WORK}/flipped.log" "${head}${flipped}${rest}")
execute_process(COMMAND ${emulator} "${REPLAY}" "${WORK}/flipped.log" OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "a flipped bit was not reported (exit ${status}):\n${out}")
endif()
if(NOT out MATCHES "FAIL [^\n]*Test 17 [^\n]*r\\[25\\] MAC1" OR NOT out MATCHES "total +219/220")
  message(FATAL_ERROR "the failure does not name case 17 and MAC1:\n${out}")
endif()

# A negative count is bad input, not 2^64 - 1 cases.
execute_process(COMMAND ${emulator} "${VECTORS}" --seed 1 --count -1 OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "usage: gte-vectors")
  message(FATAL_ERROR "gte-vectors --count -1 gave exit ${status}:\n${out}${err}")
endif()
