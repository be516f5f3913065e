//! Command words: the opcodes, a typed builder, and what the module tells of
//! each word (cycles, fields, registers read and written, disassembly).
use std::fmt;
use std::os::raw::c_char;
use std::str::FromStr;

use crate::ffi;
use crate::registers::{module_str, CtrlReg, DataReg, RegSet};

macro_rules! opcodes {
    ($($name:ident = $opcode:literal, $cycles:literal;)*) => {
        /// The 22 commands the hardware recognises, by mnemonic; the
        /// discriminant is the opcode (bits 0-5 of the word). The other 42
        /// opcodes only clear FLAG.
        #[repr(u8)]
        #[derive(Clone, Copy, Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
        pub enum Op {
            $(#[doc = concat!("Opcode ", stringify!($opcode), ".")] $name = $opcode,)*
        }

        impl Op {
            /// The 22 commands in opcode order.
            pub const ALL: [Op; 22] = [$(Op::$name),*];

            /// The command of a word (its bits 0-5), `None` for an
            /// unrecognised opcode.
            #[inline]
            #[must_use]
            pub const fn from_word(word: u32) -> Option<Op> {
                match word & OPCODE_MASK {
                    $($opcode => Some(Op::$name),)*
                    _ => None,
                }
            }

            /// CPU cycles (33.8688 MHz) the coprocessor is busy with the
            /// command, whatever its fields: what [`command_cycles`] gives
            /// for its words, in a constant.
            ///
            /// ```
            /// use psx_gte::Op;
            /// const FRAME: u32 = Op::RTPT.cycles() + Op::NCLIP.cycles() + Op::AVSZ3.cycles();
            /// assert_eq!(FRAME, 36);
            /// ```
            #[must_use]
            pub const fn cycles(self) -> u32 {
                match self {
                    $(Op::$name => $cycles,)*
                }
            }
        }

        /// The command of a mnemonic, as [`Op::mnemonic`] and `Display` give it.
        impl FromStr for Op {
            type Err = ParseOpError;
            fn from_str(mnemonic: &str) -> Result<Op, ParseOpError> {
                match mnemonic {
                    $(stringify!($name) => Ok(Op::$name),)*
                    _ => Err(ParseOpError(mnemonic.to_string())),
                }
            }
        }
    };
}

// Opcode, and CPU cycles (the module's tables; a test checks them against it).
opcodes! {
    RTPS = 0x01, 15; NCLIP = 0x06, 8; OP = 0x0C, 6; DPCS = 0x10, 8; INTPL = 0x11, 8; MVMVA = 0x12, 8;
    NCDS = 0x13, 19; CDP = 0x14, 13; NCDT = 0x16, 44; NCCS = 0x1B, 17; CC = 0x1C, 11; NCS = 0x1E, 14;
    NCT = 0x20, 30; SQR = 0x28, 5; DCPL = 0x29, 8; DPCT = 0x2A, 17; AVSZ3 = 0x2D, 5; AVSZ4 = 0x2E, 6;
    RTPT = 0x30, 23; GPF = 0x3D, 5; GPL = 0x3E, 5; NCCT = 0x3F, 39;
}

/// A string that is no command's mnemonic, refused by `Op::from_str`.
///
/// ```
/// use psx_gte::Op;
/// assert_eq!("NCDT".parse::<Op>(), Ok(Op::NCDT));
/// assert_eq!("ncdt".parse::<Op>().unwrap_err().to_string(), "\"ncdt\" is no GTE command (RTPS ... NCCT, in capitals)");
/// ```
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct ParseOpError(pub String);

impl fmt::Display for ParseOpError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{:?} is no GTE command (RTPS ... NCCT, in capitals)", self.0)
    }
}

impl std::error::Error for ParseOpError {}

/// Bits 0-5 of a command word: the opcode.
pub const OPCODE_MASK: u32 = 0x3F;

impl Op {
    /// The opcode, bits 0-5 of the word.
    #[must_use]
    pub const fn opcode(self) -> u32 {
        self as u32
    }
    /// The mnemonic, as the module names it (`"RTPS"`).
    ///
    /// # Panics
    ///
    /// Never: the module names every command.
    #[must_use]
    pub fn mnemonic(self) -> &'static str {
        describe_command(self.opcode()).mnemonic.expect("a recognised opcode has a mnemonic")
    }
}

impl fmt::Display for Op {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(self.mnemonic())
    }
}

/// A field of the command word besides the opcode; the commands read some of
/// them ([`CommandInfo::fields`]) and ignore the rest.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub enum Field {
    /// Bit 19: shift results right by 12.
    SF,
    /// Bit 10: clamp IR results at 0 instead of -0x8000.
    LM,
    /// Bits 17-18: MVMVA's matrix.
    MX,
    /// Bits 15-16: MVMVA's vector.
    V,
    /// Bits 13-14: MVMVA's translation.
    CV,
}

