# gte_hdl_package as the regeneration step uses it: --write writes what --check
# accepts and the committed file holds; --check of another file says how to rewrite
# it (status 1; the program as it was called, which under wine is a Windows path);
# a bad argument list is status 2.
include(${CMAKE_CURRENT_LIST_DIR}/../run_expecting.cmake)
run(0 ${TOOL} --write ${WORK}/psx_gte_pkg.sv)
run(0 ${TOOL} --check ${WORK}/psx_gte_pkg.sv)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/psx_gte_pkg.sv ${COMMITTED} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "--write wrote other bytes than ${COMMITTED} holds")
endif()
file(APPEND ${WORK}/psx_gte_pkg.sv "// edited by hand\n")
run(1 ${TOOL} --check ${WORK}/psx_gte_pkg.sv)
string(FIND "${errors}" "${WORK}/psx_gte_pkg.sv is not what gte_hdl_package writes now; rewrite it: " at)
if(NOT at EQUAL 0 OR NOT errors MATCHES "gte_hdl_package(\\.exe)? --write ${WORK}/psx_gte_pkg.sv\n$")
  message(FATAL_ERROR "--check of an edited file:\n${errors}")
endif()
run(2 ${TOOL} --check)
