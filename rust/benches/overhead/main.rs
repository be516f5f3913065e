// cargo bench --bench overhead [-- --workload FILE] [--native FILE | --no-native] [--round-ms MS]
// cargo bench --bench overhead [-- --workload FILE] --icount
//
// ns per RTPS, per NCDT and per polygon of the game frame, on the native
// benchmark's own workload: its game-like records, mesh and command words as
// ../build/bench/gte_workload writes them (or FILE, its output saved). Each
// row runs through the crate (psx_gte::Gte), through the C calls made directly
// from Rust (psx_gte::ffi), and beside the native C++ benchmark's figures for
// the same rows: from FILE (gte_bench --benchmark_out=FILE
// --benchmark_out_format=json) or, when ../build/bench/gte_bench exists, from
// a run of it. Every figure is CPU time of the thread running the loop
// (gte_bench's cpu_time), which other work on a loaded machine does not add to
// as it does to wall time; and each is the fastest of many short rounds (the
// crate's and the direct calls' alternating), and of as many repetitions of
// gte_bench's. --icount counts instructions per row instead, under callgrind,
// beside ../build/bench/gte_icount's counts for the module called from C++:
// counts do not move with the machine's load as times do. A last table times
// RTPS with a vertex hook that counts: a closure borrowed for each command
// (command_with) and the Gte's own hook, against the hook-free command.
//
// Exit status: 2 for a bad option or workload file, 3 when gte_workload is
// missing or fails, 4 when the polygon loop here no longer matches the native one.
// Timing arithmetic in f64 and words from generated bits; inlining forced so the
// crate and the direct calls are measured as a host's loop would inline them.
#![allow(
    clippy::cast_precision_loss,
    clippy::cast_possible_truncation,
    clippy::cast_sign_loss,
    clippy::cast_possible_wrap,
    clippy::inline_always
)]

mod workload;

use std::os::raw::c_int;
use std::path::PathBuf;
use std::process::Command as Process;

use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Arc;

use psx_gte::{command_cycles, ffi, CtrlReg, DataReg, Gte, OnVertex};
use workload::{polygons, reads_own_results, Cost, Failure, Frame, Record, Workload};

// Many short rounds: on a loaded machine some run without being preempted.
const ROUNDS: usize = 31;

// The crate, as a host uses it.
impl workload::Gte for Gte {
    fn from_state(words: &Record) -> Self {
        Gte::from_state(words)
    }
    #[inline(always)]
    fn command(&mut self, word: u32) {
        Gte::command(self, word);
    }
    #[inline(always)]
    fn cycles(word: u32) -> u32 {
        command_cycles(word)
    }
    #[inline(always)]
    fn read_data(&self, reg: DataReg) -> u32 {
        Gte::read_data(self, reg)
    }
    #[inline(always)]
    fn write_data(&mut self, reg: DataReg, value: u32) {
        Gte::write_data(self, reg, value);
    }
    #[inline(always)]
    fn read_ctrl(&self, reg: CtrlReg) -> u32 {
        Gte::read_ctrl(self, reg)
    }
}

// The C functions called directly on a bare record, as gte_bench calls them.
#[derive(Clone)]
struct Direct(ffi::psx_gte_state);

impl workload::Gte for Direct {
    fn from_state(words: &Record) -> Self {
        let mut s = ffi::psx_gte_state::default();
        for (register, &word) in s.data.iter_mut().chain(&mut s.ctrl).zip(words) {
            *register = word as i32;
        }
        Direct(s)
    }
    #[inline(always)]
    fn command(&mut self, word: u32) {
        // SAFETY: a valid record.
        unsafe { ffi::psx_gte_command(&mut self.0, word) }
    }
    #[inline(always)]
    fn cycles(word: u32) -> u32 {
        // SAFETY: any word.
        unsafe { ffi::psx_gte_command_cycles(word) }
    }
    #[inline(always)]
    fn read_data(&self, reg: DataReg) -> u32 {
        // SAFETY: a valid record.
        unsafe { ffi::psx_gte_read_data(&self.0, reg as c_int) }
    }
    #[inline(always)]
    fn write_data(&mut self, reg: DataReg, value: u32) {
        // SAFETY: a valid record.
        unsafe { ffi::psx_gte_write_data(&mut self.0, reg as c_int, value) }
    }
    #[inline(always)]
    fn read_ctrl(&self, reg: CtrlReg) -> u32 {
        // SAFETY: a valid record.
        unsafe { ffi::psx_gte_read_ctrl(&self.0, reg as c_int) }
    }
}

