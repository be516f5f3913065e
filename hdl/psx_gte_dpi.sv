// psx_gte_dpi: this model in a SystemVerilog testbench, through DPI-C (psx_gte_dpi.c;
// psx_gte_dpi.h says what each function does). For testbenches only: Icarus Verilog
// and yosys take no DPI imports. A chandle is one coprocessor of the model;
// registers are r[0-63], data 0-31 then control register n as 32 + n.
//
//   chandle gte = psx_gte_dpi::psx_gte_dpi_new();
//   psx_gte_dpi::psx_gte_dpi_write(gte, psx_gte_pkg::CONTROL_BASE + psx_gte_pkg::H, 32'd1000);
//   psx_gte_dpi::psx_gte_dpi_command(gte, word);
//   line = psx_gte_dpi::psx_gte_dpi_compare(gte, reads_from_the_design);  // "" when all 64 agree
package psx_gte_dpi;
  import "DPI-C" function chandle psx_gte_dpi_new();
  import "DPI-C" function void psx_gte_dpi_free(input chandle gte);
  import "DPI-C" function void psx_gte_dpi_reset(input chandle gte);
  import "DPI-C" function void psx_gte_dpi_write(input chandle gte, input int r, input int unsigned value);
  import "DPI-C" function int unsigned psx_gte_dpi_read(input chandle gte, input int r);
  import "DPI-C" function void psx_gte_dpi_command(input chandle gte, input int unsigned word);
  import "DPI-C" pure function int unsigned psx_gte_dpi_cycles(input int unsigned word);
  import "DPI-C" function string psx_gte_dpi_version();
  import "DPI-C" function string psx_gte_dpi_disassemble(input chandle gte, input int unsigned word);
  import "DPI-C" function string psx_gte_dpi_compare(input chandle gte, input int unsigned theirs[64]);
endpackage
