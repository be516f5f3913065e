// What both benches share, included in their module: the clock, the example core
// and the tasks that drive it as the CPU does. Inputs change one time unit after
// a rising edge; the core takes them at the next one.
logic clk = 1'b0, rst = 1'b0, write = 1'b0, start = 1'b0, busy;
logic [1:0] fault = 2'd0;
psx_gte_pkg::reg64_t r = 6'd0;
psx_gte_pkg::word_t wdata = 32'h0, word = 32'h0, rdata;

gte_core core (
    .clk(clk),
    .rst(rst),
    .fault(fault),
    .write(write),
    .r(r),
    .wdata(wdata),
    .rdata(rdata),
    .start(start),
    .word(word),
    .busy(busy)
);

initial forever #5 clk = ~clk;

task automatic cycle;
  @(posedge clk);
  #1;
endtask

task automatic reset_core;
  rst = 1'b1;
  cycle();
  rst = 1'b0;
endtask

// MTC2 (r 0-31) or CTC2 (r 32-63).
task automatic write_core(input psx_gte_pkg::reg64_t n, input logic [31:0] value);
  r = n;
  wdata = value;
  write = 1'b1;
  cycle();
  write = 1'b0;
endtask

// Issues a command word and waits until busy falls; `clocks`: how long it stayed high.
task automatic command_core(input logic [31:0] w, output int clocks);
  word = w;
  start = 1'b1;
  cycle();
  start = 1'b0;
  clocks = 0;
  while (busy) begin
    cycle();
    clocks++;
  end
endtask

// MFC2 and CFC2 of all 64 registers into `reads`, r[0] first. (Module-level
// arrays, not task ports: Icarus 11 takes no unpacked arrays as ports.)
logic [31:0] reads[64];
task automatic read_core;
  for (int i = 0; i < 64; i++) begin
    r = i[5:0];
    #1;
    reads[i] = rdata;
  end
endtask

// A memh line's fields (psx_gte_pkg::MEMH_*): value i of the 64 written, the
// command word, register r[i] after it.
/* verilator lint_off UNUSEDSIGNAL */  // each takes one field of the line
function automatic logic [31:0] memh_written(input logic [psx_gte_pkg::MEMH_BITS-1:0] m, input int i);
  memh_written = m[psx_gte_pkg::MEMH_WRITTEN_LSB+32*(63-i)+:32];
endfunction
function automatic logic [31:0] memh_command(input logic [psx_gte_pkg::MEMH_BITS-1:0] m);
  memh_command = m[psx_gte_pkg::MEMH_COMMAND_LSB+:32];
endfunction
function automatic logic [31:0] memh_read(input logic [psx_gte_pkg::MEMH_BITS-1:0] m, input int i);
  memh_read = m[psx_gte_pkg::MEMH_READ_LSB+32*(63-i)+:32];
endfunction
/* verilator lint_on UNUSEDSIGNAL */
// The register the memh file's value i is written to.
function automatic logic [5:0] memh_order(input int i);  // no package typedef: Icarus 11 fails on one returned
  memh_order = psx_gte_pkg::MEMH_WRITE_ORDER[6*i+:6];
endfunction

// A NUL-padded name from psx_gte_pkg, without its padding.
function automatic string unpadded(input logic [127:0] name);
  string s;
  s = "";
  for (int i = 15; i >= 0; i--) if (name[8*i+:8] != 8'h0) s = $sformatf("%s%c", s, name[8*i+:8]);
  unpadded = s;
endfunction

// An opcode's mnemonic ("UNRECOGNISED" for the opcodes that run no command).
function automatic string mnemonic(input logic [5:0] opcode);
  string name;  // not the function's own variable, which Icarus 11 reads back empty
  name = unpadded({64'h0, psx_gte_pkg::COMMAND_NAMES[64*opcode+:64]});
  if (name.len() == 0) name = "UNRECOGNISED";
  mnemonic = name;
endfunction