// The running thread's CPU time in ns (Linux: CLOCK_THREAD_CPUTIME_ID);
// elsewhere wall time.
#[cfg(all(target_os = "linux", target_pointer_width = "64"))]
fn now_ns() -> f64 {
    #[repr(C)]
    struct Timespec {
        sec: i64,
        nsec: i64,
    }
    extern "C" {
        fn clock_gettime(clock: i32, time: *mut Timespec) -> i32;
    }
    const CLOCK_THREAD_CPUTIME_ID: i32 = 3;
    let mut t = Timespec { sec: 0, nsec: 0 };
    // SAFETY: writes the time into `t`.
    let status = unsafe { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mut t) };
    assert_eq!(status, 0, "clock_gettime");
    t.sec as f64 * 1e9 + t.nsec as f64
}

#[cfg(not(all(target_os = "linux", target_pointer_width = "64")))]
fn now_ns() -> f64 {
    thread_local!(static START: std::time::Instant = std::time::Instant::now());
    START.with(|start| start.elapsed().as_nanos() as f64)
}

// ns per run of `word`, record after record of the pool, as gte_bench's command rows run it.
fn command_round<G: workload::Gte>(records: &[G], word: u32, n: usize) -> (f64, u32) {
    let mut records = records.to_vec();
    let mask = records.len() - 1;
    let start = now_ns();
    for i in 0..n {
        records[i & mask].command(word);
    }
    let ns = (now_ns() - start) / n as f64;
    (ns, checksum(&records))
}

// ns per run of `word` as command_round runs it, through command_with and a closure counting the vertices.
fn counting_round(records: &[Gte], word: u32, n: usize) -> (f64, u32) {
    let mut records = records.to_vec();
    let mask = records.len() - 1;
    let mut vertices = 0;
    let start = now_ns();
    for i in 0..n {
        records[i & mask].command_with(word, &mut OnVertex(|_| vertices += 1));
    }
    let ns = (now_ns() - start) / n as f64;
    assert_eq!(vertices, n, "one vertex per RTPS");
    (ns, checksum(&records))
}

// What a pool of records holds after a round, for the contenders to agree on.
fn checksum<G: workload::Gte>(records: &[G]) -> u32 {
    records.iter().fold(0, |sum, r| sum ^ r.read_data(DataReg::SXY2) ^ r.read_ctrl(CtrlReg::FLAG))
}

// ns per polygon of the frame, polygons in turn from the mesh's first, as gte_bench's game_frame_polygon runs them.
fn frame_round<G: workload::Gte>(frame: &Frame, n: usize) -> (f64, u32) {
    let mut s = G::from_state(&frame.record);
    let mut cost = Cost::default();
    let start = now_ns();
    let out = polygons(&mut s, frame, n, &mut cost);
    let ns = (now_ns() - start) / n as f64;
    (ns, out.iter().fold(cost.commands as u32, |sum, &w| sum ^ w))
}

// The loops callgrind counts (--toggle-collect=*measured*): the same work as the timed rounds.
#[inline(never)]
fn measured_commands<G: workload::Gte>(records: &mut [G], word: u32, n: usize) -> u32 {
    let mask = records.len() - 1;
    for i in 0..n {
        records[i & mask].command(word);
    }
    records[0].read_ctrl(CtrlReg::FLAG)
}

#[inline(never)]
fn measured_counting(records: &mut [Gte], word: u32, n: usize) -> u32 {
    let mask = records.len() - 1;
    let mut vertices = 0u32;
    for i in 0..n {
        records[i & mask].command_with(word, &mut OnVertex(|_| vertices += 1));
    }
    records[0].read_ctrl(CtrlReg::FLAG) ^ vertices
}

#[inline(never)]
fn measured_frame<G: workload::Gte>(s: &mut G, frame: &Frame, n: usize) -> u32 {
    let mut cost = Cost::default();
    let out = polygons(s, frame, n, &mut cost);
    cost.cycles as u32 ^ out[0]
}

