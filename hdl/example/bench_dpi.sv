// bench_dpi: the example core and the model (through DPI-C) side by side, command by
// command, as a scoreboard: each case resets both, writes the same 64 values to both,
// runs the same word on both and compares the core's 64 reads with the model's. The
// cases: every line of a memh file (+memh=FILE, CASES lines), then +random=N cases
// (default 10,000) drawn from +seed=S (default 1). One report line per case that
// differs, a last line with the counts; exit status 1 when any differs. +fault=N
// plants the core's mistake N. +captures=FILE also writes each case that differs
// in the capture format, with the model's reads, for gte-check --captures to
// shrink through an adapter of the design (docs/hdl.md). Built with Verilator:
//   build: verilator --binary -GCASES=N psx_gte_pkg.sv psx_gte_dpi.sv gte_core.sv bench_dpi.sv psx_gte_dpi.c ...
module bench_dpi;
  parameter int CASES = 1;

  `include "bench_drive.svh"

  // Five commands of the core, drawn in turn by the random cases.
  localparam logic [29:0] RANDOM_OPCODES = {
    psx_gte_pkg::OP_NCLIP, psx_gte_pkg::OP_OP, psx_gte_pkg::OP_SQR, psx_gte_pkg::OP_AVSZ3, psx_gte_pkg::OP_AVSZ4
  };

  psx_gte_pkg::memh_word_t mem[0:CASES-1];
  chandle model;
  int captures = 0;  // +captures=FILE: its descriptor
  int differing = 0, file_mismatches = 0, cases = 0;
  logic [31:0] rng;  // xorshift32

  function automatic logic [31:0] next();
    rng = rng ^ (rng << 13);
    rng = rng ^ (rng >> 17);
    rng = rng ^ (rng << 5);
    next = rng;
  endfunction

  // A register value near the edges the commands clamp and wrap at, or any value.
  function automatic logic [31:0] edgy();
    logic [31:0] any;
    any = next();
    case (next() % 8)
      0: edgy = 32'h0;
      1: edgy = {any[31:16], 16'h7FFF - {12'h0, any[3:0]}};
      2: edgy = {any[31:16], 16'h8000 + {12'h0, any[3:0]}};
      3: edgy = {{22{any[9]}}, any[9:0]};  // small, either sign
      4: edgy = any[0] ? 32'h7FFFFFFF : 32'h80000000;
      default: edgy = any;
    endcase
  endfunction

  // A case in the capture format: the writes as made, the command, the model's reads.
  task automatic write_capture(input string what, input string line, input logic [31:0] written[64],
                               input logic [31:0] w);
    $fdisplay(captures, "-------------- GTE 0x%02x %s (bench_dpi)", w[5:0], mnemonic(w[5:0]));
    $fdisplay(captures, "Test %0d\n# %s: %s", differing, what, line);
    for (int i = 0; i < 64; i++) $fdisplay(captures, "> r[%0d] = 0x%08x", memh_order(i), written[i]);
    $fdisplay(captures, "GTE 0x%02x %s (sf=%0d, lm=%0d, tx=%0d, vx=%0d, mx=%0d, word=0x%08x)", w[5:0], mnemonic(w[5:0]),
              w[psx_gte_pkg::SF_SHIFT], w[psx_gte_pkg::LM_SHIFT], w[psx_gte_pkg::CV_SHIFT+:2],
              w[psx_gte_pkg::V_SHIFT+:2], w[psx_gte_pkg::MX_SHIFT+:2], w);
    for (int i = 0; i < 64; i++) $fdisplay(captures, "< r[%0d] = 0x%08x", i, psx_gte_dpi::psx_gte_dpi_read(model, i));
    $fdisplay(captures, "");
  endtask

  // Runs one case on both; `expected` (from the file) is what the model must read after it.
  task automatic check_case(input string what, input logic [31:0] written[64], input logic [31:0] w,
                            input bit from_file, input logic [31:0] expected[64]);
    int unsigned theirs[64];  // the compare's argument type
    int clocks;
    string line;
    reset_core;
    psx_gte_dpi::psx_gte_dpi_reset(model);
    for (int i = 0; i < 64; i++) begin
      write_core(memh_order(i), written[i]);
      psx_gte_dpi::psx_gte_dpi_write(model, int'(memh_order(i)), written[i]);
    end
    command_core(w, clocks);
    psx_gte_dpi::psx_gte_dpi_command(model, w);
    read_core;
    foreach (reads[i]) theirs[i] = reads[i];
    line = psx_gte_dpi::psx_gte_dpi_compare(model, theirs);
    if (clocks != int'(psx_gte_dpi::psx_gte_dpi_cycles(w)))
      line = $sformatf("%s%sbusy for %0d clocks, ours %0d", line, line.len() == 0 ? "differs: " : "; ", clocks,
                       psx_gte_dpi::psx_gte_dpi_cycles(w));
    cases++;
    if (line.len() != 0) begin
      differing++;
      $display("%s %s: %s", what, psx_gte_dpi::psx_gte_dpi_disassemble(model, w), line);
      if (captures != 0) write_capture(what, line, written, w);
    end
    for (int i = 0; from_file && i < 64; i++)
      if (psx_gte_dpi::psx_gte_dpi_read(model, i) != expected[i]) begin
        file_mismatches++;
        $display("%s: the model reads r[%0d] = 0x%08x, the memh file 0x%08x", what, i,
                 psx_gte_dpi::psx_gte_dpi_read(model, i), expected[i]);
        break;
      end
  endtask

  initial begin
    string file, version;
    int random_cases, seed, fault_number;
    logic [31:0] written[64], expected[64];
    version = psx_gte_pkg::VERSION;
    if (psx_gte_dpi::psx_gte_dpi_version() != version)
      $fatal(1, "psx_gte_pkg.sv is of version %s, the DPI model of %s: use the files of one install", version,
             psx_gte_dpi::psx_gte_dpi_version());
    if (!$value$plusargs("random=%d", random_cases)) random_cases = 10000;
    if (!$value$plusargs("seed=%d", seed)) seed = 1;
    if ($value$plusargs("fault=%d", fault_number)) begin
      if (fault_number < 0 || fault_number > 3) $fatal(1, "+fault=%0d: the core's faults are 1-3 (0: none)", fault_number);
      fault = 2'(fault_number);
    end
    model = psx_gte_dpi::psx_gte_dpi_new();
    if ($value$plusargs("captures=%s", file)) begin
      captures = $fopen(file, "w");
      if (captures == 0) $fatal(1, "cannot write %s", file);
      $fdisplay(captures, "# psx-gte-captures: read-backs all");  // each case reads all 64 back: one cut short is damaged
    end

    if ($value$plusargs("memh=%s", file)) begin
      $readmemh(file, mem);
      for (int c = 0; c < CASES; c++) begin
        for (int i = 0; i < 64; i++) begin
          written[i]  = memh_written(mem[c], i);
          expected[i] = memh_read(mem[c], i);
        end
        check_case($sformatf("%s case %0d", file, c + 1), written, memh_command(mem[c]), 1'b1, expected);
      end
    end

    rng = seed == 0 ? 32'h1 : seed;
    for (int c = 0; c < random_cases; c++) begin
      logic [31:0] w;
      for (int i = 0; i < 64; i++) written[i] = edgy();
      w = next();  // the five commands ignore every bit but their opcode, sf and lm
      w[5:0] = RANDOM_OPCODES[6*(c%5)+:6];
      check_case($sformatf("random %0d (seed %0d)", c + 1, seed), written, w, 1'b0, expected);
    end

    psx_gte_dpi::psx_gte_dpi_free(model);
    if (captures != 0) $fclose(captures);
    if (differing != 0 || file_mismatches != 0)
      $fatal(1, "FAILED: %0d of %0d cases differ (%0d from the file, %0d random); %0d differ from the file",
             differing, cases, cases - random_cases, random_cases, file_mismatches);
    $display("PASSED: %0d cases (%0d from the file, %0d random): the core and the model agree, busy included",
             cases, cases - random_cases, random_cases);
    $finish;
  end
endmodule
