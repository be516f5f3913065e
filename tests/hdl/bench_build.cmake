# Builds a bench of the example core for the cases of MEMH (its lines that are not
# `//` comments): SIMULATOR verilator, bench_dpi with the DPI model (the bridge
# compiled in, checked against Verilator's own declarations of its imports), into
# WORK/verilator/bench_dpi; icarus, bench_memh into WORK/bench_memh.vvp.
file(STRINGS ${MEMH} lines REGEX "^[0-9a-f]")
list(LENGTH lines cases)
set(example ${HDL}/example)
if(SIMULATOR STREQUAL "verilator")
  file(REMOVE_RECURSE ${WORK}/verilator)
  execute_process(
    COMMAND ${VERILATOR} --binary -Wall -GCASES=${cases} --top-module bench_dpi -I${example} --Mdir ${WORK}/verilator
            -o bench_dpi ${HDL}/psx_gte_pkg.sv ${HDL}/psx_gte_dpi.sv ${example}/gte_core.sv ${example}/bench_dpi.sv
            ${HDL}/psx_gte_dpi.c -CFLAGS "-I${INCLUDE} -I${HDL} -DPSX_GTE_DPI_SIMULATOR_HEADER=\\\"Vbench_dpi__Dpi.h\\\""
            -LDFLAGS ${LIBRARY}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
else()
  execute_process(
    COMMAND ${IVERILOG} -g2012 -Wall -I${example} -P bench_memh.CASES=${cases} -o ${WORK}/bench_memh.vvp
            ${HDL}/psx_gte_pkg.sv ${example}/gte_core.sv ${example}/bench_memh.sv
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the ${SIMULATOR} bench did not build (${status}):\n${output}")
endif()