fn records<G: workload::Gte>(records: &[Record]) -> Vec<G> {
    records.iter().map(G::from_state).collect()
}

// One run of a row's loop, for `--count ROW crate|direct N` under callgrind.
fn count_run<G: workload::Gte>(w: &Workload, row: &str, n: usize) -> Result<u32, Failure> {
    Ok(if row == "game_frame" {
        measured_frame(&mut G::from_state(&w.frame.record), &w.frame, n)
    } else {
        let row = w.row(row)?;
        measured_commands(&mut records::<G>(&row.game), row.word, n)
    })
}

// Instructions callgrind counts in the measured loop of `program args`.
fn instructions(program: &std::path::Path, args: &[&str]) -> u64 {
    let run = Process::new("valgrind")
        .args(["--tool=callgrind", "--callgrind-out-file=/dev/null", "--toggle-collect=*measured*"])
        .arg(program)
        .args(args)
        .output()
        .expect("valgrind runs (apt-get install valgrind)");
    let text = String::from_utf8_lossy(&run.stderr);
    let collected = text.lines().find_map(|l| l.split("Collected :").nth(1)).unwrap_or_else(|| panic!("{text}"));
    collected.split_whitespace().next().and_then(|n| n.parse().ok()).expect("callgrind's count")
}

// The table of counts; each count runs this program again under callgrind, on the same workload.
fn icount_table(workload_file: Option<&str>) {
    const N: usize = 4000;
    let me = std::env::current_exe().expect("the benchmark's own path");
    let native = PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("build/bench/gte_icount");
    let n = N.to_string();
    println!("instructions per operation, callgrind, {N} operations per row");
    println!();
    println!("| row | crate | direct C calls | crate / direct | native gte_icount | crate / native |");
    println!("|---|---:|---:|---:|---:|---:|");
    let count = |row: &str, implementation: &str| {
        let mut args = vec!["--count", row, implementation, &n];
        args.extend(workload_file.iter().flat_map(|file| ["--workload", *file]));
        instructions(&me, &args) as f64 / N as f64
    };
    for row in ["RTPS", "NCDT", "game_frame"] {
        let per = |count: u64| count as f64 / N as f64;
        let (crate_, direct) = (count(row, "crate"), count(row, "direct"));
        let (native_text, ratio) = if native.exists() {
            let ns = per(instructions(&native, &[row, "module", &n]));
            (format!("{ns:.1}"), format!("{:.3}", crate_ / ns))
        } else {
            ("–".to_string(), "–".to_string())
        };
        println!("| {row} | {crate_:.1} | {direct:.1} | {:.3} | {native_text} | {ratio} |", crate_ / direct);
    }
    let (free, counting) = (count("RTPS", "crate"), count("RTPS", "counting"));
    println!();
    println!(
        "RTPS with a closure counting vertices, borrowed (command_with): {counting:.1}, {:.3} x the hook-free {free:.1}",
        counting / free
    );
}

// Iterations for about `round_ms` of `body`.
fn calibrate(round_ms: f64, body: &mut dyn FnMut(usize) -> (f64, u32)) -> usize {
    let mut n = 1000;
    loop {
        let (ns, _) = body(n);
        let ms = ns * n as f64 / 1e6;
        if ms >= round_ms / 4.0 {
            return ((n as f64 * round_ms / ms) as usize).max(1);
        }
        n *= 4;
    }
}

// The fastest round of each contender, their rounds in turn; their checksums must agree.
fn measure<const N: usize>(round_ms: f64, mut contenders: [&mut dyn FnMut(usize) -> (f64, u32); N]) -> [f64; N] {
    let n = calibrate(round_ms, &mut *contenders[0]);
    let mut best = [f64::INFINITY; N];
    for _ in 0..ROUNDS {
        let mut sums = [0; N];
        for (k, contender) in contenders.iter_mut().enumerate() {
            let (ns, sum) = contender(n);
            best[k] = best[k].min(ns);
            sums[k] = sum;
        }
        assert!(sums.iter().all(|&s| s == sums[0]), "the contenders computed different results: {sums:x?}");
    }
    best
}

