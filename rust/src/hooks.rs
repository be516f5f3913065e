//! Vertex hooks: closures that RTPS and RTPT call after each vertex, a Gte's
//! own or borrowed for one command, passed to the module with each command
//! (`psx_gte_command_with_hooks`), so that no module-wide hook is ever set or read.
use std::any::Any;
use std::cell::RefCell;
use std::os::raw::c_void;
use std::panic::{catch_unwind, resume_unwind, AssertUnwindSafe};
use std::sync::{Arc, Mutex, MutexGuard, PoisonError};

use crate::ffi;

/// A vertex as RTPS or RTPT read and projected it, for
/// [`Gte::set_vertex_hook`](crate::Gte::set_vertex_hook).
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub struct Vertex {
    /// The vertex as read.
    pub vx: i16,
    /// The vertex as read.
    pub vy: i16,
    /// The vertex as read.
    pub vz: i16,
    /// The screen point just stored in SXY2, -0x400..=0x3FF.
    pub sx2: i16,
    /// The screen point just stored in SXY2, -0x400..=0x3FF.
    pub sy2: i16,
}

/// A vertex as RTPS or RTPT computed it, with more precision than SXY2
/// keeps, for hosts that render above the console's resolution
/// ([`Gte::set_precise_vertex_hook`](crate::Gte::set_precise_vertex_hook)).
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub struct PreciseVertex {
    /// The vertex's number within the command: 0-2 (RTPS: 0).
    pub vertex: usize,
    /// The vertex as read.
    pub vx: i16,
    /// The vertex as read.
    pub vy: i16,
    /// The vertex as read.
    pub vz: i16,
    /// IR1 * quotient + OFX, 16 fraction bits, before the shift and clamp into SX2.
    pub screen_x: i64,
    /// IR2 * quotient + OFY, likewise.
    pub screen_y: i64,
    /// The depth before its clamp into SZ3.
    pub z: i64,
    /// H / SZ3 from the divider, 16 fraction bits, 0..=0x1FFFF.
    pub quotient: u32,
    /// The stored screen point: `screen_x >> 16` clamped to -0x400..=0x3FF.
    pub sx2: i16,
    /// The stored screen point: `screen_y >> 16` clamped to -0x400..=0x3FF.
    pub sy2: i16,
    /// The stored depth.
    pub sz3: u16,
}

/// Hooks for one command, borrowed for it: what
/// [`Gte::command_with`](crate::Gte::command_with) calls after each vertex
/// RTPS and RTPT project. Both methods do nothing unless implemented;
/// [`OnVertex`] and [`OnPrecise`] make one of a closure, and a pair `(a, b)`
/// calls both of its hooks in turn.
///
/// ```
/// use psx_gte::{Command, CtrlReg, DataReg, Gte, Op, PreciseVertex, Vertex, VertexHooks};
///
/// // An emulator's renderer, borrowed by the hook for one command.
/// struct Renderer { points: Vec<(i16, i16)>, fine: Vec<i64> }
/// impl VertexHooks for Renderer {
///     fn vertex(&mut self, v: Vertex) { self.points.push((v.sx2, v.sy2)); }
///     fn precise_vertex(&mut self, v: PreciseVertex) { self.fine.push(v.screen_x); }
/// }
///
/// let mut renderer = Renderer { points: Vec::new(), fine: Vec::new() };
/// let mut gte = Gte::new();
/// gte.write_ctrl(CtrlReg::H, 100);
/// gte.write_data(DataReg::VZ0, 200);
/// gte.command_with(Command::new(Op::RTPS).sf(true).word(), &mut renderer);
/// assert_eq!((renderer.points.len(), renderer.fine.len()), (1, 1));
/// ```
pub trait VertexHooks {
    /// After each vertex, with the vertex as read and the screen point stored.
    fn vertex(&mut self, vertex: Vertex) {
        let _ = vertex;
    }
    /// After [`vertex`](VertexHooks::vertex), with the vertex at full width.
    fn precise_vertex(&mut self, vertex: PreciseVertex) {
        let _ = vertex;
    }
    /// Whether to call [`vertex`](VertexHooks::vertex) at all (`false` spares
    /// the call); `true` unless implemented.
    fn calls_vertex(&self) -> bool {
        true
    }
    /// Whether to call [`precise_vertex`](VertexHooks::precise_vertex) at
    /// all; `true` unless implemented.
    fn calls_precise_vertex(&self) -> bool {
        true
    }
}

