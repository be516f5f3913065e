# gte-suite beyond writing the suite: --coverage of v2 (every floor met,
# status 0; tests/docs/doc_outputs.cmake compares the lines README shows of
# it) and v1 (floors missed, status 1); --to-captures of a command and
# a register-move file, which gte-replay then replays with every case
# matching, and OP's, in which gte-check (when CHECK is given) finds its
# ADAPTER's fault; and bad input, a one-line message and status 2.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../run_expecting.cmake)

run(0 ${TOOL} --coverage ${V2})
if(NOT output MATCHES "\nEvery floor met\\.\n$" OR NOT output MATCHES "\nRTPS +[0-9]+ ")
  message(FATAL_ERROR "--coverage of v2:\n${output}")
endif()
run(1 ${TOOL} --coverage ${V1})
if(NOT output MATCHES "floors missed:\n" OR NOT output MATCHES "  OP: IR-negative in 0 of 2000 cases")
  message(FATAL_ERROR "--coverage of v1:\n${output}")
endif()

foreach(name SQR registers)
  run(0 ${TOOL} --to-captures ${V2}/${name}.json.gz)
  file(WRITE ${WORK}/${name}.log "${output}")
  run(0 ${REPLAY} ${WORK}/${name}.log)
  if(NOT output MATCHES "total +([0-9]+)/([0-9]+)\n" OR NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2 OR CMAKE_MATCH_1 LESS 2000)
    message(FATAL_ERROR "gte-replay of ${name} in the capture format:\n${output}")
  endif()
endforeach()

if(CHECK)
  run(0 ${TOOL} --to-captures ${V2}/OP.json.gz)
  file(WRITE ${WORK}/OP.log "${output}")
  run(1 ${CHECK} --jobs 1 --captures ${WORK}/OP.log ${ADAPTER})
  if(NOT output MATCHES "finding 1: OP lm=1: differs in IR1-IR3")
    message(FATAL_ERROR "gte-check --captures of OP in the capture format:\n${output}")
  endif()
endif()

file(WRITE ${WORK}/not-a-suite.json "{\"format\": \"something else\"}")
foreach(args "--coverage;${WORK}/missing" "--to-captures;${V2}/divider.json.gz" "--to-captures;${WORK}/not-a-suite.json"
             "--coverage;${V2};--seed;2")
  run(2 ${TOOL} ${args})
  string(REGEX MATCHALL "\n" lines "${errors}")
  list(LENGTH lines count)
  if(NOT errors MATCHES "^(gte-suite: |usage: gte-suite)" OR (errors MATCHES "^gte-suite: " AND NOT count EQUAL 1))
    message(FATAL_ERROR "gte-suite ${args}: '${errors}'")
  endif()
endforeach()