impl Field {
    /// The five fields, in the order a disassembly shows them.
    pub const ALL: [Field; 5] = [Field::SF, Field::LM, Field::MX, Field::V, Field::CV];

    /// The field's lowest bit.
    #[must_use]
    pub const fn shift(self) -> u32 {
        match self {
            Field::SF => 19,
            Field::LM => 10,
            Field::MX => 17,
            Field::V => 15,
            Field::CV => 13,
        }
    }
    /// The field's bits in the word.
    #[must_use]
    pub const fn mask(self) -> u32 {
        let width = match self {
            Field::SF | Field::LM => 1,
            Field::MX | Field::V | Field::CV => 2,
        };
        ((1 << width) - 1) << self.shift()
    }
    /// The field's value in `word`.
    #[must_use]
    pub const fn of(self, word: u32) -> u32 {
        (word & self.mask()) >> self.shift()
    }
}

/// The fields a command word reads, as [`CommandInfo::fields`] gives them.
#[derive(Clone, Copy, PartialEq, Eq, Hash, Default)]
pub struct Fields(u32);

impl Fields {
    /// The set of the fields whose bits `mask` covers.
    #[must_use]
    pub const fn from_mask(mask: u32) -> Fields {
        Fields(mask)
    }
    /// The fields' bits in a command word.
    #[must_use]
    pub const fn mask(self) -> u32 {
        self.0
    }
    /// Whether the set holds `field`.
    #[must_use]
    pub const fn contains(self, field: Field) -> bool {
        self.0 & field.mask() != 0
    }
    /// The fields in the order a disassembly shows them.
    pub fn iter(self) -> impl Iterator<Item = Field> {
        Field::ALL.into_iter().filter(move |&f| self.contains(f))
    }
}

impl fmt::Debug for Fields {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_set().entries(self.iter()).finish()
    }
}