/// A closure as the vertex hook of one command, for
/// [`Gte::command_with`](crate::Gte::command_with); it may borrow anything
/// that outlives the call.
///
/// ```
/// use psx_gte::{Command, Gte, Op, OnVertex};
/// let mut count = 0;
/// let mut gte = Gte::new();
/// gte.command_with(Command::new(Op::RTPT).word(), &mut OnVertex(|_| count += 1));
/// assert_eq!(count, 3);
/// ```
pub struct OnVertex<F: FnMut(Vertex)>(pub F);

/// A closure as the precise vertex hook of one command, for
/// [`Gte::command_with`](crate::Gte::command_with).
///
/// ```
/// use psx_gte::{Command, Gte, Op, OnPrecise, OnVertex};
/// let (mut plain, mut depths) = (0, Vec::new());
/// let mut gte = Gte::new();
/// let mut both = (OnVertex(|_| plain += 1), OnPrecise(|v| depths.push(v.z)));
/// gte.command_with(Command::new(Op::RTPT).word(), &mut both);
/// assert_eq!((plain, depths), (3, vec![0, 0, 0]));
/// ```
pub struct OnPrecise<F: FnMut(PreciseVertex)>(pub F);

impl<F: FnMut(Vertex)> VertexHooks for OnVertex<F> {
    #[inline]
    fn vertex(&mut self, vertex: Vertex) {
        (self.0)(vertex);
    }
    fn calls_precise_vertex(&self) -> bool {
        false
    }
}

impl<F: FnMut(PreciseVertex)> VertexHooks for OnPrecise<F> {
    #[inline]
    fn precise_vertex(&mut self, vertex: PreciseVertex) {
        (self.0)(vertex);
    }
    fn calls_vertex(&self) -> bool {
        false
    }
}

/// Both hooks of the pair, the first one's first.
impl<A: VertexHooks, B: VertexHooks> VertexHooks for (A, B) {
    fn vertex(&mut self, vertex: Vertex) {
        if self.0.calls_vertex() {
            self.0.vertex(vertex);
        }
        if self.1.calls_vertex() {
            self.1.vertex(vertex);
        }
    }
    fn precise_vertex(&mut self, vertex: PreciseVertex) {
        if self.0.calls_precise_vertex() {
            self.0.precise_vertex(vertex);
        }
        if self.1.calls_precise_vertex() {
            self.1.precise_vertex(vertex);
        }
    }
    fn calls_vertex(&self) -> bool {
        self.0.calls_vertex() || self.1.calls_vertex()
    }
    fn calls_precise_vertex(&self) -> bool {
        self.0.calls_precise_vertex() || self.1.calls_precise_vertex()
    }
}

/// Runs `word` on `state` with `hooks`; a hook's panic comes out here, once
/// the command has finished.
pub(crate) fn run_with<H: VertexHooks + ?Sized>(state: &mut ffi::psx_gte_state, word: u32, hooks: &mut H) {
    let mut call = Call { hooks, panic: None };
    let c_hooks = ffi::psx_gte_hooks {
        vertex: if call.hooks.calls_vertex() { Some(vertex_trampoline::<H>) } else { None },
        precise: if call.hooks.calls_precise_vertex() { Some(precise_trampoline::<H>) } else { None },
        user: std::ptr::addr_of_mut!(call).cast::<c_void>(),
    };
    // SAFETY: `state` and `c_hooks` are valid for the call; `user` points to
    // `call`, which outlives it and which only the trampolines use meanwhile.
    unsafe { ffi::psx_gte_command_with_hooks(state, word, &c_hooks) };
    if let Some(panic) = call.panic.take() {
        resume_unwind(panic);
    }
}

