# gte-suite beyond writing the suite: --coverage of v2 (every floor met,
# status 0, the lines README shows of it as printed) and v1 (floors missed,
# status 1); --to-captures of a command and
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
# suite/README.md shows parts of that table: every line of them as printed.
file(READ ${README} readme)
string(REGEX MATCHALL "<!-- gte-suite --coverage suite/v2 -->\n```text\n[^`]*```" blocks "${readme}")
list(LENGTH blocks count)
if(count EQUAL 0)
  message(FATAL_ERROR "no coverage table in ${README}")
endif()
foreach(block IN LISTS blocks)
  string(FIND "${block}" "```text\n" start)
  math(EXPR start "${start} + 8")
  string(SUBSTRING "${block}" ${start} -1 block)
  string(REPLACE "```" "" block "${block}")
  string(REPLACE "\n" ";" lines "${block}")
  foreach(line IN LISTS lines)
    string(FIND "${output}" "${line}\n" at)
    if(line AND at LESS 0)
      message(FATAL_ERROR "${README} shows a line gte-suite --coverage does not print:\n${line}\n"
                          "Copy the table again from gte-suite --coverage suite/v2.")
    endif()
  endforeach()
endforeach()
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
