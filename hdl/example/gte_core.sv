// gte_core: an example GTE subset, synthesizable, to copy and to check with the
// benches beside it. The register file with the hardware's views and side effects
// (16-bit reads sign- or zero-extended, SXYP's push, IRGB and ORGB, LZCS and LZCR,
// FLAG's summary bit) and five commands: NCLIP, OP, SQR, AVSZ3 and AVSZ4, with
// their clamps and FLAG bits (docs/commands.md). Any other opcode only clears FLAG.
// Busy for the command's cycles; its results land as busy falls. The constants come
// from psx_gte_pkg; the arithmetic is written here from the command reference.
//
// `fault` plants a mistake for the benches to find (0 in hardware: gte_core_top ties it):
// 1 IR1's upper clamp bound is 0x7FFE, 2 AVSZ3 and AVSZ4 never raise SZ_OTZ_SAT,
// 3 IR2 reads zero-extended.
module gte_core (
    input  logic                 clk,
    input  logic                 rst,    // synchronous: every register 0
    input  logic [1:0]           fault,
    // Register moves, r[0-63]: data registers 0-31 (MTC2, MFC2), control 32-63 (CTC2, CFC2).
    input  logic                 write,  // stores wdata to r at the clock; ignored while busy
    input  psx_gte_pkg::reg64_t  r,
    input  psx_gte_pkg::word_t   wdata,
    output psx_gte_pkg::word_t   rdata,  // r as the CPU reads it, at once
    // Commands: `start` with `word` is taken at the clock when not busy.
    input  logic                 start,
    input  psx_gte_pkg::word_t   word,
    output logic                 busy    // high for the command's cycles after the clock that took it
);
  localparam int SIGN_BIT = 15;
  localparam logic signed [31:0] IR_MAX = 32'sh7FFF, IR_MIN = -32'sh8000;

  psx_gte_pkg::word_t data_q[32];
  psx_gte_pkg::word_t ctrl_q[32];
  psx_gte_pkg::word_t word_q;  // the command being run
  logic [7:0] count_q;         // busy cycles left

  // ---- Reads, with their views ----
  function automatic logic [31:0] sign16(input logic [15:0] h);
    sign16 = {{16{h[SIGN_BIT]}}, h};
  endfunction
  function automatic logic [31:0] zero16(input logic [15:0] h);
    zero16 = {16'h0, h};
  endfunction
  // IRGB and ORGB: IR1-IR3 each as IR >> 7 (its bits 7-15, signed) clamped to 0..31, five bits each.
  function automatic logic [4:0] colour5(input logic signed [8:0] c);
    if (c < 0) colour5 = 5'd0;
    else if (c > 31) colour5 = 5'd31;
    else colour5 = c[4:0];
  endfunction
  psx_gte_pkg::word_t packed_colour;
  assign packed_colour = {17'h0, colour5(data_q[psx_gte_pkg::IR3][15:7]), colour5(data_q[psx_gte_pkg::IR2][15:7]),
                          colour5(data_q[psx_gte_pkg::IR1][15:7])};

  logic [31:0] n;  // r's register number within its bank
  assign n = {27'h0, r[4:0]};
  // always @* rather than always_comb: Icarus 11 takes a constant select inside
  // always_comb for its whole vector (and says so).
  always @* begin
    if (r[5] == 1'b0) begin
      case (n)
        psx_gte_pkg::VZ0, psx_gte_pkg::VZ1, psx_gte_pkg::VZ2, psx_gte_pkg::IR0, psx_gte_pkg::IR1,
        psx_gte_pkg::IR3:
          rdata = sign16(data_q[n][15:0]);
        psx_gte_pkg::IR2: rdata = fault == 2'd3 ? zero16(data_q[n][15:0]) : sign16(data_q[n][15:0]);
        psx_gte_pkg::OTZ, psx_gte_pkg::SZ0, psx_gte_pkg::SZ1, psx_gte_pkg::SZ2, psx_gte_pkg::SZ3:
          rdata = zero16(data_q[n][15:0]);
        psx_gte_pkg::SXYP: rdata = data_q[psx_gte_pkg::SXY2];
        psx_gte_pkg::IRGB, psx_gte_pkg::ORGB: rdata = packed_colour;
        default: rdata = data_q[n];
      endcase
    end else begin
      case (n)
        psx_gte_pkg::RT33, psx_gte_pkg::L33, psx_gte_pkg::LB3, psx_gte_pkg::H, psx_gte_pkg::DQA,
        psx_gte_pkg::ZSF3, psx_gte_pkg::ZSF4:
          rdata = sign16(ctrl_q[n][15:0]);
        default: rdata = ctrl_q[n];
      endcase
    end
  end

  // ---- Writes' side effects ----
  // LZCR: the number of leading bits equal to bit 31, bit 31 included (1..32).
  function automatic logic [31:0] leading_bits(input psx_gte_pkg::word_t v);
    psx_gte_pkg::word_t x;
    logic [5:0] count;
    logic found;
    x = v[31] ? ~v : v;
    count = 6'd32;
    found = 1'b0;
    for (int i = 31; i >= 0; i--)
      if (!found && x[i]) begin
        count = 6'(31 - i);
        found = 1'b1;
      end
    leading_bits = {26'h0, count};
  endfunction
  // FLAG with its summary bit: ERROR is the OR of the bits of FLAG_ERROR_MASK.
  function automatic logic [31:0] with_summary(input psx_gte_pkg::word_t bits);
    psx_gte_pkg::word_t f;
    f = bits;
    f[psx_gte_pkg::FLAG_ERROR] = |(bits & psx_gte_pkg::FLAG_ERROR_MASK);
    with_summary = f;
  endfunction

  // ---- The commands, from the registers and the word being run ----
  psx_gte_pkg::word_t cmd;
  logic [5:0] opcode;
  logic lm;
  int sh;
  assign cmd = busy ? word_q : word;
  assign opcode = cmd[psx_gte_pkg::OPCODE_SHIFT+:psx_gte_pkg::OPCODE_WIDTH];
  assign lm = cmd[psx_gte_pkg::LM_SHIFT];
  assign sh = cmd[psx_gte_pkg::SF_SHIFT] ? 12 : 0;

  // IRn = clamp(MACn, lm ? 0 : -0x8000, 0x7FFF): {clamped, the value}.
  function automatic logic [32:0] clamp_ir(input logic signed [31:0] mac, input logic lm_bit,
                                           input logic signed [31:0] hi);
    logic signed [31:0] lo;
    lo = lm_bit ? 32'sd0 : IR_MIN;
    if (mac < lo) clamp_ir = {1'b1, lo};
    else if (mac > hi) clamp_ir = {1'b1, hi};
    else clamp_ir = {1'b0, mac};
  endfunction

  // NCLIP: the doubled signed area of the screen triangle, into MAC0.
  logic signed [15:0] sx0, sy0, sx1, sy1, sx2, sy2;
  assign {sy0, sx0} = data_q[psx_gte_pkg::SXY0];
  assign {sy1, sx1} = data_q[psx_gte_pkg::SXY1];
  assign {sy2, sx2} = data_q[psx_gte_pkg::SXY2];
  logic signed [34:0] x0, y0, x1, y1, x2, y2;  // sign-extended to the sum's width
  assign {x0, y0, x1, y1, x2, y2} = {35'(sx0), 35'(sy0), 35'(sx1), 35'(sy1), 35'(sx2), 35'(sy2)};
  logic signed [34:0] area;
  assign area = x0 * y1 + x1 * y2 + x2 * y0 - x0 * y2 - x1 * y0 - x2 * y1;

  // OP and SQR work on IR1-IR3; OP crosses RT's diagonal with them.
  logic signed [15:0] ir1, ir2, ir3, d1, d2, d3;
  assign ir1 = data_q[psx_gte_pkg::IR1][15:0];
  assign ir2 = data_q[psx_gte_pkg::IR2][15:0];
  assign ir3 = data_q[psx_gte_pkg::IR3][15:0];
  assign d1 = ctrl_q[psx_gte_pkg::RT11RT12][15:0];
  assign d2 = ctrl_q[psx_gte_pkg::RT22RT23][15:0];
  assign d3 = ctrl_q[psx_gte_pkg::RT33][15:0];
  logic signed [33:0] i1, i2, i3, e1, e2, e3;  // sign-extended to the sums' width
  assign {i1, i2, i3, e1, e2, e3} = {34'(ir1), 34'(ir2), 34'(ir3), 34'(d1), 34'(d2), 34'(d3)};
  logic signed [33:0] sum1, sum2, sum3;  // before the shift: the differences (OP) or squares (SQR)
  always @* begin
    if (opcode == psx_gte_pkg::OP_SQR) begin
      sum1 = i1 * i1;
      sum2 = i2 * i2;
      sum3 = i3 * i3;
    end else begin
      sum1 = e2 * i3 - e3 * i2;
      sum2 = e3 * i1 - e1 * i3;
      sum3 = e1 * i2 - e2 * i1;
    end
  end
  logic signed [31:0] mac1, mac2, mac3;  // the sums fit 32 bits once shifted, and unshifted too
  assign mac1 = 32'(sum1 >>> sh);
  assign mac2 = 32'(sum2 >>> sh);
  assign mac3 = 32'(sum3 >>> sh);
  logic [32:0] c1, c2, c3;
  assign c1 = clamp_ir(mac1, lm, fault == 2'd1 ? IR_MAX - 1 : IR_MAX);
  assign c2 = clamp_ir(mac2, lm, IR_MAX);
  assign c3 = clamp_ir(mac3, lm, IR_MAX);

  // AVSZ3 and AVSZ4: ZSF3 or ZSF4 times the sum of the depths, into MAC0 and OTZ.
  logic [17:0] depths;
  logic signed [15:0] zsf;
  always @* begin
    if (opcode == psx_gte_pkg::OP_AVSZ4) begin
      depths = 18'(data_q[psx_gte_pkg::SZ0][15:0]) + 18'(data_q[psx_gte_pkg::SZ1][15:0]) +
               18'(data_q[psx_gte_pkg::SZ2][15:0]) + 18'(data_q[psx_gte_pkg::SZ3][15:0]);
      zsf = ctrl_q[psx_gte_pkg::ZSF4][15:0];
    end else begin
      depths = 18'(data_q[psx_gte_pkg::SZ1][15:0]) + 18'(data_q[psx_gte_pkg::SZ2][15:0]) +
               18'(data_q[psx_gte_pkg::SZ3][15:0]);
      zsf = ctrl_q[psx_gte_pkg::ZSF3][15:0];
    end
  end
  logic signed [34:0] depth;
  assign depth = 35'(zsf) * 35'($signed({1'b0, depths}));
  logic signed [34:0] otz_full;
  assign otz_full = depth >>> 12;
  logic [15:0] otz;
  logic otz_clamped;
  always @* begin
    otz_clamped = otz_full < 0 || otz_full > 35'sh0FFFF;
    otz = otz_full < 0 ? 16'h0 : (otz_full > 35'sh0FFFF ? 16'hFFFF : otz_full[15:0]);
  end

  // MAC0's overflow bits of a sum past 32 bits.
  function automatic logic [31:0] mac0_flags(input logic signed [34:0] v);
    psx_gte_pkg::word_t f;
    f = 32'h0;
    f[psx_gte_pkg::FLAG_MAC0_POS] = v > 35'sh07FFFFFFF;
    f[psx_gte_pkg::FLAG_MAC0_NEG] = v < -35'sh080000000;
    mac0_flags = f;
  endfunction

  psx_gte_pkg::word_t flag_bits;  // the command's FLAG bits but the summary
  always @* begin
    flag_bits = 32'h0;
    case (opcode)
      psx_gte_pkg::OP_NCLIP: flag_bits = mac0_flags(area);
      psx_gte_pkg::OP_OP, psx_gte_pkg::OP_SQR: begin
        flag_bits[psx_gte_pkg::FLAG_IR1_SAT] = c1[32];
        flag_bits[psx_gte_pkg::FLAG_IR2_SAT] = c2[32];
        flag_bits[psx_gte_pkg::FLAG_IR3_SAT] = c3[32];
      end
      psx_gte_pkg::OP_AVSZ3, psx_gte_pkg::OP_AVSZ4: begin
        flag_bits = mac0_flags(depth);
        flag_bits[psx_gte_pkg::FLAG_SZ_OTZ_SAT] = otz_clamped && fault != 2'd2;
      end
      default: ;
    endcase
  end

  // ---- Cycles ----
  logic [7:0] cycles;
  assign cycles = psx_gte_pkg::COMMAND_CYCLES[8*word[psx_gte_pkg::OPCODE_SHIFT+:psx_gte_pkg::OPCODE_WIDTH]+:8];
  assign busy = count_q != 8'd0;
  logic taken, finishing;
  assign taken = start && !busy;
  // Results land as busy falls; an opcode of 0 cycles clears FLAG at the clock that takes it.
  assign finishing = busy ? count_q == 8'd1 : taken && cycles == 8'd0;

  always_ff @(posedge clk) begin
    if (rst) begin
      for (int i = 0; i < 32; i++) begin
        data_q[i] <= 32'h0;
        ctrl_q[i] <= 32'h0;
      end
      word_q  <= 32'h0;
      count_q <= 8'd0;
    end else begin
      if (write && !busy) begin
        if (r[5] == 1'b0) begin
          case (n)
            psx_gte_pkg::SXYP: begin  // pushes the screen FIFO
              data_q[psx_gte_pkg::SXY0] <= data_q[psx_gte_pkg::SXY1];
              data_q[psx_gte_pkg::SXY1] <= data_q[psx_gte_pkg::SXY2];
              data_q[psx_gte_pkg::SXY2] <= wdata;
            end
            psx_gte_pkg::IRGB: begin  // sets IR1-IR3 from its 5-bit fields
              data_q[psx_gte_pkg::IRGB] <= wdata & 32'h7FFF;
              data_q[psx_gte_pkg::IR1] <= {20'h0, wdata[4:0], 7'h0};
              data_q[psx_gte_pkg::IR2] <= {20'h0, wdata[9:5], 7'h0};
              data_q[psx_gte_pkg::IR3] <= {20'h0, wdata[14:10], 7'h0};
            end
            psx_gte_pkg::LZCS: begin
              data_q[psx_gte_pkg::LZCS] <= wdata;
              data_q[psx_gte_pkg::LZCR] <= leading_bits(wdata);
            end
            psx_gte_pkg::ORGB, psx_gte_pkg::LZCR: ;  // read-only
            default: data_q[n] <= wdata;
          endcase
        end else if (n == psx_gte_pkg::FLAG) begin
          ctrl_q[n] <= with_summary(wdata & psx_gte_pkg::FLAG_WRITE_MASK);
        end else begin
          ctrl_q[n] <= wdata;
        end
      end
      if (taken) begin
        word_q  <= word;
        count_q <= cycles;
      end else if (busy) begin
        count_q <= count_q - 8'd1;
      end
      if (finishing) begin
        ctrl_q[psx_gte_pkg::FLAG] <= with_summary(flag_bits);
        case (opcode)
          psx_gte_pkg::OP_NCLIP: data_q[psx_gte_pkg::MAC0] <= area[31:0];
          psx_gte_pkg::OP_OP, psx_gte_pkg::OP_SQR: begin
            data_q[psx_gte_pkg::MAC1] <= mac1;
            data_q[psx_gte_pkg::MAC2] <= mac2;
            data_q[psx_gte_pkg::MAC3] <= mac3;
            data_q[psx_gte_pkg::IR1]  <= c1[31:0];
            data_q[psx_gte_pkg::IR2]  <= c2[31:0];
            data_q[psx_gte_pkg::IR3]  <= c3[31:0];
          end
          psx_gte_pkg::OP_AVSZ3, psx_gte_pkg::OP_AVSZ4: begin
            data_q[psx_gte_pkg::MAC0] <= depth[31:0];
            data_q[psx_gte_pkg::OTZ]  <= {16'h0, otz};
          end
          default: ;
        endcase
      end
    end
  end
endmodule
