# yosys synthesizes the example core (its fault input tied to 0): the generic
# `synth -flatten`, then `stat`, whose cell count the test prints.
execute_process(
  COMMAND ${YOSYS} -q -p "read_verilog -sv ${HDL}/psx_gte_pkg.sv ${HDL}/example/gte_core.sv ${HDL}/example/gte_core_top.sv; synth -flatten -top gte_core_top; tee -o ${WORK}/synthesis.txt stat"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "yosys failed (${status}):\n${output}")
endif()
file(READ ${WORK}/synthesis.txt stat)
if(NOT stat MATCHES "Number of cells: +([0-9]+)" OR CMAKE_MATCH_1 LESS 1000)
  message(FATAL_ERROR "yosys gave no cells for gte_core_top:\n${stat}")
endif()
set(cells ${CMAKE_MATCH_1})
if(NOT stat MATCHES "\\$_SDFFCE_|\\$_DFF")
  message(FATAL_ERROR "no flip-flops: the register file was not synthesized:\n${stat}")
endif()
message(STATUS "gte_core_top: ${cells} cells")
