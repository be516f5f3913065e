//! Register numbers as two enums, so that a control register cannot be passed
//! where a data register is meant, and sets of registers.
use std::ffi::CStr;
use std::fmt;
use std::marker::PhantomData;
use std::os::raw::{c_char, c_int};

use crate::ffi;

/// A data or control register: what [`RegSet`] holds and the number
/// conversions share. Implemented by [`DataReg`] and [`CtrlReg`] only.
pub trait Register: Copy + Eq + fmt::Debug + sealed::Sealed {
    /// The 32 registers of the kind in number order.
    const ALL: [Self; 32];
    /// The register's number, 0-31.
    fn index(self) -> usize;
    /// The mnemonic, as the module names it (`"SXY2"`, `"FLAG"`).
    fn name(self) -> &'static str;
}

mod sealed {
    pub trait Sealed {}
}

/// A register number outside 0-31, refused by `DataReg::try_from` and `CtrlReg::try_from`.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct RegisterOutOfRange(pub usize);

impl fmt::Display for RegisterOutOfRange {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "register number {} is outside 0-31", self.0)
    }
}

impl std::error::Error for RegisterOutOfRange {}

// A name the module returns: a static ASCII string.
pub(crate) fn module_str(name: *const c_char) -> Option<&'static str> {
    if name.is_null() {
        return None;
    }
    // SAFETY: the module returns null or a pointer to a static, terminated string.
    let name = unsafe { CStr::from_ptr(name) };
    Some(name.to_str().expect("the module's names are ASCII"))
}

