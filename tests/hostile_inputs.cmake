# Damaged and hostile inputs, as a user makes them by hand, through each tool
# that reads them: never a success. Capture files cut short (at a line
# boundary inside the read-backs, inside a value), changed where the line
# still reads, or whose group and command lines name another opcode are
# damaged (exit 2, the case named); an input past --max-input-size, or
# endless (/dev/zero), or a gzip stream inflating past it, is refused with
# one line naming it and the limit (exit 2); --only that selects nothing is
# refused with the file's groups. REPLAY, EVIDENCE, VECTORS, GOLDEN (a file
# with checksum lines), WORK; SUITE, CHECK with ADAPTER, CAPTURES and ENDLESS
# (/dev/zero) where they are built or present. EMULATOR (words joined by |) runs the programs
# of a cross build.
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Runs a tool; sets status, out and err.
macro(tool)
  execute_process(COMMAND ${emulator} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r\n" "\n" out "${out}") # Windows writes text with CR LF
  string(REPLACE "\r\n" "\n" err "${err}")
endmacro()

# Fails unless the last run exited with `expected` and its standard output
# (OUT) or error (ERR) matches each regular expression after it.
function(expect what expected)
  set(bad "")
  if(NOT status EQUAL expected)
    set(bad "exit ${status}, expected ${expected}")
  endif()
  set(stream out)
  foreach(pattern IN LISTS ARGN)
    if(pattern STREQUAL "OUT" OR pattern STREQUAL "ERR")
      string(TOLOWER "${pattern}" stream)
    elseif(NOT "${${stream}}" MATCHES "${pattern}")
      set(bad "${bad}\nno match in its ${stream}: ${pattern}")
    endif()
  endforeach()
  if(bad)
    message(FATAL_ERROR "${what}: ${bad}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()

# The readers of capture files, each on FILE, expecting exit status 2 and in
# what each prints the patterns given (standard output, then error, where two).
function(readers what file replay_out replay_err evidence_out check_out check_err suite_err)
  tool(${REPLAY} ${file})
  expect("gte-replay, ${what}" 2 OUT ${replay_out} ERR "${replay_err}")
  tool(${EVIDENCE} ${file})
  expect("gte-evidence, ${what}" 2 OUT ${evidence_out})
  if(CHECK)
    tool(${CHECK} --jobs 1 --save ${WORK}/saved --captures ${file} ${ADAPTER})
    expect("gte-check --captures, ${what}" 2 OUT ${check_out} ERR "${check_err}")
  endif()
  if(SUITE)
    tool(${SUITE} --from-captures ${file} --out ${WORK}/from-captures)
    expect("gte-suite --from-captures, ${what}" 2 ERR "${suite_err}")
  endif()
endfunction()

# A damaged case: gte-replay names it in the line LINE (a regular expression) among DAMAGED ones.
function(damaged what file line)
  readers("${what}" ${file} "(^|\n)DAMAGED ${line};\ntotal +[0-9]+/[0-9]+, damaged [1-9]"
          "^gte-replay: [^\n]*: [0-9]+ damaged cases? \\(DAMAGED above\\)"
          "\n[0-9]+ cases? (is|are) damaged: not counted;\ndamaged: ${file} " "\ndamaged [0-9]+: not run;\n  damaged: "
          "damaged cases? \\(named in the report\\), not run" "damaged cases?: nothing written\n$")
endfunction()

# Damage of the file that stands for no case: named, counted in no case, exit status 2.
function(file_damaged what file line)
  readers("${what}" ${file} "(^|\n)DAMAGED ${line};\ntotal +[0-9]+/[0-9]+\n"
          "^gte-replay: [^\n]*: damaged outside its cases \\(DAMAGED above\\)"
          "\ndamaged outside its cases: ${file} line " "\n  damaged: line "
          "damaged outside its cases \\(named in the report\\)" "damaged outside its cases: nothing written\n$")
endfunction()

# A file of LINES lines of TEXT (0-based: the first COUNT lines), then TAIL.
function(cut text count tail out)
  string(REGEX MATCHALL "[^\n]*\n" lines "${text}")
  list(SUBLIST lines 0 ${count} kept)
  list(JOIN kept "" kept)
  file(WRITE ${out} "${kept}${tail}")
endfunction()

tool(${VECTORS} --seed 3 --count 44)
file(WRITE ${WORK}/vectors.log "${out}")
tool(${REPLAY} ${WORK}/vectors.log)
expect("gte-replay, the whole file" 0 OUT "\ntotal +44/44\n")
file(READ ${WORK}/vectors.log vectors)
string(FIND "${vectors}" "\nTest 30\n" at)
string(SUBSTRING "${vectors}" 0 ${at} head)
string(REGEX MATCHALL "\n" head_lines "${head}")
list(LENGTH head_lines test30) # Test 30 is line test30 + 1; its r[9] read-back, 75 lines on
math(EXPR in_reads "${test30} + 75")
cut("${vectors}" ${in_reads} "" ${WORK}/cut-at-line.log)
damaged("cut at a line boundary in the read-backs" ${WORK}/cut-at-line.log
        "0x[0-9a-f]+ [A-Z0-9]+, Test 30 \\(line [0-9]+\\): its read-backs stop short of the 64")
cut("${vectors}" ${in_reads} "< r[9] = 0x00" ${WORK}/cut-in-value.log)
damaged("cut inside a value" ${WORK}/cut-in-value.log "[^\n]*Test 30 [^\n]*: the file ends inside this line")
cut("${vectors}" ${in_reads} "< r[9] = 0x00\n" ${WORK}/cut-in-value-newline.log)
damaged("cut inside a value, a newline after it" ${WORK}/cut-in-value-newline.log "[^\n]*Test 30 [^\n]*: its read-backs stop short")
if(CAPTURES)
  file(READ ${CAPTURES} hardware) # no header line: its first case reads all 64 back
  string(FIND "${hardware}" "\nTest 575\n" at)
  math(EXPR at "${at} + 2000")
  string(SUBSTRING "${hardware}" 0 ${at} head)
  string(FIND "${head}" "\n" last REVERSE)
  math(EXPR last "${last} + 1")
  string(SUBSTRING "${head}" 0 ${last} head)
  file(WRITE ${WORK}/hardware-cut.log "${head}")
  damaged("the hardware captures cut at a line boundary" ${WORK}/hardware-cut.log "[^\n]*Test 575 [^\n]*: its read-backs stop short")
endif()

file(READ ${GOLDEN} golden)
string(REPLACE "> r[46] = 0x08000000" "> r[46] = 0x08000001" changed "${golden}")
file(WRITE ${WORK}/changed.log "${changed}")
damaged("a value changed where the line still reads" ${WORK}/changed.log
        "0x06 NCLIP, Test 1 \\(line 3\\): line 133: the checksum 0xa3f973c5 does not verify")
string(REPLACE "-------------- GTE 0x06 NCLIP" "-------------- GTE 0x1ff RTPS" wide "${golden}")
file(WRITE ${WORK}/group-0x1ff.log "${wide}")
file_damaged("a group line of opcode 0x1ff" ${WORK}/group-0x1ff.log
        "line 2: group header opcode 0x1ff out of range \\(0x00-0x3f a command, 0x40 register moves\\)")
string(REPLACE "GTE 0x06 NCLIP (sf=" "GTE 0x06 RTPS (sf=" renamed "${golden}")
file(WRITE ${WORK}/nclip-as-rtps.log "${renamed}")
damaged("a command line of opcode 0x06 named RTPS" ${WORK}/nclip-as-rtps.log
        "0x06 NCLIP, Test 1 \\(line 3\\): line 68: opcode 0x06 is NCLIP, not RTPS")

# The counts add up to the cases the file holds: a case lost whole between others is
# missing, a garbled Test line makes its lines one damaged case, and the file's checksum
# line that a damaged case explains adds none.
string(FIND "${golden}" "-------------- GTE 0x2d AVSZ3" second)
string(FIND "${golden}" "\n\n# cases 2" end)
string(SUBSTRING "${golden}" 0 ${second} before)
string(SUBSTRING "${golden}" ${end} -1 after)
file(WRITE ${WORK}/case-lost.log "${before}${after}")
damaged("a whole case lost" ${WORK}/case-lost.log
        "line [0-9]+: the file's checksum line says 2 cases, crc32 0x4f983eda. its 1 case gives 0x[0-9a-f]+: 1 case missing\n")
string(REPLACE "\nTest 2\n" "\nTst 2\n" garbled "${golden}")
file(WRITE ${WORK}/test-line-garbled.log "${garbled}")
damaged("a garbled Test line" ${WORK}/test-line-garbled.log "line 136: unrecognised line\n")
foreach(shape changed case-lost test-line-garbled)
  tool(${REPLAY} ${WORK}/${shape}.log)
  expect("gte-replay, ${shape}: the counts" 2 OUT "\ntotal +1/1, damaged 1\n$")
  tool(${EVIDENCE} --json - ${WORK}/${shape}.log)
  expect("gte-evidence --json, ${shape}: the counts" 2 OUT "\"cases\":2,\"confirming\":1,\"differing\":0,\"damaged\":1,")
  if(CHECK)
    tool(${CHECK} --jobs 1 --save ${WORK}/saved --captures ${WORK}/${shape}.log ${ADAPTER})
    expect("gte-check --captures, ${shape}: the counts" 2 OUT "\ndamaged 1: not run" "of 1 gives the recorded results; 1 damaged case not run\n")
  endif()
  if(SUITE)
    tool(${SUITE} --from-captures ${WORK}/${shape}.log --out ${WORK}/from-captures)
    expect("gte-suite --from-captures, ${shape}: the counts" 2 ERR ": 1 damaged case: nothing written\n$")
  endif()
endforeach()

# --only: a group the file has not is refused, with those it has.
tool(${REPLAY} --only UNR ${GOLDEN})
expect("gte-replay --only UNR" 2 ERR "^gte-replay: --only selects no case of [^\n]*; its groups: 0x06 NCLIP, 0x2d AVSZ3\n$")
tool(${REPLAY} --only avsz3 ${GOLDEN})
expect("gte-replay --only avsz3" 0 OUT "^0x2d AVSZ3 +1/1\ntotal +1/1\n$")

# Bounds: a file past the limit, an endless one, a gzip stream that inflates past it.
string(REPEAT "0" 1048576 mebibyte)
file(WRITE ${WORK}/zeros "")
foreach(i RANGE 1 64)
  file(APPEND ${WORK}/zeros "${mebibyte}")
endforeach()
file(ARCHIVE_CREATE OUTPUT ${WORK}/zeros.json.gz PATHS ${WORK}/zeros FORMAT raw COMPRESSION GZip)
file(SIZE ${WORK}/zeros.json.gz gzipped)
file(REMOVE ${WORK}/zeros)
if(gzipped GREATER 131072)
  message(FATAL_ERROR "64 MiB of zeros gzipped to ${gzipped} bytes")
endif()
file(WRITE ${WORK}/two-mib.log "${mebibyte}${mebibyte}\n")
set(limit "is larger than 1048576 bytes, the most read from one input \\(--max-input-size BYTES\\)\n$")
foreach(input ${WORK}/two-mib.log ${ENDLESS})
  foreach(command IN ITEMS ${REPLAY} ${EVIDENCE})
    tool(${command} --max-input-size 1048576 ${input})
    expect("${command} --max-input-size 1048576 ${input}" 2 ERR ": ${input} ${limit}")
  endforeach()
  if(SUITE)
    tool(${SUITE} --max-input-size 1048576 --to-captures ${input})
    expect("gte-suite --to-captures ${input}" 2 ERR "^gte-suite: ${input} ${limit}")
    tool(${SUITE} --max-input-size 1048576 --from-captures ${input} --out ${WORK}/out)
    expect("gte-suite --from-captures ${input}" 2 ERR "^gte-suite: ${input} ${limit}")
  endif()
  if(CHECK)
    foreach(option --captures --trace --suite)
      tool(${CHECK} --max-input-size 1048576 --jobs 1 ${option} ${input} ${ADAPTER})
      expect("gte-check ${option} ${input}" 2 ERR "^gte-check: ${input} ${limit}")
    endforeach()
    tool(${CHECK} --max-input-size 1048576 --merge ${input} ${input})
    expect("gte-check --merge ${input}" 2 ERR "^gte-check: ${input} ${limit}")
  endif()
endforeach()
if(ENDLESS)
  tool(${REPLAY} ${ENDLESS}) # the default limit bounds it too
  expect("gte-replay ${ENDLESS}" 2 ERR "^gte-replay: ${ENDLESS} is larger than 268435456 bytes")
endif()
set(inflated "zeros.json.gz inflates to more than 1048576 bytes, the most read from one input \\(--max-input-size BYTES\\)\n$")
if(SUITE)
  tool(${SUITE} --max-input-size 1048576 --to-captures ${WORK}/zeros.json.gz)
  expect("gte-suite --to-captures of a gzip bomb" 2 ERR "^gte-suite: ${WORK}/${inflated}")
  file(MAKE_DIRECTORY ${WORK}/bomb)
  file(COPY_FILE ${WORK}/zeros.json.gz ${WORK}/bomb/RTPS.json.gz)
  tool(${SUITE} --max-input-size 1048576 --coverage ${WORK}/bomb)
  expect("gte-suite --coverage of a gzip bomb" 2 ERR "^gte-suite: ${WORK}/bomb/RTPS.json.gz inflates to more than 1048576")
endif()
if(CHECK AND SUITE) # the checker reads gzip where zlib is, as gte-suite is built
  tool(${CHECK} --max-input-size 1048576 --jobs 1 --suite ${WORK}/zeros.json.gz ${ADAPTER})
  expect("gte-check --suite of a gzip bomb" 2 ERR "^gte-check: ${WORK}/${inflated}")
endif()
foreach(value 0 -1 12x)
  tool(${REPLAY} --max-input-size ${value} ${GOLDEN})
  expect("gte-replay --max-input-size ${value}" 2 ERR
         "^gte-replay: --max-input-size needs a number of bytes above 0, not '${value}'\n$")
endforeach()
