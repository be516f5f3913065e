# Runs docs/hdl.md's blocks as written, by sh, each in a fresh folder: the one
# after "<!-- hdl: build tree -->" where hdl/ and suite/ are the checkout's and
# build/default this build tree, the one after "<!-- hdl: install -->" likewise
# with $HOME a folder of its own. Both benches must pass, yosys report its
# cells, gte-check find no difference.
#   DOC, SOURCE_DIR, BINARY_DIR, WORK
include(${CMAKE_CURRENT_LIST_DIR}/../fenced_block.cmake)
file(READ "${DOC}" doc)
file(REMOVE_RECURSE "${WORK}")
foreach(where IN ITEMS "build tree" "install")
  string(REPLACE " " "-" folder "${WORK}/${where}")
  file(MAKE_DIRECTORY "${folder}/build" "${folder}/home")
  foreach(link hdl suite)
    file(CREATE_LINK "${SOURCE_DIR}/${link}" "${folder}/${link}" SYMBOLIC)
  endforeach()
  file(CREATE_LINK "${BINARY_DIR}" "${folder}/build/default" SYMBOLIC)
  fenced_block("${doc}" "<!-- hdl: ${where} -->" block)
  file(WRITE "${folder}/block.sh" "set -e\n${block}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${folder}/home" sh "${folder}/block.sh"
                  WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCHALL "PASSED: [^\n]*" passed "${out}")
  list(LENGTH passed benches)
  if(where STREQUAL "build tree")
    set(last "Number of cells: +[0-9]+")
  else()
    set(last "no differences in [0-9,]+ cases")
  endif()
  if(NOT status EQUAL 0 OR NOT benches EQUAL 2 OR NOT out MATCHES "${last}")
    message(FATAL_ERROR "the ${where} block failed (${status}):\n${block}\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
  string(REGEX MATCH "${last}" last "${out}")
  message(STATUS "${where}: ${passed}; ${last}")
endforeach()
