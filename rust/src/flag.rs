//! FLAG (control register 31): the bits a command raises.
use std::fmt;
use std::ops::{BitAnd, BitAndAssign, BitOr, BitOrAssign, Not};

use crate::ffi;
use crate::registers::module_str;

/// Bits of FLAG, as [`Gte::flag`](crate::Gte::flag) reads them after a command.
///
/// Each named constant is one bit; [`Flag::ERROR_MASK`] and
/// [`Flag::WRITE_MASK`] are sets of them. Bits 0-11 are always 0.
///
/// ```
/// use psx_gte::{Command, CtrlReg, DataReg, Flag, Gte, Op};
/// let mut gte = Gte::new();
/// gte.write_data(DataReg::IR1, 0x7FFF);
/// gte.write_ctrl(CtrlReg::RT11RT12, 0x7FFF); // RT11 near 8.0: IR1 * RT11 overflows 16 bits
/// gte.command(Command::mvmva(psx_gte::Matrix::RT, psx_gte::Vector::IR, psx_gte::Translation::NONE).sf(true).word());
/// let flag = gte.flag();
/// assert!(flag.contains(Flag::IR1_SAT | Flag::ERROR));
/// assert_eq!(format!("{flag:?}"), "Flag(ERROR | IR1_SAT)");
/// ```
#[derive(Clone, Copy, PartialEq, Eq, Hash, Default)]
pub struct Flag(u32);

impl Flag {
    /// Bit 31, the summary: set when any bit of [`Flag::ERROR_MASK`] is.
    pub const ERROR: Flag = Flag(0x8000_0000);
    /// MAC1's sum above 2^43 - 1.
    pub const MAC1_POS: Flag = Flag(0x4000_0000);
    /// MAC2's sum above 2^43 - 1.
    pub const MAC2_POS: Flag = Flag(0x2000_0000);
    /// MAC3's sum above 2^43 - 1.
    pub const MAC3_POS: Flag = Flag(0x1000_0000);
    /// MAC1's sum below -2^43.
    pub const MAC1_NEG: Flag = Flag(0x0800_0000);
    /// MAC2's sum below -2^43.
    pub const MAC2_NEG: Flag = Flag(0x0400_0000);
    /// MAC3's sum below -2^43.
    pub const MAC3_NEG: Flag = Flag(0x0200_0000);
    /// IR1 clamped.
    pub const IR1_SAT: Flag = Flag(0x0100_0000);
    /// IR2 clamped.
    pub const IR2_SAT: Flag = Flag(0x0080_0000);
    /// IR3 clamped.
    pub const IR3_SAT: Flag = Flag(0x0040_0000);
    /// The pushed colour's red clamped to 0..255.
    pub const COLOR_R_SAT: Flag = Flag(0x0020_0000);
    /// The pushed colour's green clamped to 0..255.
    pub const COLOR_G_SAT: Flag = Flag(0x0010_0000);
    /// The pushed colour's blue clamped to 0..255.
    pub const COLOR_B_SAT: Flag = Flag(0x0008_0000);
    /// SZ3 or OTZ clamped.
    pub const SZ_OTZ_SAT: Flag = Flag(0x0004_0000);
    /// The perspective quotient clamped (the divider overflowed).
    pub const DIV_OVERFLOW: Flag = Flag(0x0002_0000);
    /// MAC0's result above 2^31 - 1.
    pub const MAC0_POS: Flag = Flag(0x0001_0000);
    /// MAC0's result below -2^31.
    pub const MAC0_NEG: Flag = Flag(0x0000_8000);
    /// SX2 clamped to -0x400..0x3FF.
    pub const SX2_SAT: Flag = Flag(0x0000_4000);
    /// SY2 clamped to -0x400..0x3FF.
    pub const SY2_SAT: Flag = Flag(0x0000_2000);
    /// IR0 clamped to 0..0x1000.
    pub const IR0_SAT: Flag = Flag(0x0000_1000);
    /// The bits that set [`Flag::ERROR`]: 30-23 and 18-13.
    pub const ERROR_MASK: Flag = Flag(0x7F87_E000);
    /// The bits a write of FLAG keeps as written (bit 31 is recomputed).
    pub const WRITE_MASK: Flag = Flag(0x7FFF_F000);

