// The native benchmark's workload (bench/workload.h over
// support/game_records.cpp and support/edge_random.h) in Rust: the same
// generator, game-like records, command words and polygon of a 3-D frame, so
// that the crate and gte_bench time the same work.
use psx_gte::{describe_command, Command, CtrlReg, DataReg, Matrix, Op, Translation, Vector};

pub const POOL: usize = 16; // records cycled through, as gte_bench's rows do
pub const MESH: usize = 512; // polygons
pub const MESH_STRIDE: usize = 13;

// splitmix64, as EdgeRandom has it.
pub struct EdgeRandom(u64);

impl EdgeRandom {
    pub fn new(seed: u64) -> EdgeRandom {
        EdgeRandom(seed)
    }
    fn next(&mut self) -> u64 {
        self.0 = self.0.wrapping_add(0x9E37_79B9_7F4A_7C15);
        let mut z = self.0;
        z = (z ^ (z >> 30)).wrapping_mul(0xBF58_476D_1CE4_E5B9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94D0_49BB_1331_11EB);
        z ^ (z >> 31)
    }
    fn below(&mut self, n: u32) -> u32 {
        (self.next() % u64::from(n)) as u32
    }
    fn between(&mut self, lo: i32, hi: i32) -> i32 {
        lo.wrapping_add(self.below((hi - lo + 1) as u32) as i32)
    }
    // Two halves drawn from lo..=hi, the high one first.
    fn halves(&mut self, lo: i32, hi: i32) -> u32 {
        let high = self.between(lo, hi);
        pack(self.between(lo, hi), high)
    }
}

fn pack(lo: i32, hi: i32) -> u32 {
    (hi as u32) << 16 | (lo as u32 & 0xFFFF)
}

/// What the timed loops drive: the crate, or the C calls themselves.
pub trait Gte: Clone {
    fn new() -> Self;
    fn command(&mut self, word: u32);
    fn cycles(word: u32) -> u32;
    fn read_data(&self, reg: DataReg) -> u32;
    fn write_data(&mut self, reg: DataReg, value: u32);
    fn read_ctrl(&self, reg: CtrlReg) -> u32;
    fn write_ctrl(&mut self, reg: CtrlReg, value: u32);
}

// A record as a game leaves it (game_record): a rotation about Y, the
// even-lit scene's ranges, a 320x240 screen, the FIFOs as earlier commands leave them.
pub fn game_record<G: Gte>(rng: &mut EdgeRandom) -> G {
    let mut s = G::new();
    let a = f64::from(rng.between(0, 4095)) * 2.0 * std::f64::consts::PI / 4096.0;
    let c = (4096.0 * a.cos()).round() as i32;
    let n = (4096.0 * a.sin()).round() as i32;
    s.write_ctrl(CtrlReg::RT11RT12, pack(c, 0));
    s.write_ctrl(CtrlReg::RT13RT21, pack(n, 0));
    s.write_ctrl(CtrlReg::RT22RT23, pack(4096, 0));
    s.write_ctrl(CtrlReg::RT31RT32, pack(-n, 0));
    s.write_ctrl(CtrlReg::RT33, c as u32);
    s.write_ctrl(CtrlReg::TRX, rng.between(-500, 500) as u32);
    s.write_ctrl(CtrlReg::TRY, rng.between(-500, 500) as u32);
    // draw_scene with the even lighting: depth 800..4000, light 2896,
    // background 400, light colour 4096, vertex 600, accumulator 4096.
    s.write_ctrl(CtrlReg::TRZ, rng.between(800, 4000) as u32);
    for r in CtrlReg::L11L12.index()..=CtrlReg::L33.index() {
        s.write_ctrl(CtrlReg::ALL[r], rng.halves(-2896, 2896));
    }
    for r in CtrlReg::RBK.index()..=CtrlReg::BBK.index() {
        s.write_ctrl(CtrlReg::ALL[r], rng.between(0, 400) as u32);
    }
    for r in CtrlReg::LR1LR2.index()..=CtrlReg::LB3.index() {
        s.write_ctrl(CtrlReg::ALL[r], rng.halves(0, 4096));
    }
    for r in CtrlReg::RFC.index()..=CtrlReg::BFC.index() {
        s.write_ctrl(CtrlReg::ALL[r], rng.between(0, 255) as u32 * 16);
    }
    for v in 0..3 {
        s.write_data(DataReg::ALL[2 * v], rng.halves(-600, 600));
        s.write_data(DataReg::ALL[2 * v + 1], rng.between(-600, 600) as u32);
    }
    s.write_data(DataReg::RGBC, 0x3000_0000 | rng.below(0x100_0000));
    s.write_data(DataReg::IR0, rng.between(0, 4096) as u32);
    for r in DataReg::IR1.index()..=DataReg::IR3.index() {
        s.write_data(DataReg::ALL[r], rng.between(-4096, 4096) as u32);
    }
    s.write_ctrl(CtrlReg::OFX, 160 << 16);
    s.write_ctrl(CtrlReg::OFY, 120 << 16);
    s.write_ctrl(CtrlReg::H, 300);
    s.write_ctrl(CtrlReg::DQA, -100i32 as u32);
    s.write_ctrl(CtrlReg::DQB, 0x140_0000);
    s.write_ctrl(CtrlReg::ZSF3, 0x155);
    s.write_ctrl(CtrlReg::ZSF4, 0x100);
    for r in DataReg::SXY0.index()..=DataReg::SXY2.index() {
        let y = rng.between(-200, 200);
        s.write_data(DataReg::ALL[r], pack(rng.between(-300, 300), y));
    }
    for r in DataReg::SZ0.index()..=DataReg::SZ3.index() {
        s.write_data(DataReg::ALL[r], rng.between(100, 8000) as u32);
    }
    for r in DataReg::RGB0.index()..=DataReg::RGB2.index() {
        s.write_data(DataReg::ALL[r], rng.below(0x100_0000));
    }
    for r in DataReg::MAC1.index()..=DataReg::MAC3.index() {
        s.write_data(DataReg::ALL[r], rng.between(-4096, 4096) as u32);
    }
    s
}

