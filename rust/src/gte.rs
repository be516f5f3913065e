//! One coprocessor: its register record and its hooks.
use std::fmt;
use std::os::raw::c_int;

use crate::command::Op;
use crate::ffi;
use crate::flag::Flag;
use crate::hooks::{run_with, Hooks, PreciseVertex, Vertex, VertexHooks};
use crate::registers::{CtrlReg, DataReg};

/// One GTE: its 64 registers, and the hooks its RTPS and RTPT call.
///
/// Nothing else is kept: a `Gte` is as cheap to create and copy as its
/// 256-byte record, and any number of them may run on any number of threads
/// (`Gte` is `Send` and `Sync`; a command takes `&mut self`). Two `Gte`s are
/// equal when their 64 registers are, whatever their hooks.
///
/// ```
/// use psx_gte::{Command, CtrlReg, DataReg, Gte, Op};
/// let mut gte = Gte::new();
/// gte.write_ctrl(CtrlReg::RT11RT12, 0x1000); // identity rotation, 1.0 in 4.12
/// gte.write_ctrl(CtrlReg::RT22RT23, 0x1000);
/// gte.write_ctrl(CtrlReg::RT33, 0x1000);
/// gte.write_ctrl(CtrlReg::H, 1000);
/// gte.write_data(DataReg::VXY0, 0x0032_0064); // x 100, y 50
/// gte.write_data(DataReg::VZ0, 1000);
/// gte.command(Command::new(Op::RTPS).sf(true).word());
/// assert_eq!(gte.read_data(DataReg::SXY2), 0x0032_0064); // H / z = 1: the point as it was
/// assert!(gte.flag().is_empty());
/// ```
#[derive(Clone, Default)]
pub struct Gte {
    state: ffi::psx_gte_state,
    hooks: Hooks,
}

impl Gte {
    /// A coprocessor with every register 0 and no hooks.
    #[must_use]
    pub const fn new() -> Gte {
        Gte { state: ffi::psx_gte_state { data: [0; 32], ctrl: [0; 32] }, hooks: Hooks::NONE }
    }

    /// Sets all 64 registers to 0; the hooks stay.
    #[inline]
    pub fn reset(&mut self) {
        // SAFETY: the record is valid for the call.
        unsafe { ffi::psx_gte_reset(&mut self.state) }
    }

    /// A data register as the CPU reads it (MFC2, SWC2): VZ0-VZ2 and IR0-IR3
    /// sign-extended from 16 bits, OTZ and SZ0-SZ3 zero-extended, SXYP reads
    /// SXY2, IRGB and ORGB the 15-bit colour packed from IR1-IR3.
    #[inline]
    #[must_use]
    pub fn read_data(&self, reg: DataReg) -> u32 {
        // SAFETY: the record is valid for the call.
        unsafe { ffi::psx_gte_read_data(&self.state, reg as c_int) }
    }

    /// Writes a data register as the CPU does (MTC2, LWC2): the word is stored
    /// whole, except that SXYP pushes the screen XY FIFO, IRGB also sets
    /// IR1-IR3, LZCS also sets LZCR, and ORGB and LZCR ignore the write.
    #[inline]
    pub fn write_data(&mut self, reg: DataReg, value: u32) {
        // SAFETY: the record is valid for the call.
        unsafe { ffi::psx_gte_write_data(&mut self.state, reg as c_int, value) }
    }

    /// A control register as the CPU reads it (CFC2): RT33, L33, LB3, H, DQA,
    /// ZSF3 and ZSF4 sign-extended from 16 bits, the others the stored word.
    #[inline]
    #[must_use]
    pub fn read_ctrl(&self, reg: CtrlReg) -> u32 {
        // SAFETY: the record is valid for the call.
        unsafe { ffi::psx_gte_read_ctrl(&self.state, reg as c_int) }
    }

    /// Writes a control register (CTC2): the word is stored whole, except
    /// FLAG, which keeps bits 12-30 and recomputes bit 31.
    #[inline]
    pub fn write_ctrl(&mut self, reg: CtrlReg, value: u32) {
        // SAFETY: the record is valid for the call.
        unsafe { ffi::psx_gte_write_ctrl(&mut self.state, reg as c_int, value) }
    }

    /// FLAG: the bits the last command raised.
    #[inline]
    #[must_use]
    pub fn flag(&self) -> Flag {
        Flag::from_bits(self.read_ctrl(CtrlReg::FLAG))
    }

