// Hooks per Gte: the closures against the module's own module-wide hooks, on
// threads of their own, and when they panic.
#![warn(unsafe_op_in_unsafe_fn)]

mod common;

use std::os::raw::c_void;
use std::panic::{catch_unwind, AssertUnwindSafe};
use std::sync::{Arc, Barrier, Mutex};

use common::{scene, Rng};
use psx_gte::{ffi, Command, DataReg, Gte, Op, PreciseVertex, Vertex};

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

// The module-wide hooks' log. Only this file's differential test sets them.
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
    MODULE_WIDE.lock().unwrap().push(Event::Precise(PreciseVertex {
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
    }));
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
    let mut rng = Rng::new(20261217);
    // SAFETY: no other test sets or reads the module-wide hooks; the crate's
    // commands never read them.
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
        assert_eq!(gte.save_state(), raw_words(&s), "word {word:#010x}");
        calls += module_wide.len();
        vertices += match Op::from_word(word) {
            Some(Op::RTPS) => 1,
            Some(Op::RTPT) => 3,
            _ => 0,
        };

        // A Gte without hooks calls none, module-wide ones included.
        Gte::from_state(&words).command(word);
        assert!(MODULE_WIDE.lock().unwrap().is_empty(), "a hookless Gte reached the module-wide hooks");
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

fn raw_words(s: &ffi::psx_gte_state) -> [u32; 64] {
    let mut words = [0; 64];
    for (w, &r) in words.iter_mut().zip(s.data.iter().chain(&s.ctrl)) {
        *w = r as u32;
    }
    words
}

// Two Gtes on two threads at once, each with hooks of its own: each hook sees
// its own vertices only, and each vertex as its command stored it.
#[test]
fn two_threads_run_with_hooks_of_their_own() {
    const COMMANDS: usize = 3000;
    let barrier = Barrier::new(2);
    let rtpt = Command::new(Op::RTPT).sf(true).word();
    std::thread::scope(|threads| {
        for (seed, precise) in [(1u64, false), (2, true)] {
            let barrier = &barrier;
            threads.spawn(move || {
                let mut rng = Rng::new(seed);
                let log = Arc::new(Mutex::new(Vec::new()));
                let mut gte = Gte::new();
                let sink = Arc::clone(&log);
                if precise {
                    gte.set_precise_vertex_hook(move |v| sink.lock().unwrap().push((v.vx, v.vy, v.vz, v.sx2, v.sy2)));
                } else {
                    gte.set_vertex_hook(move |v| sink.lock().unwrap().push((v.vx, v.vy, v.vz, v.sx2, v.sy2)));
                }
                let mut expected = Vec::new();
                barrier.wait();
                for _ in 0..COMMANDS {
                    gte.load_state(&scene(&mut rng).save_state()); // the hooks stay
                    gte.command(rtpt);
                    for v in 0..3 {
                        let xy = gte.read_data(DataReg::ALL[2 * v]);
                        let sxy = gte.read_data(DataReg::ALL[DataReg::SXY0.index() + v]);
                        expected.push((
                            xy as i16,
                            (xy >> 16) as i16,
                            gte.read_data(DataReg::ALL[2 * v + 1]) as i16,
                            sxy as i16,
                            (sxy >> 16) as i16,
                        ));
                    }
                }
                assert_eq!(*log.lock().unwrap(), expected, "thread {seed}");
            });
        }
    });
}

// A panicking hook: the command runs to its end without further hook calls,
// then the panic comes out of command(); the Gte and its hooks go on working.
#[test]
fn a_hooks_panic_comes_out_of_command_after_the_command_ends() {
    let mut rng = Rng::new(7);
    let words = scene(&mut rng).save_state();
    let rtpt = Command::new(Op::RTPT).sf(true).word();
    let mut plain = Gte::from_state(&words);
    plain.command(rtpt);

    let calls = Arc::new(Mutex::new((0, 0)));
    let mut gte = Gte::from_state(&words);
    let count = Arc::clone(&calls);
    gte.set_vertex_hook(move |_| {
        let mut calls = count.lock().unwrap();
        calls.0 += 1;
        if calls.0 == 2 {
            drop(calls);
            panic!("vertex 1 refused");
        }
    });
    let count = Arc::clone(&calls);
    gte.set_precise_vertex_hook(move |_| count.lock().unwrap().1 += 1);

    let panic = catch_unwind(AssertUnwindSafe(|| gte.command(rtpt))).expect_err("the hook's panic comes out");
    assert_eq!(panic.downcast_ref::<&str>(), Some(&"vertex 1 refused"));
    assert_eq!(*calls.lock().unwrap(), (2, 1), "vertex 0 both hooks, vertex 1 the plain one, then none");
    assert_eq!(gte.save_state(), plain.save_state(), "the command ran to its end");

    gte.load_state(&words);
    gte.command(rtpt);
    assert_eq!(*calls.lock().unwrap(), (5, 4), "both hooks again, once per vertex");
    assert_eq!(gte.save_state(), plain.save_state());
}

// Clones share the hooks until one sets its own; reset keeps them.
#[test]
fn clones_share_hooks_until_one_sets_its_own() {
    let calls = Arc::new(Mutex::new(Vec::new()));
    let hook = |tag: &'static str| {
        let calls = Arc::clone(&calls);
        move |_: Vertex| calls.lock().unwrap().push(tag)
    };
    let rtps = Command::new(Op::RTPS).word();
    let mut a = Gte::new();
    a.set_vertex_hook(hook("a"));
    let mut b = a.clone();
    b.command(rtps);
    b.set_vertex_hook(hook("b"));
    a.reset();
    a.command(rtps);
    b.command(rtps);
    b.clear_vertex_hook();
    b.command(rtps);
    assert_eq!(*calls.lock().unwrap(), ["a", "a", "b"]);
}