// gte_bench's fastest repetition of each row, by row name.
fn native_figures(options: &Options) -> Result<Option<Vec<(String, f64)>>, Failure> {
    if options.no_native {
        return Ok(None);
    }
    let json = if let Some(file) = &options.native {
        std::fs::read_to_string(file)
            .map_err(|e| Failure::BadInput(format!("cannot read the native figures {file}: {e}")))?
    } else {
        let bench = PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("build/bench/gte_bench");
        if !bench.exists() {
            return Ok(None);
        }
        eprintln!("running {} ...", bench.display());
        let run = Process::new(&bench)
            .args([
                "--benchmark_format=json",
                "--benchmark_min_time=0.01",
                "--benchmark_repetitions=31",
                "--benchmark_filter=^(RTPS|NCDT|game_frame_polygon/real_time/threads:1)$",
            ])
            .output()
            .unwrap_or_else(|e| panic!("cannot run {}: {e}", bench.display()));
        assert!(run.status.success(), "{} failed: {}", bench.display(), String::from_utf8_lossy(&run.stderr));
        String::from_utf8(run.stdout).expect("gte_bench writes UTF-8")
    };
    // Google Benchmark writes NaN for a statistic of a constant counter, which JSON lacks.
    let report: serde_json::Value = serde_json::from_str(&json.replace("NaN", "null"))
        .map_err(|e| Failure::BadInput(format!("the native figures are not gte_bench's JSON: {e}")))?;
    let scale = |unit: &str| match unit {
        "ns" => 1.0,
        "us" => 1e3,
        "ms" => 1e6,
        _ => 1e9,
    };
    let mut figures: Vec<(String, f64)> = Vec::new();
    let no_figures = || Failure::BadInput("the native figures have no benchmarks with a name and cpu_time".into());
    for b in report["benchmarks"].as_array().ok_or_else(no_figures)? {
        if b["run_type"] == "aggregate" {
            continue;
        }
        let name = b["name"].as_str().ok_or_else(no_figures)?.to_string();
        let ns = b["cpu_time"].as_f64().ok_or_else(no_figures)? * scale(b["time_unit"].as_str().unwrap_or("ns"));
        match figures.iter_mut().find(|(n, _)| *n == name) {
            Some((_, best)) => *best = best.min(ns),
            None => figures.push((name, ns)),
        }
    }
    Ok(Some(figures))
}

const USAGE: &str =
    "usage: cargo bench --bench overhead [-- --workload FILE] [--native FILE | --no-native] [--round-ms MS] [--icount]";

struct Options {
    workload: Option<String>,
    native: Option<String>,
    no_native: bool,
    round_ms: f64,
    icount: bool,
    // --count ROW crate|direct|counting N: one row's loop, which --icount runs under callgrind.
    count: Option<(String, String, usize)>,
}

fn options(args: &[String]) -> Result<Options, String> {
    let mut o = Options { workload: None, native: None, no_native: false, round_ms: 2.0, icount: false, count: None };
    let mut args = args.iter();
    while let Some(arg) = args.next() {
        let mut value = || args.next().cloned().ok_or(format!("{arg} needs a value"));
        match arg.as_str() {
            "--bench" => {} // what `cargo bench` passes
            "--workload" => o.workload = Some(value()?),
            "--native" => o.native = Some(value()?),
            "--no-native" => o.no_native = true,
            "--icount" => o.icount = true,
            "--round-ms" => {
                o.round_ms =
                    value()?.parse().ok().filter(|&ms: &f64| ms > 0.0).ok_or("--round-ms takes a positive number")?;
            }
            "--count" => {
                let (row, implementation) = (value()?, value()?);
                let n = value()?.parse().map_err(|_| "--count ROW crate|direct|counting N takes a number N")?;
                o.count = Some((row, implementation, n));
            }
            _ => return Err(format!("bad option {arg}")),
        }
    }
    Ok(o)
}

