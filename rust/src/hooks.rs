//! Vertex hooks per Gte: closures that RTPS and RTPT call after each vertex,
//! passed to the module with each command (psx_gte_command_with_hooks), so
//! that no module-wide hook is ever set or read.
use std::any::Any;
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
    pub(crate) fn run(&self, state: &mut ffi::psx_gte_state, word: u32) {
        let set = self.0.as_deref().expect("Hooks::run is for a Gte with hooks");
        let mut vertex = set.vertex.as_ref().map(|h| lock(h));
        let mut precise = set.precise.as_ref().map(|h| lock(h));
        let mut call = Call { vertex: vertex.as_deref_mut(), precise: precise.as_deref_mut(), panic: None };
        let hooks = ffi::psx_gte_hooks {
            vertex: call.vertex.as_ref().map(|_| vertex_trampoline as ffi::psx_gte_user_vertex_hook_fn),
            precise: call.precise.as_ref().map(|_| precise_trampoline as ffi::psx_gte_precise_vertex_hook_fn),
            user: &mut call as *mut Call as *mut c_void,
        };
        // SAFETY: `state` and `hooks` are valid for the call; `user` points to
        // `call`, which outlives it and which only the trampolines use meanwhile.
        unsafe { ffi::psx_gte_command_with_hooks(state, word, &hooks) };
        let panic = call.panic.take();
        drop(call);
        drop((vertex, precise));
        if let Some(panic) = panic {
            resume_unwind(panic);
        }
    }
}

// What the trampolines reach through the module's `user` pointer during one command.
struct Call<'a> {
    vertex: Option<&'a mut VertexFn>,
    precise: Option<&'a mut PreciseFn>,
    // A hook's panic, held until the command returns: no unwinding crosses the C++ frames.
    panic: Option<Box<dyn Any + Send>>,
}

impl Call<'_> {
    // After a panic the command runs to its end without calling hooks.
    fn guarded(&mut self, hook: impl FnOnce(&mut Self)) {
        if self.panic.is_none() {
            if let Err(panic) = catch_unwind(AssertUnwindSafe(|| hook(self))) {
                self.panic = Some(panic);
            }
        }
    }
}

// The module's vertex values are in range for these types: vertex components
// signed 16-bit, SX2/SY2 in -0x400..=0x3FF, SZ3 16-bit, the vertex number 0-2.
unsafe extern "C" fn vertex_trampoline(vx: i32, vy: i32, vz: i32, sx2: i32, sy2: i32, user: *mut c_void) {
    // SAFETY: `user` is the `Call` of Hooks::run, alive for the command.
    let call = unsafe { &mut *(user as *mut Call) };
    let v = Vertex { vx: vx as i16, vy: vy as i16, vz: vz as i16, sx2: sx2 as i16, sy2: sy2 as i16 };
    call.guarded(|call| {
        if let Some(hook) = call.vertex.as_mut() {
            hook(v);
        }
    });
}

unsafe extern "C" fn precise_trampoline(p: *const ffi::psx_gte_precise_vertex, user: *mut c_void) {
    // SAFETY: `user` is the `Call` of Hooks::run; `p` points to the vertex for this call.
    let (call, p) = unsafe { (&mut *(user as *mut Call), &*p) };
    let v = PreciseVertex::from(p);
    call.guarded(|call| {
        if let Some(hook) = call.precise.as_mut() {
            hook(v);
        }
    });
}

/// The C interface's form of the vertex (the module passes values in range).
impl From<&ffi::psx_gte_precise_vertex> for PreciseVertex {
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
