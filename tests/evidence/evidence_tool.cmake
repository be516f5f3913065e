# gte-evidence as its user runs it, on cases gte-vectors writes: the map, a case
# that reads back other values, the JSON, the wanted list (inputs alone, which
# gte-replay counts apart) and each kind of bad input with its one-line message.
# EMULATOR (words joined by |) runs the programs on a cross build.
string(REPLACE "|" ";" emulator "${EMULATOR}")

# Runs the tool with ARGN; sets status, out and err in the caller.
function(evidence)
  execute_process(COMMAND ${emulator} "${TOOL}" ${ARGN} RESULT_VARIABLE s OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(status "${s}" PARENT_SCOPE)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
endfunction()

# Fails with the run's output unless ok is true.
function(expect ok what)
  if(NOT ok)
    message(FATAL_ERROR "${what} (exit ${status})\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()

execute_process(COMMAND ${emulator} "${VECTORS}" --seed 30 --count 66 OUTPUT_FILE "${WORK}/cases.log" RESULT_VARIABLE s)
if(NOT s EQUAL 0)
  message(FATAL_ERROR "gte-vectors failed: ${s}")
endif()

evidence("${WORK}/cases.log")
set(ok FALSE)
if(status EQUAL 0 AND out MATCHES "66 cases read, 66 confirming" AND out MATCHES "\nRTPS \\(0x01\\): 3 runs; "
   AND out MATCHES "\n  fields  sf=[01] lm=[01] +[0-3]\n" AND out MATCHES "\n  input   H above 0x7FFF +[0-3]\n")
  set(ok TRUE)
endif()
expect(${ok} "the map of 66 generated cases")

# One read-back changed: that case is counted apart, and the status says so.
file(READ "${WORK}/cases.log" text)
string(FIND "${text}" "\n< r[24] = 0x" at)
math(EXPR digits_at "${at} + 13")
math(EXPR rest_at "${digits_at} + 8")
string(SUBSTRING "${text}" 0 ${digits_at} head)
string(SUBSTRING "${text}" ${rest_at} -1 rest)
file(WRITE "${WORK}/changed.log" "${head}deadbeef${rest}")
evidence("${WORK}/changed.log")
set(ok FALSE)
if(status EQUAL 1 AND out MATCHES "66 cases read, 65 confirming" AND out MATCHES "\n1 case reads back other values"
   AND out MATCHES "\ndiffers: [^\n]*changed.log Test 1 \\(RTPS sf=[01] lm=[01]\\): MAC0 theirs 0xdeadbeef ours 0x[0-9a-f]+\n")
  set(ok TRUE)
endif()
expect(${ok} "a case whose MAC0 reads back 0xdeadbeef")
# The same case named in the JSON, the file's value and this model's.
evidence(--json - "${WORK}/cases.log" "${WORK}/changed.log")
set(ok FALSE)
if(status EQUAL 1)
  string(JSON differing GET "${out}" differing)
  string(JSON listed LENGTH "${out}" differing_cases)
  string(JSON test GET "${out}" differing_cases 0 test)
  string(JSON reg GET "${out}" differing_cases 0 registers 0 register)
  string(JSON theirs GET "${out}" differing_cases 0 registers 0 theirs)
  string(JSON damaged GET "${out}" damaged)
  if(differing EQUAL 1 AND listed EQUAL 1 AND test STREQUAL "1" AND reg STREQUAL "MAC0" AND theirs EQUAL 3735928559
     AND damaged EQUAL 0 AND err MATCHES "\ndiffers: ")
    set(ok TRUE)
  endif()
endif()
expect(${ok} "--json - of a file and the same with one case changed")

# The same counts as JSON.
evidence(--json - --only rtps,0x06 "${WORK}/cases.log")
set(ok FALSE)
if(status EQUAL 0)
  string(JSON format GET "${out}" format)
  string(JSON commands LENGTH "${out}" commands)
  string(JSON second GET "${out}" commands 1 mnemonic)
  string(JSON runs GET "${out}" commands 0 runs)
  string(JSON kind GET "${out}" commands 0 rows 0 kind)
  if(format STREQUAL "psx-gte-evidence/1" AND commands EQUAL 2 AND second STREQUAL "NCLIP" AND runs EQUAL 3
     AND kind STREQUAL "fields" AND err MATCHES "66 confirming")
    set(ok TRUE)
  endif()
endif()
expect(${ok} "--json - --only rtps,0x06")

# The wanted list: inputs alone, one group, the same twice; gte-replay compares nothing.
evidence(--wanted --per-row 4 --only NCLIP "${WORK}/cases.log")
set(first "${out}")
evidence(--wanted --per-row 4 --only NCLIP "${WORK}/cases.log")
set(ok FALSE)
if(status EQUAL 0 AND out STREQUAL first AND out MATCHES "\n-------------- GTE 0x06 NCLIP \\(wanted\\)\n"
   AND NOT out MATCHES "\n< r" AND NOT out MATCHES "GTE 0x01" AND out MATCHES "\n# NCLIP [a-z]+ [^\n]*: [0-3] hardware cases?\nTest 1\n> r\\[15\\]")
  set(ok TRUE)
endif()
expect(${ok} "--wanted --per-row 4 --only NCLIP")
file(WRITE "${WORK}/wanted.log" "${out}")
string(REGEX MATCHALL "\nTest " tests "${out}")
list(LENGTH tests wanted)
execute_process(COMMAND ${emulator} "${REPLAY}" "${WORK}/wanted.log" RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
set(ok FALSE)
if(status EQUAL 2 AND out MATCHES "\n${wanted} cases have no read-backs: nothing to compare")
  set(ok TRUE)
endif()
expect(${ok} "gte-replay over the wanted list")

# Bad input: a distinct status and one line that says what is wrong.
foreach(bad IN ITEMS "|usage: gte-evidence"
                     "--per-row;0;x|--per-row needs a number from 1 to 1000"
                     "--seed;-1;x|--seed needs a number"
                     "--only;UNR;x|--only: \"UNR\" is no command"
                     "--only;RTPZ;x|--only: \"RTPZ\" is no command"
                     "--json|--json needs a value"
                     "--wanted;--json;j;x|--wanted and --json write different things"
                     "--frobnicate;x|usage: gte-evidence"
                     "${WORK}/no-such-file.log|gte-evidence: cannot open ${WORK}/no-such-file.log")
  string(REPLACE "|" ";" parts "${bad}")
  list(POP_BACK parts message)
  evidence(${parts})
  string(FIND "${err}" "${message}" at)
  set(ok FALSE)
  if(status EQUAL 2 AND at GREATER_EQUAL 0 AND out STREQUAL "")
    set(ok TRUE)
  endif()
  expect(${ok} "gte-evidence ${parts}: expected \"${message}\"")
endforeach()
# A line that does not parse damages its case: named, not counted, exit 2.
file(WRITE "${WORK}/malformed.log" "Test 1\n> r[12] = 0x1\n> r[99] = 0x2\n")
evidence("${WORK}/malformed.log")
set(ok FALSE)
if(status EQUAL 2 AND out MATCHES "\n1 case is damaged: not counted" AND out MATCHES ": 1 case read, 0 confirming"
   AND out MATCHES "\ndamaged: [^\n]*malformed.log Test 1 \\(line 1\\): line 3: register number out of range\n")
  set(ok TRUE)
endif()
expect(${ok} "a register number past 63")