    /// No bit set.
    #[must_use]
    pub const fn empty() -> Flag {
        Flag(0)
    }
    /// The flag of these bits, all of them kept.
    #[must_use]
    pub const fn from_bits(bits: u32) -> Flag {
        Flag(bits)
    }
    /// The register's word.
    #[must_use]
    pub const fn bits(self) -> u32 {
        self.0
    }
    /// Whether no bit is set.
    #[must_use]
    pub const fn is_empty(self) -> bool {
        self.0 == 0
    }
    /// Whether every bit of `other` is set here.
    #[must_use]
    pub const fn contains(self, other: Flag) -> bool {
        self.0 & other.0 == other.0
    }
    /// Whether any bit of `other` is set here.
    #[must_use]
    pub const fn intersects(self, other: Flag) -> bool {
        self.0 & other.0 != 0
    }
    /// The name of bit `bit` (12-31) as the constants have it: `"ERROR"` for
    /// 31 ... `"IR0_SAT"` for 12; `None` for bits 0-11, which are always 0,
    /// and above 31.
    #[must_use]
    pub fn bit_name(bit: u32) -> Option<&'static str> {
        // SAFETY: takes any number; returns null or a static string.
        module_str(unsafe { ffi::psx_gte_flag_bit_name(bit) })
    }
    /// The set bits one at a time, highest first, each with its name (`None`
    /// for a bit 0-11, which a command never sets).
    pub fn iter(self) -> impl Iterator<Item = (Flag, Option<&'static str>)> {
        (0..32u32).rev().filter(move |b| self.0 >> b & 1 != 0).map(|b| (Flag(1 << b), Flag::bit_name(b)))
    }
}

/// The names of the bits set, highest first: `ERROR | IR1_SAT`; `0` when
/// none is, and a bit without a name (0-11) in hexadecimal.
///
/// ```
/// use psx_gte::Flag;
/// assert_eq!(Flag::from_bits(0x8002_0000).to_string(), "ERROR | DIV_OVERFLOW");
/// assert_eq!(Flag::empty().to_string(), "0");
/// ```
impl fmt::Display for Flag {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        if self.is_empty() {
            return f.write_str("0");
        }
        for (i, (bit, name)) in self.iter().enumerate() {
            if i > 0 {
                f.write_str(" | ")?;
            }
            match name {
                Some(name) => f.write_str(name)?,
                None => write!(f, "{:#x}", bit.0)?,
            }
        }
        Ok(())
    }
}

/// `Flag(` and the bits as `Display` names them, `)`.
impl fmt::Debug for Flag {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "Flag({self})")
    }
}

impl fmt::Binary for Flag {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Binary::fmt(&self.0, f)
    }
}

impl fmt::LowerHex for Flag {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::LowerHex::fmt(&self.0, f)
    }
}

impl BitOr for Flag {
    type Output = Flag;
    fn bitor(self, rhs: Flag) -> Flag {
        Flag(self.0 | rhs.0)
    }
}

impl BitOrAssign for Flag {
    fn bitor_assign(&mut self, rhs: Flag) {
        self.0 |= rhs.0;
    }
}

impl BitAnd for Flag {
    type Output = Flag;
    fn bitand(self, rhs: Flag) -> Flag {
        Flag(self.0 & rhs.0)
    }
}

impl BitAndAssign for Flag {
    fn bitand_assign(&mut self, rhs: Flag) {
        self.0 &= rhs.0;
    }
}

impl Not for Flag {
    type Output = Flag;
    fn not(self) -> Flag {
        Flag(!self.0)
    }
}

impl From<Flag> for u32 {
    fn from(flag: Flag) -> u32 {
        flag.0
    }
}