// A row's records: game-like, seeded by the row's command word.
pub fn pool<G: Gte>(word: u32) -> Vec<G> {
    let mut rng = EdgeRandom::new(u64::from(word));
    (0..POOL).map(|_| game_record(&mut rng)).collect()
}

// Whether a command reads its own results (IR1-IR3, MAC1-MAC3), which the
// native loop puts back before each run; the rows timed here do not.
pub fn reads_own_results(word: u32) -> bool {
    let info = describe_command(word);
    let mac_ir = [DataReg::IR1, DataReg::IR2, DataReg::IR3, DataReg::MAC1, DataReg::MAC2, DataReg::MAC3];
    mac_ir.iter().any(|&r| info.data_reads.contains(r) && info.data_writes.contains(r))
}

pub fn mesh(seed: u64) -> Vec<u32> {
    let mut rng = EdgeRandom::new(seed);
    let mut m = Vec::with_capacity(MESH * MESH_STRIDE);
    for _ in 0..MESH {
        for _ in 0..3 {
            m.push(rng.halves(-400, 400));
            m.push(rng.between(-400, 400) as u32);
        }
        for _ in 0..3 {
            m.push(rng.halves(-4096, 4096));
            m.push(rng.between(-4096, 4096) as u32);
        }
        m.push(0x3000_0000 | rng.below(0x100_0000));
    }
    m
}

// The frame's command words, as a game's code holds them (some with ignored bits set).
const FRAME_RTPT: u32 = Command::new(Op::RTPT).sf(true).word();
const FRAME_NCLIP: u32 = Command::new(Op::NCLIP).word() | 0x140_0000;
const FRAME_AVSZ3: u32 = Command::new(Op::AVSZ3).word() | 0x158_0000;
const FRAME_NCCT: u32 = Command::new(Op::NCCT).sf(true).lm(true).word() | 0x100_0000;
const FRAME_NCDT: u32 = Command::new(Op::NCDT).sf(true).lm(true).word() | 0x0F0_0000;
const FRAME_MVMVA: u32 = Command::mvmva(Matrix::LLM, Vector::V0, Translation::NONE).sf(true).word() | 0x40_0000;
const FRAME_RTPS: u32 = Command::new(Op::RTPS).sf(true).word() | 0x10_0000;

#[derive(Default)]
pub struct Cost {
    pub commands: u64,
    pub cycles: u64,
}

// One polygon of a 3-D frame, as polygon() in bench/workload.h issues it:
// RTPT, NCLIP, and for a front face AVSZ3, three normals and NCCT or NCDT;
// every eighth polygon also an MVMVA and an RTPS.
#[inline(always)]
pub fn polygon<G: Gte>(s: &mut G, mesh: &[u32], index: u32, out: &mut [u32; 9], cost: &mut Cost) {
    let mut run = |s: &mut G, word: u32| {
        s.command(word);
        cost.cycles += u64::from(G::cycles(word));
        cost.commands += 1;
    };
    for (r, &word) in mesh[..6].iter().enumerate() {
        s.write_data(DataReg::ALL[r], word);
    }
    run(s, FRAME_RTPT);
    run(s, FRAME_NCLIP);
    if s.read_data(DataReg::MAC0) as i32 > 0 || index & 1 != 0 {
        run(s, FRAME_AVSZ3);
        out[0] = s.read_data(DataReg::OTZ);
        for (r, &word) in mesh[6..12].iter().enumerate() {
            s.write_data(DataReg::ALL[r], word);
        }
        s.write_data(DataReg::RGBC, mesh[12]);
        run(s, if index & 2 != 0 { FRAME_NCCT } else { FRAME_NCDT });
        for r in 0..3 {
            out[1 + r] = s.read_data(DataReg::ALL[DataReg::RGB0.index() + r]);
        }
    }
    for r in 0..3 {
        out[4 + r] = s.read_data(DataReg::ALL[DataReg::SXY0.index() + r]);
    }
    if index & 7 == 0 {
        s.write_data(DataReg::VXY0, mesh[0]);
        s.write_data(DataReg::VZ0, mesh[1]);
        run(s, FRAME_MVMVA);
        run(s, FRAME_RTPS);
        out[7] = s.read_data(DataReg::SXY2);
        out[8] = s.read_ctrl(CtrlReg::FLAG);
    }
}
