# docs/hardware/wanted.exe (with its map, or wanted-1.exe, ... when the list
# needs several) is what gte-capture-exe writes from the committed wanted
# list, and docs/hardware/README.md gives each one's SHA-256 between its two
# markers. MODE=check compares (the test); MODE=write writes them (the
# wanted-exe target).
set(begin_marker "<!-- the wanted EXEs: written by the wanted-exe target -->\n")
set(end_marker "<!-- end of the wanted EXEs -->\n")
set(regenerate "cmake --build build/default --target wanted-exe")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${TOOL}" --out "${WORK}/wanted.exe" "${LIST}" RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gte-capture-exe failed (${status}) on ${LIST}:\n${out}${err}")
endif()

# The files it wrote, and the README's table of them from what it says of each:
# "DIR/wanted.exe: cases 1-1008 of 1008, 452608 bytes; prints 2809867 bytes, 4 min 04 s at 115200 baud".
file(GLOB written RELATIVE "${WORK}" "${WORK}/wanted*.exe" "${WORK}/wanted*.exe.map")
list(SORT written)
set(table "| file | cases | bytes | it prints | at 115200 baud | SHA-256 |\n|---|---|---:|---:|---|---|\n")
string(REPLACE ";" "," lines "${out}") # a list's separator
string(REPLACE "\n" ";" lines "${lines}")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "([^/]+\\.exe): cases ([0-9]+-[0-9]+) of [0-9]+, ([0-9]+) bytes, prints ([0-9]+) bytes, (.+) at 115200 baud$")
    message(FATAL_ERROR "gte-capture-exe says what it wrote otherwise than this test reads it: ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(row "| `${name}` | ${CMAKE_MATCH_2} | ${CMAKE_MATCH_3} | ${CMAKE_MATCH_4} bytes | ${CMAKE_MATCH_5} |")
  file(SHA256 "${WORK}/${name}" sha)
  string(APPEND table "${row} `${sha}` |\n")
endforeach()

file(READ "${README}" readme)
string(FIND "${readme}" "${begin_marker}" from)
string(FIND "${readme}" "${end_marker}" to)
if(from EQUAL -1 OR to LESS from)
  message(FATAL_ERROR "${README} has no section between \"${begin_marker}\" and \"${end_marker}\"")
endif()
string(LENGTH "${begin_marker}" skip)
math(EXPR inside "${from} + ${skip}")
math(EXPR length "${to} - ${inside}")
string(SUBSTRING "${readme}" ${inside} ${length} section)

file(GLOB committed RELATIVE "${DOCS}" "${DOCS}/wanted*.exe" "${DOCS}/wanted*.exe.map")
list(SORT committed)
if(MODE STREQUAL "write")
  foreach(name IN LISTS committed)
    file(REMOVE "${DOCS}/${name}")
  endforeach()
  foreach(name IN LISTS written)
    file(COPY_FILE "${WORK}/${name}" "${DOCS}/${name}")
  endforeach()
  string(SUBSTRING "${readme}" 0 ${inside} head)
  string(SUBSTRING "${readme}" ${to} -1 tail)
  file(WRITE "${README}" "${head}${table}${tail}")
  message(STATUS "${out}")
  return()
endif()

set(why "")
if(NOT written STREQUAL committed)
  set(why "it writes ${written}, docs/hardware/ holds ${committed}")
else()
  foreach(name IN LISTS written)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${name}" "${DOCS}/${name}" RESULT_VARIABLE differs)
    if(differs)
      set(why "docs/hardware/${name} differs from the one it writes (${WORK}/${name})")
      break()
    endif()
  endforeach()
endif()
if(why STREQUAL "" AND NOT section STREQUAL table)
  set(why "docs/hardware/README.md's table of them is not\n${table}")
endif()
if(NOT why STREQUAL "")
  message(FATAL_ERROR "docs/hardware/wanted.exe is not what gte-capture-exe writes now from "
                      "docs/hardware/wanted-captures.log: ${why}.\nAfter a deliberate change of the list or the "
                      "program, write them again with: ${regenerate}")
endif()
