//! A bit-exact model of the PSX geometry coprocessor (GTE, coprocessor 2) for
//! emulators: the project's C++ module, compiled in by the build script, with
//! a safe API over it. Every result, FLAG included, comes from the same
//! sources as the native library; it replays 1,150 register captures of a
//! real console without a differing bit.
//!
//! ```
//! use psx_gte::{command_cycles, Command, CtrlReg, DataReg, Gte, Op};
//!
//! let mut gte = Gte::new(); // every register 0
//! gte.write_ctrl(CtrlReg::RT11RT12, 0x1000); // rotation: identity (1.0 in 4.12 fixed point)
//! gte.write_ctrl(CtrlReg::RT22RT23, 0x1000);
//! gte.write_ctrl(CtrlReg::RT33, 0x1000);
//! gte.write_ctrl(CtrlReg::H, 1000); // distance to the projection plane
//! gte.write_ctrl(CtrlReg::OFX, 160 << 16); // screen centre, 16.16 fixed point
//! gte.write_ctrl(CtrlReg::OFY, 120 << 16);
//! gte.write_data(DataReg::VXY0, 0x0032_0064); // vertex 0: x 100, y 50
//! gte.write_data(DataReg::VZ0, 1000); //                z 1000
//!
//! let rtps = Command::new(Op::RTPS).sf(true);
//! gte.command(rtps.word()); // COP2 0x0008_0001
//!
//! let sxy2 = gte.read_data(DataReg::SXY2);
//! assert_eq!((sxy2 & 0xFFFF, sxy2 >> 16), (260, 170));
//! assert_eq!(gte.read_data(DataReg::SZ3), 1000);
//! assert!(gte.flag().is_empty());
//! assert_eq!((rtps.to_string().as_str(), command_cycles(rtps.word())), ("RTPS sf=1 lm=0", 15));
//! ```
//!
//! - [`Gte`] owns one coprocessor's 64 registers: register moves as the CPU
//!   makes them (MTC2/MFC2, CTC2/CFC2) with [`DataReg`] and [`CtrlReg`],
//!   commands (COP2), save states as `[u32; 64]` ([`Gte::to_words`],
//!   [`Gte::from_words`]), and vertex hooks: closures
//!   of its own, or [`VertexHooks`] that borrow for one command
//!   ([`Gte::command_with`]).
//! - [`Command`] builds command words from an [`Op`] and its fields;
//!   [`describe_command`], [`command_cycles`] and [`disassemble`] tell what any
//!   word does; [`Flag`] names FLAG's bits.
//! - [`unr_divide`] is the hardware's reciprocal division.
//! - Timing is the host's: a command keeps the coprocessor busy for
//!   [`command_cycles`] CPU cycles, and what a host charges and when it stalls
//!   is in docs/embedding.md, "Timing" (carried by the crate).
//! - [`ffi`] declares the C interface itself, for what the safe API leaves
//!   out (recompilers' direct entries).
//!
//! Register numbers and command words are taken as the hardware takes them:
//! every `u32` is a valid command word or register value, and nothing a
//! caller passes can panic or fail, except a hook's own panic and a hook's
//! command on a Gte that shares the hook ([`Gte::command`] says why).
#![warn(missing_docs, unsafe_op_in_unsafe_fn)]

mod command;
pub mod ffi;
mod flag;
mod gte;
mod hooks;
mod registers;

pub use command::{
    command_cycles, describe_command, disassemble, Command, CommandInfo, Field, Fields, Matrix, Op, ParseOpError,
    Translation, Vector, OPCODE_MASK,
};
pub use flag::Flag;
pub use gte::Gte;
pub use hooks::{OnPrecise, OnVertex, PreciseVertex, Vertex, VertexHooks};
pub use registers::{CtrlReg, DataReg, RegSet, Register, RegisterOutOfRange};

/// The hardware's reciprocal division, as the perspective transformation uses
/// it: about `n * 0x10000 / d`, unsigned, 16 fraction bits, within 3 units of
/// the rounded quotient, saturated at 0x1FFFF (so `n >= 2 * d`, `d == 0`
/// included, gives 0x1FFFF). Sets no FLAG bit.
///
/// ```
/// assert_eq!(psx_gte::unr_divide(1000, 1000), 0x10000);
/// assert_eq!(psx_gte::unr_divide(1, 0), 0x1FFFF);
/// ```
#[inline]
#[must_use]
pub fn unr_divide(n: u32, d: u32) -> u32 {
    // SAFETY: takes any operands.
    unsafe { ffi::psx_gte_unr_divide(n, d) }
}

/// The C module's version, `"MAJOR.MINOR.PATCH"`: the crate's own.
///
/// # Panics
///
/// Never: the module has a version.
///
/// ```
/// assert_eq!(psx_gte::version(), env!("CARGO_PKG_VERSION"));
/// ```
#[must_use]
pub fn version() -> &'static str {
    // SAFETY: returns a static string.
    registers::module_str(unsafe { ffi::psx_gte_version() }).expect("the module has a version")
}

// The README's examples run as doctests too.
#[doc = include_str!("../README.md")]
#[cfg(doctest)]
pub struct ReadmeDoctests;