# Suite files read loosely are refused by both readers (gte-suite --coverage and
# --to-captures, gte-check --suite) with the same line: edits of RTPS's file by
# hand, each exit 2. Bytes after the gzip stream are refused too.
execute_process(COMMAND gzip -dc ${V2}/RTPS.json.gz OUTPUT_VARIABLE rtps RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip -dc ${V2}/RTPS.json.gz: ${status}")
endif()
string(JSON order GET "${rtps}" write_order)
string(JSON first GET "${rtps}" cases 0)
function(variant name text)
  file(WRITE ${WORK}/${name}.json "${text}")
  file(MAKE_DIRECTORY ${WORK}/${name})
  file(WRITE ${WORK}/${name}/RTPS.json.gz "${text}") # a plain file is read as it is
endfunction()
set(head "{\"format\":\"psx-gte-suite/2\",\"kind\":\"command\",\"command\":\"RTPS\",\"write_order\":")
variant(format-9 "{\"format\":\"psx-gte-suite/9\",\"kind\":\"command\",\"command\":\"RTPS\",\"write_order\":${order},\"cases\":[${first}]}")
variant(kind-other "{\"format\":\"psx-gte-suite/2\",\"kind\":\"vertices\",\"write_order\":${order},\"cases\":[${first}]}")
variant(as-nclip "{\"format\":\"psx-gte-suite/2\",\"kind\":\"command\",\"command\":\"NCLIP\",\"write_order\":${order},\"cases\":[${first}]}")
string(JSON twice SET "${order}" 2 28) # IRGB twice, VXY0 never
variant(order-twice "${head}${twice},\"cases\":[${first}]}")
string(JSON past SET "${order}" 2 99)
variant(order-99 "${head}${past},\"cases\":[${first}]}")
variant(no-case "${head}${order},\"cases\":[]}")
variant(after-json "${head}${order},\"cases\":[${first}]}\n{}")
variant(divider-word "{\"format\":\"psx-gte-suite/2\",\"kind\":\"divider\",\"cases\":[${first}]}")
set(refusals
    "format-9|not a suite file: an object without \"format\": \"psx-gte-suite/2\""
    "kind-other|\"kind\" is not \"command\", \"registers\" or \"divider\""
    "as-nclip|case 1: its word 0x[0-9a-f]+ \\(opcode 0x01, RTPS\\) is not of the file's command, NCLIP"
    "order-twice|\"write_order\" is not the 64 register numbers 0-63, each once"
    "order-99|\"write_order\" is not the 64 register numbers 0-63, each once"
    "no-case|no case in it"
    "after-json|not JSON \\(byte [0-9]+: text after the value\\)"
    "divider-word|case 1: no \"n\"")
foreach(refusal IN LISTS refusals)
  string(FIND "${refusal}" "|" bar)
  string(SUBSTRING "${refusal}" 0 ${bar} name)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${refusal}" ${bar} -1 why)
  run(2 ${TOOL} --to-captures ${WORK}/${name}.json)
  if(NOT errors MATCHES "^gte-suite: [^\n]*${name}.json: ${why}\n$")
    message(FATAL_ERROR "gte-suite --to-captures ${name}.json: '${errors}', expected '${why}'")
  endif()
  run(2 ${TOOL} --coverage ${WORK}/${name})
  if(NOT errors MATCHES "^gte-suite: [^\n]*RTPS.json.gz: ${why}\n$")
    message(FATAL_ERROR "gte-suite --coverage ${name}/: '${errors}', expected '${why}'")
  endif()
  if(CHECK)
    run(2 ${CHECK} --jobs 1 --suite ${WORK}/${name}.json ${ADAPTER})
    if(NOT errors MATCHES "^gte-check: [^\n]*${name}.json: ${why}\n$")
      message(FATAL_ERROR "gte-check --suite ${name}.json: '${errors}', expected '${why}'")
    endif()
  endif()
endforeach()
# A file named for one command holding another's cases.
file(MAKE_DIRECTORY ${WORK}/misnamed)
file(COPY_FILE ${V2}/NCLIP.json.gz ${WORK}/misnamed/RTPS.json.gz)
run(2 ${TOOL} --coverage ${WORK}/misnamed)
if(NOT errors MATCHES "RTPS.json.gz: its cases are of NCLIP, not of the command its name gives\n$")
  message(FATAL_ERROR "gte-suite --coverage of NCLIP's file named RTPS.json.gz: '${errors}'")
endif()
# Bytes after the gzip stream.
file(COPY_FILE ${V2}/SQR.json.gz ${WORK}/trailing.json.gz)
file(APPEND ${WORK}/trailing.json.gz "junk")
run(2 ${TOOL} --to-captures ${WORK}/trailing.json.gz)
if(NOT errors MATCHES "trailing.json.gz: 4 bytes after its gzip stream\n$")
  message(FATAL_ERROR "gte-suite --to-captures of a gzip file with bytes after it: '${errors}'")
endif()
# Gzip streams damaged, cut short or followed by a second one: the fuzz target's seeds.
foreach(seed "wrong-check.gz|a damaged gzip stream \\(zlib: incorrect data check\\)" "cut-short.gz|its gzip stream is cut short"
             "two-members.gz|21 bytes after its gzip stream")
  string(REPLACE "|" ";" seed "${seed}")
  list(GET seed 0 name)
  list(GET seed 1 why)
  run(2 ${TOOL} --to-captures ${GZIP_SEEDS}/${name})
  if(NOT errors MATCHES "^gte-suite: [^\n]*${name}: ${why}\n$")
    message(FATAL_ERROR "gte-suite --to-captures ${name}: '${errors}', expected '${why}'")
  endif()
endforeach()
if(CHECK)
  run(2 ${CHECK} --jobs 1 --suite ${WORK}/trailing.json.gz ${ADAPTER})
  if(NOT errors MATCHES "trailing.json.gz: 4 bytes after its gzip stream\n$")
    message(FATAL_ERROR "gte-check --suite of a gzip file with bytes after it: '${errors}'")
  endif()
  # The divider file checks the adapter's divider, the register-move file its moves.
  run(0 ${CHECK} --jobs 1 --suite ${V2}/divider.json.gz ${ADAPTER})
  if(NOT output MATCHES "\nUNR +[0-9]+ +0 +0\n" OR NOT output MATCHES "every case of [0-9,]+ gives the recorded results")
    message(FATAL_ERROR "gte-check --suite divider.json.gz:\n${output}")
  endif()
  run(0 ${CHECK} --jobs 1 --suite ${V2}/registers.json.gz ${ADAPTER})
  if(NOT output MATCHES "\nmoves \\(0x40\\) +[0-9]+ +0 +0\n")
    message(FATAL_ERROR "gte-check --suite registers.json.gz:\n${output}")
  endif()
endif()
