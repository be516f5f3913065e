// The crate's hooks against the module's own: closures per Gte see exactly
// what the module-wide hooks see, and a Gte without hooks of its own runs as
// psx_gte_command does but calls no module-wide hook. A file of its own: the module-wide hooks are set here,
// and no other test may run commands in this process meanwhile.
#![warn(unsafe_op_in_unsafe_fn)]
#![allow(clippy::cast_possible_truncation, clippy::cast_possible_wrap, clippy::cast_sign_loss)] // registers are bit patterns: tests take their halves and bytes as the hardware does

mod common;

use std::os::raw::c_void;
use std::sync::{Arc, Mutex};

use common::{scene, Rng};
use psx_gte::{ffi, Gte, Op, PreciseVertex, Vertex};

// What one command's hooks saw, in order.
#[derive(Clone, Copy, Debug, PartialEq)]
enum Event {
    Plain(Vertex),
    Precise(PreciseVertex),
}

fn with_logging_hooks(mut gte: Gte) -> (Gte, Arc<Mutex<Vec<Event>>>) {
    let log = Arc::new(Mutex::new(Vec::new()));
    let plain = Arc::clone(&log);
    gte.set_vertex_hook(move |v| plain.lock().unwrap().push(Event::Plain(v)));
    let precise = Arc::clone(&log);
    gte.set_precise_vertex_hook(move |v| precise.lock().unwrap().push(Event::Precise(v)));
    (gte, log)
}

// The module-wide hooks' log.
static MODULE_WIDE: Mutex<Vec<Event>> = Mutex::new(Vec::new());
const USER: usize = 0x5EED;

unsafe extern "C" fn module_plain(vx: i32, vy: i32, vz: i32, sx2: i32, sy2: i32) {
    let v = Vertex { vx: vx as i16, vy: vy as i16, vz: vz as i16, sx2: sx2 as i16, sy2: sy2 as i16 };
    MODULE_WIDE.lock().unwrap().push(Event::Plain(v));
}

unsafe extern "C" fn module_precise(p: *const ffi::psx_gte_precise_vertex, user: *mut c_void) {
    assert_eq!(user as usize, USER, "the module passes `user` back unchanged");
    // SAFETY: the module passes a vertex valid for the call.
    let p = unsafe { &*p };
    MODULE_WIDE.lock().unwrap().push(Event::Precise(PreciseVertex::from(p)));
}

// A record's words as the C interface holds them.
fn raw(words: &[u32; 64]) -> ffi::psx_gte_state {
    let mut s = ffi::psx_gte_state::default();
    for (r, &w) in words.iter().enumerate() {
        if r < 32 {
            s.data[r] = w as i32;
        } else {
            s.ctrl[r - 32] = w as i32;
        }
    }
    s
}

// Every opcode with random fields and ignored bits: RTPS and RTPT often, on
// random records and on scenes that project onto the screen.
#[test]
fn closures_see_what_the_module_wide_hooks_see() {
    let mut rng = Rng::new(20_261_217);
    // SAFETY: no other test runs in this process.
    unsafe {
        ffi::psx_gte_vertex_hook = Some(module_plain);
        ffi::psx_gte_set_precise_vertex_hook(Some(module_precise), USER as *mut c_void);
    }
    let (mut calls, mut vertices) = (0, 0);
    for i in 0..4000u32 {
        let words = if i % 2 == 0 { rng.record() } else { scene(&mut rng).save_state() };
        let word = match i % 4 {
            0 => Op::RTPS.opcode(),
            1 => Op::RTPT.opcode(),
            _ => (i / 4) % 64,
        } | (rng.next() as u32 & !0x3F);

        let (mut gte, log) = with_logging_hooks(Gte::from_state(&words));
        gte.command(word);
        let mut s = raw(&words);
        // SAFETY: a valid record.
        unsafe { ffi::psx_gte_command(&mut s, word) };

        let module_wide = std::mem::take(&mut *MODULE_WIDE.lock().unwrap());
        assert_eq!(*log.lock().unwrap(), module_wide, "word {word:#010x} on {words:08x?}");
        check_vertices(&module_wide);
        assert_eq!(gte.save_state(), raw_words(&s), "word {word:#010x}");
        calls += module_wide.len();
        vertices += match Op::from_word(word) {
            Some(Op::RTPS) => 1,
            Some(Op::RTPT) => 3,
            _ => 0,
        };

        // A Gte without hooks of its own runs as psx_gte_command, and calls no hook, module-wide ones included.
        let mut hookless = Gte::from_state(&words);
        hookless.command(word);
        assert!(MODULE_WIDE.lock().unwrap().is_empty(), "word {word:#010x}: a module-wide hook was called");
        assert_eq!(hookless.save_state(), raw_words(&s));
    }
    // SAFETY: as above.
    unsafe {
        ffi::psx_gte_vertex_hook = None;
        ffi::psx_gte_set_precise_vertex_hook(None, std::ptr::null_mut());
    }
    // Each vertex of RTPS and RTPT, and nothing else, calls both hooks.
    assert!(vertices >= 4000);
    assert_eq!(calls, 2 * vertices);
}

// What the header says of each vertex: a plain call, then a precise one with
// the same values, numbered in turn; the stored values the clamped full-width ones.
fn check_vertices(events: &[Event]) {
    for (n, pair) in events.chunks(2).enumerate() {
        let (plain, p) = match pair {
            [Event::Plain(plain), Event::Precise(p)] => (plain, p),
            _ => panic!("not a plain call then a precise one: {pair:?}"),
        };
        let screen = |sum: i64| (sum >> 16).clamp(-0x400, 0x3FF) as i16;
        assert_eq!(p.vertex, n % 3, "{p:?}");
        assert_eq!((plain.vx, plain.vy, plain.vz, plain.sx2, plain.sy2), (p.vx, p.vy, p.vz, p.sx2, p.sy2));
        assert_eq!((screen(p.screen_x), screen(p.screen_y)), (p.sx2, p.sy2), "{p:?}");
        assert_eq!(p.z.clamp(0, 0xFFFF) as u16, p.sz3, "{p:?}");
        assert!(p.quotient <= 0x1FFFF, "{p:?}");
    }
}

fn raw_words(s: &ffi::psx_gte_state) -> [u32; 64] {
    let mut words = [0; 64];
    for (w, &r) in words.iter_mut().zip(s.data.iter().chain(&s.ctrl)) {
        *w = r as u32;
    }
    words
}
