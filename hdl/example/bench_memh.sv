// bench_memh: the example core against memh vectors alone, for simulators without
// DPI (Icarus Verilog): each line of +memh=FILE (CASES lines) resets the core, writes
// its 64 values, runs its command word and compares the core's 64 reads with the
// line's, and busy's length with psx_gte_pkg::COMMAND_CYCLES. One report line per case
// that differs, in the form psx_gte_dpi_compare gives ("ours": the file's, this
// model's results), a last line with the counts; exit status 1 when any differs.
// +fault=N plants the core's mistake N.
//   iverilog -g2012 -P bench_memh.CASES=N -o bench.vvp psx_gte_pkg.sv gte_core.sv bench_memh.sv
//   vvp bench.vvp +memh=FILE
module bench_memh;
  parameter int CASES = 1;

  `include "bench_drive.svh"

  psx_gte_pkg::memh_word_t mem[0:CASES-1];
  logic [31:0] expected[64];  // the line's reads

  function automatic string register_name(input int r);
    if (r < psx_gte_pkg::CONTROL_BASE)
      register_name = unpadded({64'h0, psx_gte_pkg::DATA_REGISTER_NAMES[64*r+:64]});
    else
      register_name = unpadded({64'h0, psx_gte_pkg::CONTROL_REGISTER_NAMES[64*(r-psx_gte_pkg::CONTROL_BASE)+:64]});
  endfunction

  // Before a report line's next part. (A string variable: Icarus pads the shorter
  // literal of a ?: to the longer one's length.)
  function automatic string separator(input string line);
    if (line.len() == 0) separator = "differs: ";
    else separator = "; ";
  endfunction

  // What differs between `reads` (theirs) and `expected` (ours), as psx_gte_dpi_compare
  // says it: the registers in number order, FLAG last with the bits that differ (30
  // down to 12, ERROR last) and both words.
  function automatic string compare_line();
    string line;
    logic [31:0] flag_differs;
    line = "";
    for (int i = 0; i < 63; i++)
      if (reads[i] != expected[i])
        line = $sformatf("%s%s%s theirs 0x%08x ours 0x%08x", line, separator(line),
                         register_name(i), reads[i], expected[i]);
    flag_differs = reads[63] ^ expected[63];
    if (flag_differs != 32'h0) begin
      line = $sformatf("%s%sFLAG bits", line, separator(line));
      for (int b = 30; b >= 12; b--)
        if (flag_differs[b]) line = $sformatf("%s %s", line, unpadded(psx_gte_pkg::FLAG_BIT_NAMES[128*b+:128]));
      if (flag_differs[31]) line = $sformatf("%s %s", line, unpadded(psx_gte_pkg::FLAG_BIT_NAMES[128*31+:128]));
      if (flag_differs[11:0] != 12'h0) line = {line, " 0-11"};
      line = $sformatf("%s (theirs 0x%08x ours 0x%08x)", line, reads[63], expected[63]);
    end
    compare_line = line;
  endfunction

  initial begin
    string file, line;
    int fault_number, clocks, cycles, differing;
    logic [31:0] w;
    if ($value$plusargs("fault=%d", fault_number)) begin
      if (fault_number < 0 || fault_number > 3) $fatal(1, "+fault=%0d: the core's faults are 1-3 (0: none)", fault_number);
      fault = 2'(fault_number);
    end
    if (!$value$plusargs("memh=%s", file)) $fatal(1, "no vectors: give +memh=FILE (gte-suite --to-memh, gte-vectors --format memh)");
    $readmemh(file, mem);
    differing = 0;
    for (int c = 0; c < CASES; c++) begin
      reset_core;
      for (int i = 0; i < 64; i++) write_core(memh_order(i), memh_written(mem[c], i));
      w = memh_command(mem[c]);
      command_core(w, clocks);
      read_core;
      for (int i = 0; i < 64; i++) expected[i] = memh_read(mem[c], i);
      line = compare_line();
      cycles = int'(psx_gte_pkg::COMMAND_CYCLES[8*w[5:0]+:8]);
      if (clocks != cycles)
        line = $sformatf("%s%sbusy for %0d clocks, ours %0d", line, separator(line), clocks, cycles);
      if (line.len() != 0) begin
        differing++;
        $display("%s case %0d %s: %s", file, c + 1, mnemonic(w[5:0]), line);
      end
    end
    if (differing != 0) $fatal(1, "FAILED: %0d of %0d cases differ", differing, CASES);
    $display("PASSED: %0d cases: the core reads what the file holds, busy included", CASES);
    $finish;
  end
endmodule