macro_rules! register_enum {
    ($(#[$doc:meta])* $name:ident, $c_name:path, $( $(#[$vdoc:meta])* $reg:ident ),* $(,)?) => {
        $(#[$doc])*
        #[repr(u8)]
        #[derive(Clone, Copy, Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
        pub enum $name {
            $( $(#[$vdoc])* $reg, )*
        }

        impl $name {
            /// The 32 registers in number order.
            pub const ALL: [$name; 32] = [$($name::$reg),*];

            /// The register a 5-bit register field names; higher bits are
            /// ignored, as the hardware ignores them (32 is 0, `u32::MAX` is 31).
            #[must_use]
            pub const fn from_field(field: u32) -> $name {
                Self::ALL[(field & 31) as usize]
            }

            /// The register's number, 0-31.
            #[must_use]
            pub const fn index(self) -> usize {
                self as usize
            }

            /// The mnemonic, as the module names it.
            #[must_use]
            pub fn name(self) -> &'static str {
                // SAFETY: takes any number and returns a static string.
                module_str(unsafe { $c_name(self as c_int) }).expect("every register has a name")
            }
        }

        impl sealed::Sealed for $name {}

        impl Register for $name {
            const ALL: [$name; 32] = $name::ALL;
            fn index(self) -> usize {
                $name::index(self)
            }
            fn name(self) -> &'static str {
                $name::name(self)
            }
        }

        impl TryFrom<usize> for $name {
            type Error = RegisterOutOfRange;
            /// The register numbered 0-31; any other number is an error.
            fn try_from(n: usize) -> Result<$name, RegisterOutOfRange> {
                $name::ALL.get(n).copied().ok_or(RegisterOutOfRange(n))
            }
        }

        impl TryFrom<u32> for $name {
            type Error = RegisterOutOfRange;
            /// The register numbered 0-31; any other number is an error.
            fn try_from(n: u32) -> Result<$name, RegisterOutOfRange> {
                usize::try_from(n).map_or(Err(RegisterOutOfRange(usize::MAX)), $name::try_from)
            }
        }

        impl TryFrom<u8> for $name {
            type Error = RegisterOutOfRange;
            /// The register numbered 0-31; any other number is an error.
            fn try_from(n: u8) -> Result<$name, RegisterOutOfRange> {
                $name::try_from(usize::from(n))
            }
        }

        impl From<$name> for usize {
            fn from(r: $name) -> usize {
                r.index()
            }
        }

        impl From<$name> for u32 {
            fn from(r: $name) -> u32 {
                r as u32
            }
        }

        impl fmt::Display for $name {
            fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
                f.write_str(self.name())
            }
        }
    };
}

register_enum! {
    /// A data register (MTC2/MFC2, LWC2/SWC2), by its mnemonic; the
    /// discriminant is its number.
    ///
    /// ```
    /// use psx_gte::DataReg;
    /// assert_eq!(DataReg::SXY2.index(), 14);
    /// assert_eq!(DataReg::from_field(14), DataReg::SXY2);
    /// assert!(DataReg::try_from(32_u32).is_err());
    /// assert_eq!((u32::from(DataReg::SXY2), DataReg::try_from(14_u8)), (14, Ok(DataReg::SXY2)));
    /// assert_eq!(DataReg::SXY2.to_string(), "SXY2");
    /// ```
    DataReg, ffi::psx_gte_data_register_name,
    /// Vertex 0: X in bits 0-15, Y in bits 16-31 (signed).
    VXY0,
    /// Vertex 0: Z (signed 16-bit; reads sign-extended).
    VZ0,
    /// Vertex 1: X and Y.
    VXY1,
    /// Vertex 1: Z.
    VZ1,
    /// Vertex 2: X and Y.
    VXY2,
    /// Vertex 2: Z.
    VZ2,
    /// Colour (R, G, B) and code byte, which the colour commands pass on.
    RGBC,
    /// Average depth from AVSZ3/AVSZ4 (unsigned 16-bit).
    OTZ,
    /// Interpolation factor (signed 16-bit).
    IR0,
    /// Vector result 1 (signed 16-bit).
    IR1,
    /// Vector result 2 (signed 16-bit).
    IR2,
    /// Vector result 3 (signed 16-bit).
    IR3,
    /// Screen XY FIFO, oldest entry.
    SXY0,
    /// Screen XY FIFO, middle entry.
    SXY1,
    /// Screen XY FIFO, newest entry.
    SXY2,
    /// Reads SXY2; a write pushes the screen XY FIFO.
    SXYP,
    /// Depth FIFO, oldest entry (unsigned 16-bit).
    SZ0,
    /// Depth FIFO.
    SZ1,
    /// Depth FIFO.
    SZ2,
    /// Depth FIFO, newest entry.
    SZ3,
    /// Colour FIFO, oldest entry.
    RGB0,
    /// Colour FIFO.
    RGB1,
    /// Colour FIFO, newest entry.
    RGB2,
    /// Unused by the commands; keeps what is written.
    RES1,
    /// 32-bit accumulator of NCLIP, AVSZ3/AVSZ4 and the depth cue.
    MAC0,
    /// 32-bit accumulator 1.
    MAC1,
    /// 32-bit accumulator 2.
    MAC2,
    /// 32-bit accumulator 3.
    MAC3,
    /// IR1-IR3 as a 15-bit colour; a write sets IR1-IR3 from its 5-bit fields.
    IRGB,
    /// IR1-IR3 packed as a 15-bit colour; writes are ignored.
    ORGB,
    /// A word whose leading equal bits LZCR counts.
    LZCS,
    /// The count of LZCS's leading bits equal to its bit 31 (1-32); writes are ignored.
    LZCR,
}

register_enum! {
    /// A control register (CTC2/CFC2), by its mnemonic; the discriminant is
    /// its number.
    ///
    /// ```
    /// use psx_gte::CtrlReg;
    /// assert_eq!(CtrlReg::FLAG.index(), 31);
    /// assert_eq!(CtrlReg::from_field(26), CtrlReg::H);
    /// assert_eq!(CtrlReg::H.name(), "H");
    /// ```
    CtrlReg, ffi::psx_gte_control_register_name,
    /// Rotation matrix: RT11 (bits 0-15) and RT12 (bits 16-31), 4.12 fixed point.
    RT11RT12,
    /// Rotation matrix: RT13 and RT21.
    RT13RT21,
    /// Rotation matrix: RT22 and RT23.
    RT22RT23,
    /// Rotation matrix: RT31 and RT32.
    RT31RT32,
    /// Rotation matrix: RT33 (reads sign-extended).
    RT33,
    /// Translation X (32-bit).
    TRX,
    /// Translation Y.
    TRY,
    /// Translation Z.
    TRZ,
    /// Light matrix: L11 and L12.
    L11L12,
    /// Light matrix: L13 and L21.
    L13L21,
    /// Light matrix: L22 and L23.
    L22L23,
    /// Light matrix: L31 and L32.
    L31L32,
    /// Light matrix: L33 (reads sign-extended).
    L33,
    /// Background colour, red (32-bit).
    RBK,
    /// Background colour, green.
    GBK,
    /// Background colour, blue.
    BBK,
    /// Light colour matrix: LR1 and LR2.
    LR1LR2,
    /// Light colour matrix: LR3 and LG1.
    LR3LG1,
    /// Light colour matrix: LG2 and LG3.
    LG2LG3,
    /// Light colour matrix: LB1 and LB2.
    LB1LB2,
    /// Light colour matrix: LB3 (reads sign-extended).
    LB3,
    /// Far colour, red (32-bit).
    RFC,
    /// Far colour, green.
    GFC,
    /// Far colour, blue.
    BFC,
    /// Screen offset X, 16.16 fixed point.
    OFX,
    /// Screen offset Y, 16.16 fixed point.
    OFY,
    /// Projection plane distance (unsigned to the commands; reads sign-extended, as on the hardware).
    H,
    /// Depth cue coefficient (signed 16-bit).
    DQA,
    /// Depth cue offset (32-bit).
    DQB,
    /// AVSZ3's scale factor (signed 16-bit).
    ZSF3,
    /// AVSZ4's scale factor (signed 16-bit).
    ZSF4,
    /// The last command's error and saturation bits: see [`Flag`](crate::Flag).
    FLAG,
}

/// A set of data or control registers, bit r for register r, as
/// [`CommandInfo`](crate::CommandInfo) gives what a command reads and writes.
///
/// ```
/// use psx_gte::{describe_command, Command, DataReg, Op};
/// let rtps = describe_command(Command::new(Op::RTPS).sf(true).word());
/// assert!(rtps.data_reads.contains(DataReg::VZ0));
/// assert!(!rtps.data_reads.contains(DataReg::VXY1));
/// assert!(rtps.data_writes.iter().any(|r| r == DataReg::SXY2));
/// ```
#[derive(Clone, Copy, PartialEq, Eq, Hash)]
pub struct RegSet<R> {
    bits: u32,
    kind: PhantomData<R>,
}

impl<R: Register> RegSet<R> {
    /// The set whose bit r stands for register r.
    #[must_use]
    pub const fn from_bits(bits: u32) -> RegSet<R> {
        RegSet { bits, kind: PhantomData }
    }
    /// Bit r for register r.
    #[must_use]
    pub const fn bits(self) -> u32 {
        self.bits
    }
    /// Whether the set holds `reg`.
    #[must_use]
    pub fn contains(self, reg: R) -> bool {
        self.bits >> reg.index() & 1 != 0
    }
    /// Whether the set is empty.
    #[must_use]
    pub const fn is_empty(self) -> bool {
        self.bits == 0
    }
    /// How many registers the set holds.
    #[must_use]
    pub const fn len(self) -> usize {
        self.bits.count_ones() as usize
    }
    /// The registers in number order.
    pub fn iter(self) -> impl Iterator<Item = R> {
        R::ALL.into_iter().filter(move |&r| self.contains(r))
    }
}

impl<R: Register> fmt::Debug for RegSet<R> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_set().entries(self.iter()).finish()
    }
}