    /// Runs a command word as the CPU issues it (COP2): any 32-bit word, an
    /// unrecognised opcode only clearing FLAG. FLAG holds this command's bits
    /// afterwards. RTPS and RTPT call this Gte's hooks after each vertex.
    ///
    /// Every command goes through `psx_gte_command_with_hooks` with this Gte's
    /// hooks (none when it has none), so the module-wide hooks of
    /// [`ffi`](crate::ffi) are never called, whatever unsafe code set them.
    ///
    /// # Panics
    ///
    /// When a hook panics: the command still runs to its end (calling no
    /// further hook) before the panic goes on from here. When a hook runs a
    /// command on a Gte that shares it (a clone, one that has since set its
    /// other hook included), which would wait for the hook to return: that
    /// command panics, with a message, and the panic comes out of this command.
    #[inline]
    pub fn command(&mut self, word: u32) {
        if self.hooks.is_empty() || !matches!(Op::from_word(word), Some(Op::RTPS | Op::RTPT)) {
            // SAFETY: the record is valid for the call; null hooks: no call.
            unsafe { ffi::psx_gte_command_with_hooks(&mut self.state, word, std::ptr::null()) }
        } else {
            self.hooks.run(&mut self.state, word);
        }
    }

    /// Runs a command word as [`command`](Gte::command) does, with `hooks`
    /// for this command instead of this Gte's own: closures and structures
    /// that borrow the caller's state (a renderer's vertex list), with no
    /// `'static`, `Send`, `Arc` or lock. See [`VertexHooks`], [`OnVertex`]
    /// and [`OnPrecise`](crate::OnPrecise).
    ///
    /// ```
    /// use psx_gte::{Command, CtrlReg, DataReg, Gte, Op, OnVertex};
    ///
    /// let mut points = Vec::new(); // the host's own, borrowed by the hook
    /// let mut gte = Gte::new();
    /// gte.write_ctrl(CtrlReg::H, 100);
    /// gte.write_data(DataReg::VZ0, 200);
    /// gte.command_with(Command::new(Op::RTPS).sf(true).word(), &mut OnVertex(|v| points.push((v.sx2, v.sy2))));
    /// assert_eq!(points, [(0, 0)]);
    /// ```
    ///
    /// [`OnVertex`]: crate::OnVertex
    ///
    /// # Panics
    ///
    /// When a hook panics: the command still runs to its end (calling no
    /// further hook) before the panic goes on from here.
    #[inline]
    pub fn command_with<H: VertexHooks + ?Sized>(&mut self, word: u32, hooks: &mut H) {
        run_with(&mut self.state, word, hooks);
    }

    /// A Gte with this one's registers and no hooks: for rewind and
    /// run-ahead copies, whose commands must not reach the hooks (`clone()`
    /// shares them).
    #[must_use]
    pub fn clone_without_hooks(&self) -> Gte {
        Gte { state: self.state, hooks: Hooks::NONE }
    }