macro_rules! operand {
    ($(#[$doc:meta])* $name:ident, $field:ident, $( $(#[$vdoc:meta])* $value:ident ),*) => {
        $(#[$doc])*
        #[repr(u8)]
        #[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
        pub enum $name {
            $( $(#[$vdoc])* $value, )*
        }

        impl $name {
            /// The four values, by the value of their field.
            pub const ALL: [$name; 4] = [$($name::$value),*];

            /// The operand a word's field names.
            #[must_use]
            pub const fn from_word(word: u32) -> $name {
                $name::ALL[Field::$field.of(word) as usize]
            }
            /// The name a disassembly gives it, as the module has it.
            #[must_use]
            pub fn name(self) -> &'static str {
                let word = Op::MVMVA.opcode() | (self as u32) << Field::$field.shift();
                describe_name(word, Field::$field).expect("MVMVA names its operands")
            }
        }

        impl fmt::Display for $name {
            fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
                f.write_str(self.name())
            }
        }
    };
}

operand! {
    /// MVMVA's matrix (field mx).
    Matrix, MX,
    /// The rotation matrix RT.
    RT,
    /// The light matrix.
    LLM,
    /// The light colour matrix.
    LCM,
    /// No stored matrix: the hardware multiplies by a mix of RGBC's red, IR0, RT13 and RT22.
    RESERVED
}

operand! {
    /// MVMVA's vector (field v).
    Vector, V,
    /// Vertex 0 (VXY0, VZ0).
    V0,
    /// Vertex 1.
    V1,
    /// Vertex 2.
    V2,
    /// IR1-IR3.
    IR
}

operand! {
    /// MVMVA's translation (field cv).
    Translation, CV,
    /// TRX, TRY, TRZ.
    TR,
    /// The background colour RBK, GBK, BBK.
    BK,
    /// The far colour RFC, GFC, BFC (the hardware adds it in a way of its own).
    FC,
    /// None: zero.
    NONE
}

// An MVMVA operand's name from the module's description of `word`.
fn describe_name(word: u32, field: Field) -> Option<&'static str> {
    let info = raw_info(word).1;
    module_str(match field {
        Field::MX => info.mx,
        Field::V => info.v,
        Field::CV => info.cv,
        Field::SF | Field::LM => std::ptr::null(),
    })
}

/// A command word from its opcode and fields: what the CPU's COP2
/// instruction carries.
///
/// ```
/// use psx_gte::{Command, Matrix, Op, Translation, Vector};
/// assert_eq!(Command::new(Op::RTPS).sf(true).word(), 0x0008_0001);
/// let mvmva = Command::mvmva(Matrix::LLM, Vector::IR, Translation::NONE).sf(true);
/// assert_eq!(mvmva.to_string(), "MVMVA sf=1 lm=0 mx=LLM v=IR cv=NONE");
/// assert_eq!(Command::decode(mvmva.word()), Some(mvmva));
/// ```
///
/// A builder method returns the changed command; a call whose result is
/// dropped warns (here denied):
///
/// ```compile_fail
/// #![deny(unused_must_use)]
/// let rtps = psx_gte::Command::new(psx_gte::Op::RTPS);
/// rtps.sf(true); // rtps itself is unchanged
/// ```
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[must_use = "a Command is a value: its builder methods return the changed command"]
pub struct Command {
    op: Op,
    sf: bool,
    lm: bool,
    mx: Matrix,
    v: Vector,
    cv: Translation,
}

impl Command {
    /// The command with sf and lm clear (MVMVA: RT times V0 plus TR).
    pub const fn new(op: Op) -> Command {
        Command { op, sf: false, lm: false, mx: Matrix::RT, v: Vector::V0, cv: Translation::TR }
    }
    /// MVMVA with its matrix, vector and translation.
    pub const fn mvmva(mx: Matrix, v: Vector, cv: Translation) -> Command {
        Command { op: Op::MVMVA, sf: false, lm: false, mx, v, cv }
    }
    /// sf: shift results right by 12 (fixed point 4.12 in, integers out).
    pub const fn sf(self, sf: bool) -> Command {
        Command { sf, ..self }
    }
    /// lm: clamp IR results at 0 instead of -0x8000.
    pub const fn lm(self, lm: bool) -> Command {
        Command { lm, ..self }
    }
    /// The command.
    #[must_use]
    pub const fn op(self) -> Op {
        self.op
    }
    /// The CPU cycles of the command, as [`Op::cycles`] gives them.
    #[must_use]
    pub const fn cycles(self) -> u32 {
        self.op.cycles()
    }
    /// The command word.
    #[must_use]
    pub const fn word(self) -> u32 {
        let mut word = self.op as u32 | (self.sf as u32) << Field::SF.shift() | (self.lm as u32) << Field::LM.shift();
        if let Op::MVMVA = self.op {
            word |= (self.mx as u32) << Field::MX.shift()
                | (self.v as u32) << Field::V.shift()
                | (self.cv as u32) << Field::CV.shift();
        }
        word
    }
    /// The command a word runs, with its sf and lm and MVMVA's operands;
    /// `None` for an unrecognised opcode. The word's other bits, which every
    /// command ignores, are dropped.
    #[must_use]
    pub const fn decode(word: u32) -> Option<Command> {
        let op = match Op::from_word(word) {
            Some(op) => op,
            None => return None,
        };
        let command = Command::new(op).sf(Field::SF.of(word) != 0).lm(Field::LM.of(word) != 0);
        Some(match op {
            Op::MVMVA => Command {
                mx: Matrix::from_word(word),
                v: Vector::from_word(word),
                cv: Translation::from_word(word),
                ..command
            },
            _ => command,
        })
    }
}

impl From<Command> for u32 {
    fn from(c: Command) -> u32 {
        c.word()
    }
}

/// The disassembly, as [`disassemble`] gives it.
impl fmt::Display for Command {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(&disassemble(self.word()))
    }
}

/// What one command word does, as [`describe_command`] tells it. A register
/// outside the read sets never changes any result or hook call of the
/// command; one outside the write sets never changes.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
#[non_exhaustive]
pub struct CommandInfo {
    /// The command; `None` for an unrecognised opcode (which only clears FLAG).
    pub op: Option<Op>,
    /// `"RTPS"` ... `"NCCT"`; `None` for an unrecognised opcode.
    pub mnemonic: Option<&'static str>,
    /// Bits 0-5 of the word.
    pub opcode: u32,
    /// CPU cycles, as [`command_cycles`] gives them.
    pub cycles: u32,
    /// The fields it reads.
    pub fields: Fields,
    /// Data registers it reads.
    pub data_reads: RegSet<DataReg>,
    /// Data registers it may write.
    pub data_writes: RegSet<DataReg>,
    /// Control registers it reads (never FLAG: it is cleared first).
    pub ctrl_reads: RegSet<CtrlReg>,
    /// Control registers it may write: FLAG, for every word.
    pub ctrl_writes: RegSet<CtrlReg>,
    /// MVMVA's matrix; `None` for the other words.
    pub mx: Option<Matrix>,
    /// MVMVA's vector; `None` for the other words.
    pub v: Option<Vector>,
    /// MVMVA's translation; `None` for the other words.
    pub cv: Option<Translation>,
}

