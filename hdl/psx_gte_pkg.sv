// psx_gte_pkg: the model's facts for designs and testbenches, as parameters and
// typedefs. Written by gte_hdl_package from psx/gte.h: do not edit, rewrite it with
//   build/default/gte_hdl_package --write hdl/psx_gte_pkg.sv
// Read by Verilator, Icarus Verilog (-g2012) and yosys (read_verilog -sv); refer to
// its names as psx_gte_pkg::NAME (yosys takes no import of a package).
// Registers are numbered as the hardware numbers them: data 0-31 (MTC2, MFC2),
// control 0-31 (CTC2, CFC2); r[0-63] numbers all 64, control register n as 32 + n.
/* verilator lint_off UNUSEDPARAM */
package psx_gte_pkg;
  // The model's version; psx_gte_dpi::psx_gte_dpi_version() returns the same string.
  localparam VERSION = "2.1.0";
  localparam int VERSION_MAJOR = 2;
  localparam int VERSION_MINOR = 1;
  localparam int VERSION_PATCH = 0;

  typedef logic [31:0] word_t;       // a register's value, a command word
  typedef logic [4:0] reg_number_t;  // a data or a control register number
  typedef logic [5:0] reg64_t;       // r[0-63]: data 0-31, control 32-63
  typedef logic [5:0] opcode_t;      // a command word's bits 0-5
  localparam int CONTROL_BASE = 32;  // r[CONTROL_BASE + n] is control register n

  // Data register numbers.
  localparam int VXY0 = 0;
  localparam int VZ0 = 1;
  localparam int VXY1 = 2;
  localparam int VZ1 = 3;
  localparam int VXY2 = 4;
  localparam int VZ2 = 5;
  localparam int RGBC = 6;
  localparam int OTZ = 7;
  localparam int IR0 = 8;
  localparam int IR1 = 9;
  localparam int IR2 = 10;
  localparam int IR3 = 11;
  localparam int SXY0 = 12;
  localparam int SXY1 = 13;
  localparam int SXY2 = 14;
  localparam int SXYP = 15;
  localparam int SZ0 = 16;
  localparam int SZ1 = 17;
  localparam int SZ2 = 18;
  localparam int SZ3 = 19;
  localparam int RGB0 = 20;
  localparam int RGB1 = 21;
  localparam int RGB2 = 22;
  localparam int RES1 = 23;
  localparam int MAC0 = 24;
  localparam int MAC1 = 25;
  localparam int MAC2 = 26;
  localparam int MAC3 = 27;
  localparam int IRGB = 28;
  localparam int ORGB = 29;
  localparam int LZCS = 30;
  localparam int LZCR = 31;
  // Control register numbers.
  localparam int RT11RT12 = 0;
  localparam int RT13RT21 = 1;
  localparam int RT22RT23 = 2;
  localparam int RT31RT32 = 3;
  localparam int RT33 = 4;
  localparam int TRX = 5;
  localparam int TRY = 6;
  localparam int TRZ = 7;
  localparam int L11L12 = 8;
  localparam int L13L21 = 9;
  localparam int L22L23 = 10;
  localparam int L31L32 = 11;
  localparam int L33 = 12;
  localparam int RBK = 13;
  localparam int GBK = 14;
  localparam int BBK = 15;
  localparam int LR1LR2 = 16;
  localparam int LR3LG1 = 17;
  localparam int LG2LG3 = 18;
  localparam int LB1LB2 = 19;
  localparam int LB3 = 20;
  localparam int RFC = 21;
  localparam int GFC = 22;
  localparam int BFC = 23;
  localparam int OFX = 24;
  localparam int OFY = 25;
  localparam int H = 26;
  localparam int DQA = 27;
  localparam int DQB = 28;
  localparam int ZSF3 = 29;
  localparam int ZSF4 = 30;
  localparam int FLAG = 31;
  // The names, 8 characters each, NUL-padded on the left: register n at [64*n +: 64].
  localparam logic [2047:0] DATA_REGISTER_NAMES = {
    {32'h0, "LZCR"}, {32'h0, "LZCS"}, {32'h0, "ORGB"}, {32'h0, "IRGB"},
    {32'h0, "MAC3"}, {32'h0, "MAC2"}, {32'h0, "MAC1"}, {32'h0, "MAC0"},
    {32'h0, "RES1"}, {32'h0, "RGB2"}, {32'h0, "RGB1"}, {32'h0, "RGB0"},
    {40'h0, "SZ3"}, {40'h0, "SZ2"}, {40'h0, "SZ1"}, {40'h0, "SZ0"},
    {32'h0, "SXYP"}, {32'h0, "SXY2"}, {32'h0, "SXY1"}, {32'h0, "SXY0"},
    {40'h0, "IR3"}, {40'h0, "IR2"}, {40'h0, "IR1"}, {40'h0, "IR0"},
    {40'h0, "OTZ"}, {32'h0, "RGBC"}, {40'h0, "VZ2"}, {32'h0, "VXY2"},
    {40'h0, "VZ1"}, {32'h0, "VXY1"}, {40'h0, "VZ0"}, {32'h0, "VXY0"}
  };
  localparam logic [2047:0] CONTROL_REGISTER_NAMES = {
    {32'h0, "FLAG"}, {32'h0, "ZSF4"}, {32'h0, "ZSF3"}, {40'h0, "DQB"},
    {40'h0, "DQA"}, {56'h0, "H"}, {40'h0, "OFY"}, {40'h0, "OFX"},
    {40'h0, "BFC"}, {40'h0, "GFC"}, {40'h0, "RFC"}, {40'h0, "LB3"},
    {16'h0, "LB1LB2"}, {16'h0, "LG2LG3"}, {16'h0, "LR3LG1"}, {16'h0, "LR1LR2"},
    {40'h0, "BBK"}, {40'h0, "GBK"}, {40'h0, "RBK"}, {40'h0, "L33"},
    {16'h0, "L31L32"}, {16'h0, "L22L23"}, {16'h0, "L13L21"}, {16'h0, "L11L12"},
    {40'h0, "TRZ"}, {40'h0, "TRY"}, {40'h0, "TRX"}, {32'h0, "RT33"},
    "RT31RT32", "RT22RT23", "RT13RT21", "RT11RT12"
  };
  // The moves that are plain loads and stores (bit n: register n): no 16-bit view, no side effect.
  localparam logic [31:0] PLAIN_DATA_READS = 32'hCFF07055;
  localparam logic [31:0] PLAIN_DATA_WRITES = 32'h0FFF7FFF;
  localparam logic [31:0] PLAIN_CTRL_READS = 32'h93EFEFEF;
  localparam logic [31:0] PLAIN_CTRL_WRITES = 32'h7FFFFFFF;

  // FLAG (control register 31): bit positions. Bits 0-11 are always 0.
  localparam int FLAG_IR0_SAT = 12;
  localparam int FLAG_SY2_SAT = 13;
  localparam int FLAG_SX2_SAT = 14;
  localparam int FLAG_MAC0_NEG = 15;
  localparam int FLAG_MAC0_POS = 16;
  localparam int FLAG_DIV_OVERFLOW = 17;
  localparam int FLAG_SZ_OTZ_SAT = 18;
  localparam int FLAG_COLOR_B_SAT = 19;
  localparam int FLAG_COLOR_G_SAT = 20;
  localparam int FLAG_COLOR_R_SAT = 21;
  localparam int FLAG_IR3_SAT = 22;
  localparam int FLAG_IR2_SAT = 23;
  localparam int FLAG_IR1_SAT = 24;
  localparam int FLAG_MAC3_NEG = 25;
  localparam int FLAG_MAC2_NEG = 26;
  localparam int FLAG_MAC1_NEG = 27;
  localparam int FLAG_MAC3_POS = 28;
  localparam int FLAG_MAC2_POS = 29;
  localparam int FLAG_MAC1_POS = 30;
  localparam int FLAG_ERROR = 31;
  localparam logic [31:0] FLAG_ERROR_MASK = 32'h7F87E000;  // the bits whose OR is bit 31 (ERROR)
  localparam logic [31:0] FLAG_WRITE_MASK = 32'h7FFFF000;  // the bits a FLAG write keeps
  // The names, 16 characters each, NUL-padded on the left: bit b at [128*b +: 128] (0 for bits 0-11).
  localparam logic [4095:0] FLAG_BIT_NAMES = {
    {88'h0, "ERROR"}, {64'h0, "MAC1_POS"}, {64'h0, "MAC2_POS"}, {64'h0, "MAC3_POS"},
    {64'h0, "MAC1_NEG"}, {64'h0, "MAC2_NEG"}, {64'h0, "MAC3_NEG"}, {72'h0, "IR1_SAT"},
    {72'h0, "IR2_SAT"}, {72'h0, "IR3_SAT"}, {40'h0, "COLOR_R_SAT"}, {40'h0, "COLOR_G_SAT"},
    {40'h0, "COLOR_B_SAT"}, {48'h0, "SZ_OTZ_SAT"}, {32'h0, "DIV_OVERFLOW"}, {64'h0, "MAC0_POS"},
    {64'h0, "MAC0_NEG"}, {72'h0, "SX2_SAT"}, {72'h0, "SY2_SAT"}, {72'h0, "IR0_SAT"},
    128'h0, 128'h0, 128'h0, 128'h0,
    128'h0, 128'h0, 128'h0, 128'h0,
    128'h0, 128'h0, 128'h0, 128'h0
  };

  // The command word's fields: FIELD = (word & FIELD_MASK) >> FIELD_SHIFT, FIELD_WIDTH bits.
  localparam int OPCODE_SHIFT = 0;
  localparam int OPCODE_WIDTH = 6;
  localparam logic [31:0] OPCODE_MASK = 32'h0000003F;
  localparam int SF_SHIFT = 19;
  localparam int SF_WIDTH = 1;
  localparam logic [31:0] SF_MASK = 32'h00080000;
  localparam int LM_SHIFT = 10;
  localparam int LM_WIDTH = 1;
  localparam logic [31:0] LM_MASK = 32'h00000400;
  localparam int MX_SHIFT = 17;
  localparam int MX_WIDTH = 2;
  localparam logic [31:0] MX_MASK = 32'h00060000;
  localparam int V_SHIFT = 15;
  localparam int V_WIDTH = 2;
  localparam logic [31:0] V_MASK = 32'h00018000;
  localparam int CV_SHIFT = 13;
  localparam int CV_WIDTH = 2;
  localparam logic [31:0] CV_MASK = 32'h00006000;
  // MVMVA's operands, by the value of their field.
  localparam int MX_RT = 0;
  localparam int MX_LLM = 1;
  localparam int MX_LCM = 2;
  localparam int MX_RESERVED = 3;
  localparam int V_V0 = 0;
  localparam int V_V1 = 1;
  localparam int V_V2 = 2;
  localparam int V_IR = 3;
  localparam int CV_TR = 0;
  localparam int CV_BK = 1;
  localparam int CV_FC = 2;
  localparam int CV_NONE = 3;

  // Opcodes; the other 42 only clear FLAG. CYCLES_x: CPU cycles the coprocessor is busy;
  // FIELDS_x: the fields the command reads, as a mask of the word.
  localparam opcode_t OP_RTPS = 6'h01;
  localparam int CYCLES_RTPS = 15;
  localparam logic [31:0] FIELDS_RTPS = 32'h00080400;
  localparam opcode_t OP_NCLIP = 6'h06;
  localparam int CYCLES_NCLIP = 8;
  localparam logic [31:0] FIELDS_NCLIP = 32'h00000000;
  localparam opcode_t OP_OP = 6'h0C;
  localparam int CYCLES_OP = 6;
  localparam logic [31:0] FIELDS_OP = 32'h00080400;
  localparam opcode_t OP_DPCS = 6'h10;
  localparam int CYCLES_DPCS = 8;
  localparam logic [31:0] FIELDS_DPCS = 32'h00080400;
  localparam opcode_t OP_INTPL = 6'h11;
  localparam int CYCLES_INTPL = 8;
  localparam logic [31:0] FIELDS_INTPL = 32'h00080400;
  localparam opcode_t OP_MVMVA = 6'h12;
  localparam int CYCLES_MVMVA = 8;
  localparam logic [31:0] FIELDS_MVMVA = 32'h000FE400;
  localparam opcode_t OP_NCDS = 6'h13;
  localparam int CYCLES_NCDS = 19;
  localparam logic [31:0] FIELDS_NCDS = 32'h00080400;
  localparam opcode_t OP_CDP = 6'h14;
  localparam int CYCLES_CDP = 13;
  localparam logic [31:0] FIELDS_CDP = 32'h00080400;
  localparam opcode_t OP_NCDT = 6'h16;
  localparam int CYCLES_NCDT = 44;
  localparam logic [31:0] FIELDS_NCDT = 32'h00080400;
  localparam opcode_t OP_NCCS = 6'h1B;
  localparam int CYCLES_NCCS = 17;
  localparam logic [31:0] FIELDS_NCCS = 32'h00080400;
  localparam opcode_t OP_CC = 6'h1C;
  localparam int CYCLES_CC = 11;
  localparam logic [31:0] FIELDS_CC = 32'h00080400;
  localparam opcode_t OP_NCS = 6'h1E;
  localparam int CYCLES_NCS = 14;
  localparam logic [31:0] FIELDS_NCS = 32'h00080400;
  localparam opcode_t OP_NCT = 6'h20;
  localparam int CYCLES_NCT = 30;
  localparam logic [31:0] FIELDS_NCT = 32'h00080400;
  localparam opcode_t OP_SQR = 6'h28;
  localparam int CYCLES_SQR = 5;
  localparam logic [31:0] FIELDS_SQR = 32'h00080400;
  localparam opcode_t OP_DCPL = 6'h29;
  localparam int CYCLES_DCPL = 8;
  localparam logic [31:0] FIELDS_DCPL = 32'h00080400;
  localparam opcode_t OP_DPCT = 6'h2A;
  localparam int CYCLES_DPCT = 17;
  localparam logic [31:0] FIELDS_DPCT = 32'h00080400;
  localparam opcode_t OP_AVSZ3 = 6'h2D;
  localparam int CYCLES_AVSZ3 = 5;
  localparam logic [31:0] FIELDS_AVSZ3 = 32'h00000000;
  localparam opcode_t OP_AVSZ4 = 6'h2E;
  localparam int CYCLES_AVSZ4 = 6;
  localparam logic [31:0] FIELDS_AVSZ4 = 32'h00000000;
  localparam opcode_t OP_RTPT = 6'h30;
  localparam int CYCLES_RTPT = 23;
  localparam logic [31:0] FIELDS_RTPT = 32'h00080400;
  localparam opcode_t OP_GPF = 6'h3D;
  localparam int CYCLES_GPF = 5;
  localparam logic [31:0] FIELDS_GPF = 32'h00080400;
  localparam opcode_t OP_GPL = 6'h3E;
  localparam int CYCLES_GPL = 5;
  localparam logic [31:0] FIELDS_GPL = 32'h00080400;
  localparam opcode_t OP_NCCT = 6'h3F;
  localparam int CYCLES_NCCT = 39;
  localparam logic [31:0] FIELDS_NCCT = 32'h00080400;
  // By opcode: the cycles at [8*op +: 8] (0: the opcode only clears FLAG), the mnemonic at
  // [64*op +: 64] (8 characters, NUL-padded on the left; 0 for the opcodes that run no command).
  localparam logic [511:0] COMMAND_CYCLES = {
    8'd39, 8'd5, 8'd5, 8'd0, 8'd0, 8'd0, 8'd0, 8'd0,
    8'd0, 8'd0, 8'd0, 8'd0, 8'd0, 8'd0, 8'd0, 8'd23,
    8'd0, 8'd6, 8'd5, 8'd0, 8'd0, 8'd17, 8'd8, 8'd5,
    8'd0, 8'd0, 8'd0, 8'd0, 8'd0, 8'd0, 8'd0, 8'd30,
    8'd0, 8'd14, 8'd0, 8'd11, 8'd17, 8'd0, 8'd0, 8'd0,
    8'd0, 8'd44, 8'd0, 8'd13, 8'd19, 8'd8, 8'd8, 8'd8,
    8'd0, 8'd0, 8'd0, 8'd6, 8'd0, 8'd0, 8'd0, 8'd0,
    8'd0, 8'd8, 8'd0, 8'd0, 8'd0, 8'd0, 8'd15, 8'd0
  };
  localparam logic [4095:0] COMMAND_NAMES = {
    {32'h0, "NCCT"}, {40'h0, "GPL"}, {40'h0, "GPF"}, 64'h0,
    64'h0, 64'h0, 64'h0, 64'h0,
    64'h0, 64'h0, 64'h0, 64'h0,
    64'h0, 64'h0, 64'h0, {32'h0, "RTPT"},
    64'h0, {24'h0, "AVSZ4"}, {24'h0, "AVSZ3"}, 64'h0,
    64'h0, {32'h0, "DPCT"}, {32'h0, "DCPL"}, {40'h0, "SQR"},
    64'h0, 64'h0, 64'h0, 64'h0,
    64'h0, 64'h0, 64'h0, {40'h0, "NCT"},
    64'h0, {40'h0, "NCS"}, 64'h0, {48'h0, "CC"},
    {32'h0, "NCCS"}, 64'h0, 64'h0, 64'h0,
    64'h0, {32'h0, "NCDT"}, 64'h0, {40'h0, "CDP"},
    {32'h0, "NCDS"}, {24'h0, "MVMVA"}, {24'h0, "INTPL"}, {32'h0, "DPCS"},
    64'h0, 64'h0, 64'h0, {48'h0, "OP"},
    64'h0, 64'h0, 64'h0, 64'h0,
    64'h0, {24'h0, "NCLIP"}, 64'h0, 64'h0,
    64'h0, 64'h0, {32'h0, "RTPS"}, 64'h0
  };

  // The memh vectors (gte-vectors --format memh, gte-suite --to-memh): one MEMH_BITS-bit word
  // a case. Entry i of a 64-value field lies at [FIELD_LSB + 32*(63-i) +: 32]: the values written
  // after a reset, to r[MEMH_WRITE_ORDER[6*i +: 6]] in turn; the command word at
  // [MEMH_COMMAND_LSB +: 32]; the registers read after it, r[i] at entry i.
  localparam int MEMH_BITS = 4128;
  localparam int MEMH_WRITTEN_LSB = 2080;
  localparam int MEMH_COMMAND_LSB = 2048;
  localparam int MEMH_READ_LSB = 0;
  typedef logic [4127:0] memh_word_t;  // one case
  localparam logic [383:0] MEMH_WRITE_ORDER = {
    6'd63, 6'd62, 6'd61, 6'd60, 6'd59, 6'd58, 6'd57, 6'd56, 6'd55, 6'd54, 6'd53, 6'd52, 6'd51, 6'd50, 6'd49, 6'd48,
    6'd47, 6'd46, 6'd45, 6'd44, 6'd43, 6'd42, 6'd41, 6'd40, 6'd39, 6'd38, 6'd37, 6'd36, 6'd35, 6'd34, 6'd33, 6'd32,
    6'd31, 6'd30, 6'd29, 6'd27, 6'd26, 6'd25, 6'd24, 6'd23, 6'd22, 6'd21, 6'd20, 6'd19, 6'd18, 6'd17, 6'd16, 6'd14,
    6'd13, 6'd12, 6'd11, 6'd10, 6'd9, 6'd8, 6'd7, 6'd6, 6'd5, 6'd4, 6'd3, 6'd2, 6'd1, 6'd0, 6'd28, 6'd15
  };
endpackage
/* verilator lint_on UNUSEDPARAM */