    /// Calls `hook` after each vertex RTPS and RTPT project, on the thread
    /// running the command, with the vertex and the screen point stored;
    /// replaces this Gte's vertex hook.
    ///
    /// The hook runs while the command does: the record holds this vertex's
    /// results, and FLAG reads 0 until the command ends. Clones of this Gte
    /// share the hook (calls from several threads take turns), until one of
    /// them sets or clears its own; a hook that runs a command on a Gte
    /// sharing it panics ([`clone_without_hooks`](Gte::clone_without_hooks)
    /// makes a copy that does not share). For a hook that borrows, see
    /// [`command_with`](Gte::command_with).
    ///
    /// ```
    /// use std::sync::{Arc, Mutex};
    /// use psx_gte::{Command, CtrlReg, DataReg, Gte, Op, Vertex};
    ///
    /// let seen = Arc::new(Mutex::new(Vec::new()));
    /// let mut gte = Gte::new();
    /// let log = Arc::clone(&seen);
    /// gte.set_vertex_hook(move |v| log.lock().unwrap().push(v));
    /// gte.write_ctrl(CtrlReg::H, 100);
    /// gte.write_data(DataReg::VZ0, 200);
    /// gte.command(Command::new(Op::RTPS).sf(true).word());
    /// assert_eq!(*seen.lock().unwrap(), [Vertex { vx: 0, vy: 0, vz: 200, sx2: 0, sy2: 0 }]);
    ///
    /// gte.command(Command::new(Op::RTPT).sf(true).word());
    /// assert_eq!(seen.lock().unwrap().len(), 4); // and once per vertex of RTPT
    /// ```
    pub fn set_vertex_hook<F: FnMut(Vertex) + Send + 'static>(&mut self, hook: F) {
        self.hooks.set_vertex(Some(hook));
    }

    /// Removes this Gte's vertex hook.
    pub fn clear_vertex_hook(&mut self) {
        self.hooks.set_vertex(None::<fn(Vertex)>);
    }

    /// Calls `hook` after each vertex RTPS and RTPT project, after the vertex
    /// hook, with the vertex at full width: the screen sums before their
    /// shift and clamp, the depth before its clamp and the divider's
    /// quotient. Replaces this Gte's precise hook; shared by clones as
    /// [`set_vertex_hook`](Gte::set_vertex_hook) describes.
    ///
    /// ```
    /// use psx_gte::{Command, CtrlReg, DataReg, Gte, Op, PreciseVertex};
    /// use std::sync::mpsc;
    ///
    /// let (tx, rx) = mpsc::channel();
    /// let mut gte = Gte::new();
    /// gte.set_precise_vertex_hook(move |v| tx.send(v).unwrap());
    /// gte.write_ctrl(CtrlReg::RT11RT12, 0x1000);
    /// gte.write_ctrl(CtrlReg::RT22RT23, 0x1000);
    /// gte.write_ctrl(CtrlReg::RT33, 0x1000);
    /// gte.write_ctrl(CtrlReg::H, 300);
    /// gte.write_data(DataReg::VXY0, 0x0000_0001); // x 1, y 0
    /// gte.write_data(DataReg::VZ0, 900);
    /// gte.command(Command::new(Op::RTPS).sf(true).word());
    ///
    /// let v: PreciseVertex = rx.recv().unwrap();
    /// assert_eq!((v.vertex, v.z, v.sz3), (0, 900, 900));
    /// assert_eq!(v.quotient, 0x5555); // 300 / 900 with 16 fraction bits
    /// assert_eq!((v.screen_x, v.sx2), (0x5555, 0)); // a third of a pixel, which SX2 drops
    /// ```
    pub fn set_precise_vertex_hook<F: FnMut(PreciseVertex) + Send + 'static>(&mut self, hook: F) {
        self.hooks.set_precise(Some(hook));
    }

    /// Removes this Gte's precise vertex hook.
    pub fn clear_precise_vertex_hook(&mut self) {
        self.hooks.set_precise(None::<fn(PreciseVertex)>);
    }

    /// A save state: the 64 stored words, data registers 0-31 then control
    /// registers 0-31, the record itself rather than 64 reads through the
    /// registers' views, so that [`from_words`](Gte::from_words) gives a Gte
    /// whose every later read and command is this one's.
    ///
    /// The hooks are not in it (they are the host's code, set again on the
    /// restored Gte), nor is the time a command keeps the coprocessor busy:
    /// the model keeps no time, so a host that stalls the CPU for
    /// [`command_cycles`](crate::command_cycles) saves its own count of them
    /// beside these words.
    ///
    /// ```
    /// use psx_gte::{Command, CtrlReg, DataReg, Gte, Op};
    /// let mut gte = Gte::new();
    /// gte.write_ctrl(CtrlReg::H, 1000);
    /// gte.write_data(DataReg::SZ3, 0xB02E_497C); // reads 0x497C; the word is kept whole
    /// gte.write_data(DataReg::IRGB, 0x7FFF); // sets IR1-IR3
    ///
    /// let saved: [u32; 64] = gte.to_words();
    /// let mut restored = Gte::from_words(saved);
    /// assert_eq!(restored, gte); // the same 64 stored words
    ///
    /// let rtps = Command::new(Op::RTPS).sf(true).word();
    /// gte.command(rtps);
    /// restored.command(rtps);
    /// assert_eq!(restored.to_words(), gte.to_words());
    /// assert_eq!(restored.read_data(DataReg::SXY2), gte.read_data(DataReg::SXY2));
    /// ```
    #[must_use]
    #[allow(clippy::cast_sign_loss)] // a word is a bit pattern: i32 in the C record, u32 here
    pub fn to_words(&self) -> [u32; 64] {
        let mut words = [0u32; 64];
        let registers = self.state.data.iter().chain(&self.state.ctrl);
        for (word, &register) in words.iter_mut().zip(registers) {
            *word = register as u32;
        }
        words
    }

    /// A Gte restored from [`to_words`](Gte::to_words), with no hooks: the
    /// words stored verbatim, so no register's write side effect runs (an
    /// SXYP word pushes no FIFO, an IRGB word sets no IR). To restore into a
    /// Gte that keeps its hooks, use [`load_state`](Gte::load_state).
    #[must_use]
    pub fn from_words(words: [u32; 64]) -> Gte {
        let mut gte = Gte::new();
        gte.load_state(&words);
        gte
    }

    /// The 64 stored words, as [`to_words`](Gte::to_words) gives them (its
    /// name since 2.0).
    ///
    /// ```
    /// use psx_gte::{DataReg, Gte};
    /// let mut gte = Gte::new();
    /// gte.write_data(DataReg::VZ0, 0xFFFF_8000);
    /// let saved = gte.save_state();
    /// gte.reset();
    /// gte.load_state(&saved);
    /// assert_eq!(gte.save_state(), saved);
    /// assert_eq!(Gte::from_state(&saved).read_data(DataReg::VZ0), 0xFFFF_8000);
    /// ```
    #[must_use]
    pub fn save_state(&self) -> [u32; 64] {
        self.to_words()
    }

    /// Stores 64 words as [`to_words`](Gte::to_words) gives them, verbatim
    /// (no register's write side effect); the hooks stay.
    #[allow(clippy::cast_possible_wrap)] // a word is a bit pattern: u32 here, i32 in the C record
    pub fn load_state(&mut self, words: &[u32; 64]) {
        let registers = self.state.data.iter_mut().chain(&mut self.state.ctrl);
        for (register, &word) in registers.zip(words) {
            *register = word as i32;
        }
    }

    /// A Gte holding a saved record, with no hooks: [`from_words`](Gte::from_words).
    #[must_use]
    pub fn from_state(words: &[u32; 64]) -> Gte {
        Gte::from_words(*words)
    }

    /// The 64 stored words by register name, for `{:?}`: what the record
    /// holds, where `Gte`'s own `Debug` shows what the CPU reads (SZ3 written
    /// with 0xB02E497C reads 0x0000497C; its stored word keeps the upper half).
    ///
    /// ```
    /// use psx_gte::{DataReg, Gte};
    /// let mut gte = Gte::new();
    /// gte.write_data(DataReg::SZ3, 0xB02E_497C);
    /// assert!(format!("{gte:?}").contains("SZ3: 0x0000497c"));
    /// assert!(format!("{:?}", gte.stored_words()).contains("SZ3: 0xb02e497c"));
    /// ```
    #[must_use]
    #[allow(clippy::cast_sign_loss)] // the word's bits
    pub fn stored_words(&self) -> impl fmt::Debug + '_ {
        let data = DataReg::ALL.iter().map(|r| (r.name(), self.state.data[r.index()] as u32));
        let ctrl = CtrlReg::ALL.iter().map(|r| (r.name(), self.state.ctrl[r.index()] as u32));
        Named("Stored", Registers(data), Registers(ctrl))
    }

    /// The record, for the C interface in [`ffi`](crate::ffi).
    #[inline]
    #[must_use]
    pub fn as_ptr(&self) -> *const ffi::psx_gte_state {
        &self.state
    }

    /// The record, for the C interface in [`ffi`](crate::ffi): recompilers
    /// that call [`ffi::psx_gte_command_entry`]'s functions directly. Those
    /// calls read the module-wide hooks, not this Gte's.
    #[inline]
    pub fn as_mut_ptr(&mut self) -> *mut ffi::psx_gte_state {
        &mut self.state
    }
}

