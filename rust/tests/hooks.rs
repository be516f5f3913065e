// Hooks per Gte: on threads of their own, when they panic, in clones, and
// borrowed for one command.
#![allow(clippy::cast_possible_truncation, clippy::cast_possible_wrap, clippy::cast_sign_loss)] // registers are bit patterns: tests take their halves and bytes as the hardware does

mod common;

use std::panic::{catch_unwind, resume_unwind, AssertUnwindSafe};
use std::sync::mpsc::{self, RecvTimeoutError};
use std::sync::{Arc, Barrier, Mutex, PoisonError};
use std::time::Duration;

use common::{scene, Rng};
use psx_gte::{Command, DataReg, Gte, OnPrecise, OnVertex, Op, Vertex};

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

// Hooks borrowed for one command: they see what the Gte's own hooks see, a
// panic comes out after the command ends, and the Gte's own hooks are not called.
#[test]
fn scoped_hooks_borrow_and_see_what_own_hooks_see() {
    let mut rng = Rng::new(11);
    let rtpt = Command::new(Op::RTPT).sf(true).word();
    for _ in 0..200 {
        let words = scene(&mut rng).save_state();
        let own = Arc::new(Mutex::new((Vec::new(), Vec::new())));
        let mut gte = Gte::from_state(&words);
        let sink = Arc::clone(&own);
        gte.set_vertex_hook(move |v| sink.lock().unwrap().0.push(v));
        let sink = Arc::clone(&own);
        gte.set_precise_vertex_hook(move |v| sink.lock().unwrap().1.push(v));
        let mut scoped = Gte::from_state(&words);
        scoped.set_vertex_hook(|_| panic!("command_with calls the hooks it is given, not the Gte's"));
        let (mut plain, mut precise) = (Vec::new(), Vec::new()); // borrowed: no Arc, no 'static
        scoped.command_with(rtpt, &mut (OnVertex(|v| plain.push(v)), OnPrecise(|v| precise.push(v))));
        gte.command(rtpt);
        assert_eq!(scoped, gte, "the same registers");
        assert_eq!((plain, precise), own.lock().unwrap().clone());
    }

    let mut gte = Gte::new();
    let mut calls = 0;
    let panic = catch_unwind(AssertUnwindSafe(|| {
        gte.command_with(
            rtpt,
            &mut OnVertex(|_| {
                calls += 1;
                panic!("refused");
            }),
        );
    }))
    .expect_err("the hook's panic comes out");
    assert_eq!((panic.downcast_ref::<&str>(), calls), (Some(&"refused"), 1));
}

// A hook that runs a command on a Gte sharing it panics, with a message,
// where it would wait for itself: a clone, and a clone that set a hook of its
// own and still shares the other; a copy without hooks runs. Each case runs
// on a thread of its own, so that a wait fails the test instead of hanging it.
#[test]
fn a_hook_running_a_clone_that_shares_it_panics_instead_of_waiting() {
    let sharing: [(&str, Share); 2] = [
        ("a clone", Gte::clone),
        ("a clone with a precise hook of its own", |a| {
            let mut b = a.clone();
            b.set_precise_vertex_hook(|_| {});
            b
        }),
    ];
    for (case, share) in sharing {
        let (done, finished) = mpsc::channel();
        let thread = std::thread::spawn(move || {
            a_hook_runs_a_command_on(share);
            done.send(()).ok();
        });
        if let Err(RecvTimeoutError::Timeout) = finished.recv_timeout(Duration::from_secs(60)) {
            panic!("{case}: the hook's command waited for the hook");
        }
        if let Err(panic) = thread.join() {
            eprintln!("case: {case}");
            resume_unwind(panic);
        }
    }
}

// How the Gte that the hook runs a command on comes to share the hook.
type Share = fn(&Gte) -> Gte;

fn a_hook_runs_a_command_on(share: Share) {
    let rtps = Command::new(Op::RTPS).word();
    let lock = |b: &Mutex<Gte>| b.lock().unwrap_or_else(PoisonError::into_inner).clone_without_hooks();
    let mut a = Gte::new();
    let b = Arc::new(Mutex::new(Gte::new()));
    let inner = Arc::clone(&b);
    a.set_vertex_hook(move |_| inner.lock().unwrap_or_else(PoisonError::into_inner).command(rtps));
    a.command(rtps); // b has no hooks: a's hook runs a command on it

    *b.lock().unwrap() = share(&a); // b shares a's hook, which runs a command on b
    let panic = catch_unwind(AssertUnwindSafe(|| a.command(rtps))).expect_err("re-entry panics");
    let message = panic.downcast_ref::<String>().map(String::as_str).or_else(|| panic.downcast_ref::<&str>().copied());
    assert!(message.unwrap_or("").contains("clone_without_hooks()"), "{message:?}");

    *b.lock().unwrap_or_else(PoisonError::into_inner) = a.clone_without_hooks();
    a.command(rtps); // and all goes on
    assert_eq!((lock(&b), a.clone_without_hooks()), (a.clone(), a.clone()));
    assert!(format!("{:?}", a.clone_without_hooks()).contains("vertex_hook: false"));
}
