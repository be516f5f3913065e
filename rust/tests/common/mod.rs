// What the integration tests share: a seeded generator of register words and
// records (splitmix64, so every run draws the same cases), and the rule for
// test data kept outside the crate.
#![allow(dead_code)] // each test file uses part of it
#![allow(clippy::cast_possible_truncation, clippy::cast_possible_wrap, clippy::cast_sign_loss)] // words drawn from u64 bits

use std::path::Path;

use psx_gte::{CtrlReg, DataReg, Gte};

// Test data outside the crate, as opened from `path`: without it a test says
// it skipped (None), unless CI is set, where missing data fails the test.
pub fn found_or_skipped<T>(opened: std::io::Result<T>, what: &str, path: &Path) -> Option<T> {
    match opened {
        Ok(data) => Some(data),
        Err(e) if std::env::var_os("CI").is_none() => {
            eprintln!("skipped: no {what} at {} ({e})", path.display());
            None
        }
        Err(e) => panic!("CI needs the {what} at {}: {e}", path.display()),
    }
}

pub struct Rng(u64);

// Words where fixed-point hardware goes wrong: 0, ±1, the 16- and 32-bit limits.
const EDGES: [u32; 12] = [
    0,
    1,
    0xFFFF_FFFF,
    0x7FFF,
    0x8000,
    0xFFFF,
    0xFFFF_8000,
    0x7FFF_FFFF,
    0x8000_0000,
    0x1000,
    0xFFFF_F000,
    0x7FFF_7FFF,
];

impl Rng {
    pub fn new(seed: u64) -> Rng {
        Rng(seed)
    }
    pub fn next(&mut self) -> u64 {
        self.0 = self.0.wrapping_add(0x9E37_79B9_7F4A_7C15);
        let mut z = self.0;
        z = (z ^ (z >> 30)).wrapping_mul(0xBF58_476D_1CE4_E5B9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94D0_49BB_1331_11EB);
        z ^ (z >> 31)
    }
    pub fn below(&mut self, n: u64) -> u64 {
        self.next() % n
    }
    pub fn between(&mut self, lo: i32, hi: i32) -> i32 {
        lo + self.below((hi - lo + 1) as u64) as i32
    }
    // An edge value, a small signed value or any word.
    pub fn word(&mut self) -> u32 {
        match self.below(4) {
            0 => EDGES[self.below(EDGES.len() as u64) as usize],
            1 => self.between(-0x1000, 0x1000) as u32,
            _ => self.next() as u32,
        }
    }
    // Any 64 words.
    pub fn record(&mut self) -> [u32; 64] {
        let mut words = [0; 64];
        for w in &mut words {
            *w = self.word();
        }
        words
    }
}

// Two signed 16-bit halves in one word.
pub fn pack(lo: i32, hi: i32) -> u32 {
    (hi as u32) << 16 | (lo as u32 & 0xFFFF)
}

// A scene whose vertices project onto the screen: identity-like rotation,
// depth in front of the plane, vertices of modest size.
pub fn scene(rng: &mut Rng) -> Gte {
    let mut gte = Gte::new();
    for (reg, value) in [(CtrlReg::RT11RT12, 0x1000), (CtrlReg::RT22RT23, 0x1000), (CtrlReg::RT33, 0x1000)] {
        gte.write_ctrl(reg, value);
    }
    gte.write_ctrl(CtrlReg::TRZ, rng.between(500, 4000) as u32);
    gte.write_ctrl(CtrlReg::OFX, 160 << 16);
    gte.write_ctrl(CtrlReg::OFY, 120 << 16);
    gte.write_ctrl(CtrlReg::H, rng.between(100, 1000) as u32);
    for v in 0..3 {
        gte.write_data(DataReg::ALL[2 * v], pack(rng.between(-800, 800), rng.between(-800, 800)));
        gte.write_data(DataReg::ALL[2 * v + 1], rng.between(-400, 400) as u32);
    }
    gte
}