type VertexFn = dyn FnMut(Vertex) + Send;
type PreciseFn = dyn FnMut(PreciseVertex) + Send;

/// The hooks of one Gte: none, or a set of one or both. Clones share the
/// closures, each behind its lock. One pointer, so that a Gte without hooks
/// finds out with one test.
#[derive(Clone, Default)]
pub(crate) struct Hooks(Option<Arc<HookSet>>);

#[derive(Clone, Default)]
struct HookSet {
    vertex: Option<Arc<Mutex<VertexFn>>>,
    precise: Option<Arc<Mutex<PreciseFn>>>,
}

fn lock<T: ?Sized>(m: &Mutex<T>) -> MutexGuard<'_, T> {
    // A hook's panic is caught before it can poison the lock; should one
    // still be poisoned, the closure is as usable as the panic left it.
    m.lock().unwrap_or_else(PoisonError::into_inner)
}

thread_local! {
    // The hooks whose closures commands on this thread hold locked now, each by
    // the address of its lock, innermost last.
    static RUNNING: RefCell<Vec<*const ()>> = const { RefCell::new(Vec::new()) };
}

// Marks the hooks of a set as running on this thread for as long as it lives:
// each hook by its own lock, since a clone that replaced one of its hooks
// still shares the other. Marks nest, so a mark's entries are the last ones.
struct Running(usize);

impl Running {
    fn enter(set: &HookSet) -> Running {
        let vertex = set.vertex.as_ref().map(|h| Arc::as_ptr(h).cast::<()>());
        let precise = set.precise.as_ref().map(|h| Arc::as_ptr(h).cast::<()>());
        RUNNING.with(|running| {
            let mut running = running.borrow_mut();
            let busy = |lock: Option<*const ()>| lock.map_or(false, |lock| running.contains(&lock));
            assert!(
                !busy(vertex) && !busy(precise),
                "a hook ran a command on a Gte that shares a hook with the Gte running it (a clone): \
                 that hook is busy; give that Gte hooks of its own, or make it with clone_without_hooks()"
            );
            let start = running.len();
            running.extend(vertex);
            running.extend(precise);
            Running(start)
        })
    }
}

impl Drop for Running {
    fn drop(&mut self) {
        RUNNING.with(|running| running.borrow_mut().truncate(self.0));
    }
}

// A Gte's own hooks, locked for one command.
struct Locked<'a> {
    vertex: Option<&'a mut VertexFn>,
    precise: Option<&'a mut PreciseFn>,
}

impl VertexHooks for Locked<'_> {
    fn vertex(&mut self, vertex: Vertex) {
        if let Some(hook) = self.vertex.as_mut() {
            hook(vertex);
        }
    }
    fn precise_vertex(&mut self, vertex: PreciseVertex) {
        if let Some(hook) = self.precise.as_mut() {
            hook(vertex);
        }
    }
    fn calls_vertex(&self) -> bool {
        self.vertex.is_some()
    }
    fn calls_precise_vertex(&self) -> bool {
        self.precise.is_some()
    }
}

impl Hooks {
    pub(crate) const NONE: Hooks = Hooks(None);

    #[inline]
    pub(crate) fn is_empty(&self) -> bool {
        self.0.is_none()
    }

    pub(crate) fn has_vertex(&self) -> bool {
        self.0.as_ref().map_or(false, |set| set.vertex.is_some())
    }

    pub(crate) fn has_precise(&self) -> bool {
        self.0.as_ref().map_or(false, |set| set.precise.is_some())
    }

