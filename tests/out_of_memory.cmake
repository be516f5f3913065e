# Inputs within --max-input-size whose reading needs more memory than the
# process may have (ulimit -v): one line, "TOOL: out of memory while reading
# FILE", and exit status 2, never an abort. A JSON list of 32 Mi numbers (64
# MiB, gzipped to 64 KiB) read by gte-suite --to-captures, gte-check --suite and
# --merge under a 300 MB address space. SUITE, CHECK, ADAPTER, WORK.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPEAT "0," 1048576 two_mib)
file(WRITE ${WORK}/numbers.json "[")
foreach(i RANGE 1 32)
  file(APPEND ${WORK}/numbers.json "${two_mib}")
endforeach()
file(APPEND ${WORK}/numbers.json "0]")
file(ARCHIVE_CREATE OUTPUT ${WORK}/numbers.json.gz PATHS ${WORK}/numbers.json FORMAT raw COMPRESSION GZip)

function(starved file)
  execute_process(COMMAND sh -c "ulimit -v 300000 && exec \"$@\"" sh ${ARGN} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  get_filename_component(tool "${ARGV1}" NAME)
  if(NOT status EQUAL 2 OR NOT err STREQUAL "${tool}: out of memory while reading ${file}\n")
    message(FATAL_ERROR "${ARGN} under ulimit -v 300000: exit ${status}\n${out}${err}")
  endif()
endfunction()
starved(${WORK}/numbers.json.gz ${SUITE} --to-captures ${WORK}/numbers.json.gz)
if(CHECK)
  starved(${WORK}/numbers.json.gz ${CHECK} --jobs 1 --suite ${WORK}/numbers.json.gz ${ADAPTER})
  starved(${WORK}/numbers.json ${CHECK} --merge ${WORK}/numbers.json)
endif()
