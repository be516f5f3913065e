// Hooks per Gte: on threads of their own, when they panic, and in clones.
mod common;

use std::panic::{catch_unwind, AssertUnwindSafe};
use std::sync::{Arc, Barrier, Mutex};

use common::{scene, Rng};
use psx_gte::{Command, DataReg, Gte, Op, Vertex};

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
