// gte_core_top: the example core as hardware, its `fault` input tied to 0
// (what yosys synthesizes: `synth -flatten -top gte_core_top`).
module gte_core_top (
    input  logic                clk,
    input  logic                rst,
    input  logic                write,
    input  psx_gte_pkg::reg64_t r,
    input  psx_gte_pkg::word_t  wdata,
    output psx_gte_pkg::word_t  rdata,
    input  logic                start,
    input  psx_gte_pkg::word_t  word,
    output logic                busy
);
  gte_core core (
      .clk(clk),
      .rst(rst),
      .fault(2'd0),
      .write(write),
      .r(r),
      .wdata(wdata),
      .rdata(rdata),
      .start(start),
      .word(word),
      .busy(busy)
  );
endmodule