// What hosts rely on: a Gte moves to and is shared between threads, copies, defaults, compares.
const _: fn() = || {
    fn check<T: Send + Sync + Clone + Default + Eq + 'static>() {}
    check::<Gte>();
};

/// By registers: the 64 stored words, not the hooks (two Gtes whose reads
/// agree may differ in a word's unread upper half).
impl PartialEq for Gte {
    fn eq(&self, other: &Gte) -> bool {
        self.state == other.state
    }
}

impl Eq for Gte {}

/// The registers by name, in hexadecimal, as the CPU reads them
/// ([`read_data`](Gte::read_data), [`read_ctrl`](Gte::read_ctrl)), and which
/// hooks are set. [`stored_words`](Gte::stored_words) shows the words stored.
#[allow(clippy::missing_fields_in_debug)] // the record is shown through the registers' reads
impl fmt::Debug for Gte {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let data = DataReg::ALL.iter().map(|&r| (r.name(), self.read_data(r)));
        let ctrl = CtrlReg::ALL.iter().map(|&r| (r.name(), self.read_ctrl(r)));
        f.debug_struct("Gte")
            .field("data", &Registers(data))
            .field("ctrl", &Registers(ctrl))
            .field("vertex_hook", &self.hooks.has_vertex())
            .field("precise_vertex_hook", &self.hooks.has_precise())
            .finish()
    }
}

// Registers as a map, `SXY2: 0x00010002`.
struct Registers<I>(I);

impl<I: Iterator<Item = (&'static str, u32)> + Clone> fmt::Debug for Registers<I> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let mut map = f.debug_map();
        for (name, word) in self.0.clone() {
            map.key(&format_args!("{name}")).value(&format_args!("{word:#010x}"));
        }
        map.finish()
    }
}

// A struct of a name and its data and control registers.
struct Named<D, C>(&'static str, D, C);

impl<D: fmt::Debug, C: fmt::Debug> fmt::Debug for Named<D, C> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct(self.0).field("data", &self.1).field("ctrl", &self.2).finish()
    }
}