    pub(crate) fn set_vertex<F: FnMut(Vertex) + Send + 'static>(&mut self, hook: Option<F>) {
        self.edit(|set| set.vertex = hook.map(|f| Arc::new(Mutex::new(f)) as Arc<Mutex<VertexFn>>));
    }

    pub(crate) fn set_precise<F: FnMut(PreciseVertex) + Send + 'static>(&mut self, hook: Option<F>) {
        self.edit(|set| set.precise = hook.map(|f| Arc::new(Mutex::new(f)) as Arc<Mutex<PreciseFn>>));
    }

    // Changes this Gte's set alone: a set shared with clones is copied first.
    fn edit(&mut self, change: impl FnOnce(&mut HookSet)) {
        let mut set = self.0.take().map(|set| Arc::try_unwrap(set).unwrap_or_else(|shared| (*shared).clone()));
        let set_ref = set.get_or_insert_with(HookSet::default);
        change(set_ref);
        if set_ref.vertex.is_some() || set_ref.precise.is_some() {
            self.0 = set.map(Arc::new);
        }
    }

    /// Runs `word` on `state` with these hooks; a hook's panic comes out
    /// here, once the command has finished.
    ///
    /// Panics when a hook of this set is running on this thread already (a
    /// hook ran a command on a clone), rather than wait for itself.
    pub(crate) fn run(&self, state: &mut ffi::psx_gte_state, word: u32) {
        let set = self.0.as_deref().expect("Hooks::run is for a Gte with hooks");
        let _running = Running::enter(set);
        let mut vertex = set.vertex.as_ref().map(|h| lock(h));
        let mut precise = set.precise.as_ref().map(|h| lock(h));
        run_with(state, word, &mut Locked { vertex: vertex.as_deref_mut(), precise: precise.as_deref_mut() });
    }
}

// What the trampolines reach through the module's `user` pointer during one command.
struct Call<'a, H: ?Sized> {
    hooks: &'a mut H,
    // A hook's panic, held until the command returns: no unwinding crosses the C++ frames.
    panic: Option<Box<dyn Any + Send>>,
}

impl<H: VertexHooks + ?Sized> Call<'_, H> {
    // After a panic the command runs to its end without calling hooks.
    #[inline]
    fn guarded(&mut self, hook: impl FnOnce(&mut H)) {
        if self.panic.is_none() {
            let hooks = &mut *self.hooks;
            if let Err(panic) = catch_unwind(AssertUnwindSafe(|| hook(hooks))) {
                self.panic = Some(panic);
            }
        }
    }
}

// The module's vertex values are in range for these types: vertex components
// signed 16-bit, SX2/SY2 in -0x400..=0x3FF, SZ3 16-bit, the vertex number 0-2.
#[allow(clippy::cast_possible_truncation)] // the values are in range, as above
unsafe extern "C" fn vertex_trampoline<H: VertexHooks + ?Sized>(
    vx: i32,
    vy: i32,
    vz: i32,
    sx2: i32,
    sy2: i32,
    user: *mut c_void,
) {
    // SAFETY: `user` is the `Call` of run_with, alive for the command.
    let call = unsafe { &mut *user.cast::<Call<H>>() };
    let v = Vertex { vx: vx as i16, vy: vy as i16, vz: vz as i16, sx2: sx2 as i16, sy2: sy2 as i16 };
    call.guarded(|hooks| hooks.vertex(v));
}

unsafe extern "C" fn precise_trampoline<H: VertexHooks + ?Sized>(
    p: *const ffi::psx_gte_precise_vertex,
    user: *mut c_void,
) {
    // SAFETY: `user` is the `Call` of run_with; `p` points to the vertex for this call.
    let (call, p) = unsafe { (&mut *user.cast::<Call<H>>(), &*p) };
    let v = PreciseVertex::from(p);
    call.guarded(|hooks| hooks.precise_vertex(v));
}

/// The C interface's form of the vertex (the module passes values in range).
impl From<&ffi::psx_gte_precise_vertex> for PreciseVertex {
    #[allow(clippy::cast_possible_truncation, clippy::cast_sign_loss)] // in range, as above
    fn from(p: &ffi::psx_gte_precise_vertex) -> PreciseVertex {
        PreciseVertex {
            vertex: p.vertex as usize,
            vx: p.vx as i16,
            vy: p.vy as i16,
            vz: p.vz as i16,
            screen_x: p.screen_x,
            screen_y: p.screen_y,
            z: p.z,
            quotient: p.quotient,
            sx2: p.sx2 as i16,
            sy2: p.sy2 as i16,
            sz3: p.sz3 as u16,
        }
    }
}