fn raw_info(word: u32) -> (bool, ffi::psx_gte_command_info) {
    let mut info = ffi::psx_gte_command_info {
        mnemonic: std::ptr::null(),
        opcode: 0,
        cycles: 0,
        fields: 0,
        data_reads: 0,
        data_writes: 0,
        ctrl_reads: 0,
        ctrl_writes: 0,
        mx: std::ptr::null(),
        v: std::ptr::null(),
        cv: std::ptr::null(),
    };
    // SAFETY: `info` is a valid record for the call to fill; every word is valid input.
    let recognised = unsafe { ffi::psx_gte_describe_command(word, &mut info) } != 0;
    (recognised, info)
}

/// What a command word does: its command, cycles, the fields it reads and
/// the registers it reads and may write, for exactly this word (MVMVA's sets
/// follow its operands).
///
/// ```
/// use psx_gte::{describe_command, Command, CtrlReg, DataReg, Field, Matrix, Op, Translation, Vector};
/// let info = describe_command(Command::mvmva(Matrix::LLM, Vector::IR, Translation::NONE).sf(true).word());
/// assert_eq!((info.op, info.cycles), (Some(Op::MVMVA), 8));
/// assert!(info.fields.contains(Field::MX));
/// assert_eq!(info.data_reads.iter().collect::<Vec<_>>(), [DataReg::IR1, DataReg::IR2, DataReg::IR3]);
/// assert!(info.ctrl_reads.contains(CtrlReg::L33) && !info.ctrl_reads.contains(CtrlReg::TRX));
/// assert_eq!(info.mx, Some(Matrix::LLM));
///
/// let unrecognised = describe_command(0x3C);
/// assert_eq!((unrecognised.op, unrecognised.cycles), (None, 0));
/// assert_eq!(unrecognised.ctrl_writes.iter().collect::<Vec<_>>(), [CtrlReg::FLAG]);
/// ```
#[must_use]
pub fn describe_command(word: u32) -> CommandInfo {
    let (recognised, info) = raw_info(word);
    let mvmva = !info.mx.is_null();
    CommandInfo {
        op: if recognised { Op::from_word(word) } else { None },
        mnemonic: module_str(info.mnemonic),
        opcode: info.opcode,
        cycles: info.cycles,
        fields: Fields(info.fields),
        data_reads: RegSet::from_bits(info.data_reads),
        data_writes: RegSet::from_bits(info.data_writes),
        ctrl_reads: RegSet::from_bits(info.ctrl_reads),
        ctrl_writes: RegSet::from_bits(info.ctrl_writes),
        mx: if mvmva { Some(Matrix::from_word(word)) } else { None },
        v: if mvmva { Some(Vector::from_word(word)) } else { None },
        cv: if mvmva { Some(Translation::from_word(word)) } else { None },
    }
}

/// CPU cycles (33.8688 MHz) the coprocessor is busy with a command word:
/// RTPS 15, RTPT 23, NCDT 44, ...; 0 for an unrecognised opcode.
///
/// The model keeps no time: [`Gte::command`](crate::Gte::command) has its
/// results at once, and the host charges these cycles and decides what waits
/// for them. The repository's `examples/host.c` stalls every coprocessor
/// access (moves included) until they have passed, a conservative choice;
/// docs/embedding.md, "Timing", which the crate carries, says more.
///
/// ```
/// use psx_gte::{command_cycles, Command, Op};
/// assert_eq!(command_cycles(Command::new(Op::RTPT).word()), 23);
/// assert_eq!(command_cycles(0x3C), 0);
/// ```
#[inline]
#[must_use]
pub fn command_cycles(word: u32) -> u32 {
    // SAFETY: every word is valid input.
    unsafe { ffi::psx_gte_command_cycles(word) }
}

/// A readable form of a command word: the mnemonic and every field the
/// command reads.
///
/// # Panics
///
/// Never: the module's disassembly is ASCII.
///
/// ```
/// assert_eq!(psx_gte::disassemble(0x0008_0001), "RTPS sf=1 lm=0");
/// assert_eq!(psx_gte::disassemble(0x06), "NCLIP");
/// assert_eq!(psx_gte::disassemble(0x3C), "UNRECOGNISED op=0x3c");
/// ```
#[must_use]
pub fn disassemble(word: u32) -> String {
    let mut buf = vec![0u8; 64];
    loop {
        // SAFETY: writes at most buf.len() bytes, terminated, into buf.
        let len = unsafe { ffi::psx_gte_disassemble(word, buf.as_mut_ptr().cast::<c_char>(), buf.len()) };
        if len < buf.len() {
            buf.truncate(len);
            return String::from_utf8(buf).expect("the module's disassembly is ASCII");
        }
        buf.resize(len + 1, 0);
    }
}
