# Builds adapters exactly as docs/conformance.md says, from the build tree and
# from an install of it, and checks each with gte-check: the blocks that follow
# "<!-- adapter build: build tree -->" and "<!-- adapter build: install -->",
# run as written by sh in a folder where build/default is this build tree,
# examples/ the checkout's and $HOME a folder of its own.
#   DOC, SOURCE_DIR, BINARY_DIR, WORK
include(${CMAKE_CURRENT_LIST_DIR}/../fenced_block.cmake)
file(READ "${DOC}" doc)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/build" "${WORK}/home")
file(CREATE_LINK "${SOURCE_DIR}/examples" "${WORK}/examples" SYMBOLIC)
file(CREATE_LINK "${BINARY_DIR}" "${WORK}/build/default" SYMBOLIC)

foreach(where IN ITEMS "build tree" "install")
  fenced_block("${doc}" "<!-- adapter build: ${where} -->" block)
  file(WRITE "${WORK}/${where}.sh" "set -e\n${block}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${WORK}/home" sh "${WORK}/${where}.sh"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "\nno differences in [0-9,]+ cases\n")
    message(FATAL_ERROR "the ${where} block failed (${status}):\n${block}\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
  string(REGEX MATCH "no differences in [0-9,]+ cases" last "${out}")
  message(STATUS "${where}: ${last}")
endforeach()