fn main() {
    let args: Vec<String> = std::env::args().skip(1).collect();
    let options = options(&args).unwrap_or_else(|e| exit(&Failure::BadInput(format!("{e}; {USAGE}"))));
    let w = workload::load(options.workload.as_deref()).unwrap_or_else(|f| exit(&f));
    if let Some((row, implementation, n)) = &options.count {
        let r = match implementation.as_str() {
            "crate" => count_run::<Gte>(&w, row, *n),
            "counting" => w.row(row).map(|r| measured_counting(&mut records::<Gte>(&r.game), r.word, *n)),
            _ => count_run::<Direct>(&w, row, *n),
        };
        // The result decides the status, which keeps it live.
        std::process::exit(i32::from(r.unwrap_or_else(|f| exit(&f)) == u32::MAX));
    }
    workload::check_polygon_loop(&w.frame).unwrap_or_else(|f| exit(&f));
    if options.icount {
        icount_table(options.workload.as_deref());
        return;
    }
    let native = native_figures(&options).unwrap_or_else(|f| exit(&f));
    let round_ms = options.round_ms;

    let mut rows = Vec::new();
    for name in ["RTPS", "NCDT"] {
        let row = w.row(name).unwrap_or_else(|f| exit(&f));
        let word = row.word;
        assert!(!reads_own_results(word), "{name} would need its inputs put back between runs");
        let crate_pool: Vec<Gte> = records(&row.game);
        let direct_pool: Vec<Direct> = records(&row.game);
        let [a, b] = measure(
            round_ms,
            [&mut |n| command_round(&crate_pool, word, n), &mut |n| command_round(&direct_pool, word, n)],
        );
        rows.push((name, name, a, b));
    }
    let frame = &w.frame;
    let [a, b] = measure(round_ms, [&mut |n| frame_round::<Gte>(frame, n), &mut |n| frame_round::<Direct>(frame, n)]);
    rows.push(("game-frame polygon", "game_frame_polygon/real_time/threads:1", a, b));

    println!(
        "thread CPU time, fastest of {ROUNDS} rounds of ~{round_ms} ms; native: gte_bench's cpu_time, fastest of {ROUNDS} repetitions"
    );
    println!();
    println!("| row | crate ns | direct C calls ns | crate / direct | native gte_bench ns | crate / native |");
    println!("|---|---:|---:|---:|---:|---:|");
    for (name, native_name, crate_ns, direct_ns) in rows {
        let native_ns = native.as_ref().and_then(|f| f.iter().find(|(n, _)| n == native_name)).map(|(_, ns)| *ns);
        let (native_text, ratio) = match native_ns {
            Some(ns) => (format!("{ns:.2}"), format!("{:.3}", crate_ns / ns)),
            None => ("–".to_string(), "–".to_string()),
        };
        println!("| {name} | {crate_ns:.2} | {direct_ns:.2} | {:.3} | {native_text} | {ratio} |", crate_ns / direct_ns);
    }
    if native.is_none() {
        println!("\n(no native figures: build the bench preset or pass --native FILE)");
    }
    hook_table(&w, round_ms);
}

// RTPS with a vertex hook that counts, against the hook-free command, on the RTPS row's records.
fn hook_table(w: &Workload, round_ms: f64) {
    let row = w.row("RTPS").unwrap_or_else(|f| exit(&f));
    let word = row.word;
    let plain: Vec<Gte> = records(&row.game);
    let counted = Arc::new(AtomicUsize::new(0));
    let own: Vec<Gte> = plain
        .iter()
        .map(|gte| {
            let (mut gte, counted) = (gte.clone(), Arc::clone(&counted));
            gte.set_vertex_hook(move |_| {
                counted.fetch_add(1, Ordering::Relaxed);
            });
            gte
        })
        .collect();
    let mut free = |n| command_round(&plain, word, n);
    let mut borrowed = |n| counting_round(&plain, word, n);
    let mut owned = |n| command_round(&own, word, n);
    let [free, borrowed, owned] = measure(round_ms, [&mut free, &mut borrowed, &mut owned]);
    assert!(counted.load(Ordering::Relaxed) > 0, "the Gte's own hook ran");
    println!();
    println!("| RTPS | ns | / hook-free |");
    println!("|---|---:|---:|");
    println!("| hook-free, `command` | {free:.2} | 1.000 |");
    println!("| a closure counting vertices, borrowed: `command_with` | {borrowed:.2} | {:.3} |", borrowed / free);
    println!("| the same count as the Gte's own hook (`set_vertex_hook`) | {owned:.2} | {:.3} |", owned / free);
}

// One line on standard error, and the failure's exit status.
fn exit(failure: &Failure) -> ! {
    eprintln!("overhead: {}", failure.message());
    std::process::exit(failure.status())
}
