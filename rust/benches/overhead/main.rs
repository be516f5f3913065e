// cargo bench --bench overhead [-- --native FILE | --no-native] [--round-ms MS]
// cargo bench --bench overhead -- --records
// cargo bench --bench overhead -- --icount
//
// ns per RTPS, per NCDT and per polygon of the game frame, on the native
// benchmark's game-like records: through the crate (psx_gte::Gte), through
// the C calls made directly from Rust (psx_gte::ffi), and beside the native
// C++ benchmark's figures for the same rows: from FILE (gte_bench
// --benchmark_out=FILE --benchmark_out_format=json) or, when
// ../build/bench/gte_bench exists, from a run of it. Every figure is CPU
// time of the thread running the loop (gte_bench's cpu_time), which other
// work on a loaded machine does not add to as it does to wall time; and each
// is the fastest of many short rounds (the crate's and the direct calls'
// alternating), and of as many repetitions of gte_bench's.
// --records prints a checksum of the records and mesh instead, to compare
// with the native workload's. --icount counts instructions per row instead,
// under callgrind, beside ../build/bench/gte_icount's counts for the module
// called from C++: counts do not move with the machine's load as times do.
mod workload;

use std::os::raw::c_int;
use std::path::PathBuf;
use std::process::Command as Process;

use psx_gte::{command_cycles, ffi, CtrlReg, DataReg, Gte};
use workload::{mesh, polygon, pool, reads_own_results, Cost, EdgeRandom, MESH, MESH_STRIDE, POOL};

// Many short rounds: on a loaded machine some run without being preempted.
const ROUNDS: usize = 31;

// The crate, as a host uses it.
impl workload::Gte for Gte {
    fn new() -> Self {
        Gte::new()
    }
    #[inline(always)]
    fn command(&mut self, word: u32) {
        Gte::command(self, word)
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
        Gte::write_data(self, reg, value)
    }
    #[inline(always)]
    fn read_ctrl(&self, reg: CtrlReg) -> u32 {
        Gte::read_ctrl(self, reg)
    }
    fn write_ctrl(&mut self, reg: CtrlReg, value: u32) {
        Gte::write_ctrl(self, reg, value)
    }
}

// The C functions called directly on a bare record, as gte_bench calls them.
#[derive(Clone)]
struct Direct(ffi::psx_gte_state);

impl workload::Gte for Direct {
    fn new() -> Self {
        Direct(ffi::psx_gte_state::default())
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
    fn write_ctrl(&mut self, reg: CtrlReg, value: u32) {
        // SAFETY: a valid record.
        unsafe { ffi::psx_gte_write_ctrl(&mut self.0, reg as c_int, value) }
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
    let start = now_ns();
    for i in 0..n {
        records[i % POOL].command(word);
    }
    let ns = (now_ns() - start) / n as f64;
    (ns, records.iter().fold(0, |sum, r| sum ^ r.read_data(DataReg::SXY2) ^ r.read_ctrl(CtrlReg::FLAG)))
}

// ns per polygon of the frame, polygons in turn from the mesh's first, as gte_bench's game_frame_polygon runs them.
fn frame_round<G: workload::Gte>(start_record: &G, m: &[u32], n: usize) -> (f64, u32) {
    let mut s = start_record.clone();
    let mut out = [0u32; 9];
    let mut cost = Cost::default();
    let start = now_ns();
    for i in 0..n {
        let p = i % MESH;
        polygon(&mut s, &m[p * MESH_STRIDE..(p + 1) * MESH_STRIDE], i as u32, &mut out, &mut cost);
    }
    let ns = (now_ns() - start) / n as f64;
    (ns, out.iter().fold(cost.commands as u32, |sum, &w| sum ^ w))
}

// The loops callgrind counts (--toggle-collect=*measured*): the same work as the timed rounds.
#[inline(never)]
fn measured_commands<G: workload::Gte>(records: &mut [G], word: u32, n: usize) -> u32 {
    for i in 0..n {
        records[i % POOL].command(word);
    }
    records[0].read_ctrl(CtrlReg::FLAG)
}

#[inline(never)]
fn measured_frame<G: workload::Gte>(s: &mut G, m: &[u32], n: usize) -> u32 {
    let mut out = [0u32; 9];
    let mut cost = Cost::default();
    for i in 0..n {
        let p = i % MESH;
        polygon(s, &m[p * MESH_STRIDE..(p + 1) * MESH_STRIDE], i as u32, &mut out, &mut cost);
    }
    cost.cycles as u32 ^ out[0]
}

// One run of a row's loop, for `--count ROW crate|direct N` under callgrind.
fn count_run<G: workload::Gte>(row: &str, n: usize) -> u32 {
    match row {
        "RTPS" => measured_commands(&mut pool::<G>(0x0008_0001), 0x0008_0001, n),
        "NCDT" => measured_commands(&mut pool::<G>(0x0008_0416), 0x0008_0416, n),
        "game_frame" => measured_frame(&mut workload::game_record::<G>(&mut EdgeRandom::new(1234)), &mesh(77), n),
        _ => panic!("no row {row}: RTPS, NCDT or game_frame"),
    }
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

fn icount_table() {
    const N: usize = 4000;
    let me = std::env::current_exe().expect("the benchmark's own path");
    let native = PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("../build/bench/gte_icount");
    let n = N.to_string();
    println!("instructions per operation, callgrind, {N} operations per row");
    println!();
    println!("| row | crate | direct C calls | crate / direct | native gte_icount | crate / native |");
    println!("|---|---:|---:|---:|---:|---:|");
    for row in ["RTPS", "NCDT", "game_frame"] {
        let per = |count: u64| count as f64 / N as f64;
        let crate_ = per(instructions(&me, &["--count", row, "crate", &n]));
        let direct = per(instructions(&me, &["--count", row, "direct", &n]));
        let (native_text, ratio) = if native.exists() {
            let ns = per(instructions(&native, &[row, "module", &n]));
            (format!("{ns:.1}"), format!("{:.3}", crate_ / ns))
        } else {
            ("–".to_string(), "–".to_string())
        };
        println!("| {row} | {crate_:.1} | {direct:.1} | {:.3} | {native_text} | {ratio} |", crate_ / direct);
    }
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

// The fastest round of each, in alternating rounds; their checksums must agree.
fn measure(
    round_ms: f64,
    mut crate_: impl FnMut(usize) -> (f64, u32),
    mut direct: impl FnMut(usize) -> (f64, u32),
) -> (f64, f64) {
    let n = calibrate(round_ms, &mut crate_);
    let (mut best_crate, mut best_direct) = (f64::INFINITY, f64::INFINITY);
    for _ in 0..ROUNDS {
        let (a, sum_a) = crate_(n);
        let (b, sum_b) = direct(n);
        assert_eq!(sum_a, sum_b, "the crate and the direct calls computed different results");
        best_crate = best_crate.min(a);
        best_direct = best_direct.min(b);
    }
    (best_crate, best_direct)
}

// gte_bench's fastest repetition of each row, by row name.
fn native_figures(args: &[String]) -> Option<Vec<(String, f64)>> {
    let option = |name: &str| args.iter().position(|a| a == name).and_then(|i| args.get(i + 1));
    if args.iter().any(|a| a == "--no-native") {
        return None;
    }
    let json = if let Some(file) = option("--native") {
        std::fs::read_to_string(file).unwrap_or_else(|e| panic!("cannot read {file}: {e}"))
    } else {
        let bench = PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("../build/bench/gte_bench");
        if !bench.exists() {
            return None;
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
    let report: serde_json::Value = serde_json::from_str(&json.replace("NaN", "null")).expect("gte_bench's JSON");
    let scale = |unit: &str| match unit {
        "ns" => 1.0,
        "us" => 1e3,
        "ms" => 1e6,
        _ => 1e9,
    };
    let mut figures: Vec<(String, f64)> = Vec::new();
    for b in report["benchmarks"].as_array().expect("a benchmarks array") {
        if b["run_type"] == "aggregate" {
            continue;
        }
        let name = b["name"].as_str().expect("a name").to_string();
        let ns = b["cpu_time"].as_f64().expect("cpu_time") * scale(b["time_unit"].as_str().unwrap_or("ns"));
        match figures.iter_mut().find(|(n, _)| *n == name) {
            Some((_, best)) => *best = best.min(ns),
            None => figures.push((name, ns)),
        }
    }
    Some(figures)
}

// FNV-1a over the words of the RTPS and NCDT pools, the frame's record and the mesh.
fn records_checksum() -> u64 {
    let mut words: Vec<u32> = Vec::new();
    for word in [0x0008_0001, 0x0008_0416] {
        words.extend(pool::<Gte>(word).iter().flat_map(|g| g.save_state()));
    }
    words.extend(workload::game_record::<Gte>(&mut EdgeRandom::new(1234)).save_state());
    words.extend(mesh(77));
    words.iter().fold(0xCBF2_9CE4_8422_2325, |h, &w| (h ^ u64::from(w)).wrapping_mul(0x100_0000_01B3))
}

fn main() {
    let args: Vec<String> = std::env::args().skip(1).collect();
    if args.iter().any(|a| a == "--records") {
        println!("records checksum {:#018x}", records_checksum());
        return;
    }
    if let Some(i) = args.iter().position(|a| a == "--count") {
        let (row, implementation) = (&args[i + 1], &args[i + 2]);
        let n = args[i + 3].parse().expect("--count ROW crate|direct N");
        let r = if implementation == "crate" { count_run::<Gte>(row, n) } else { count_run::<Direct>(row, n) };
        std::process::exit(i32::from(r == u32::MAX)); // keeps the result live
    }
    if args.iter().any(|a| a == "--icount") {
        icount_table();
        return;
    }
    let round_ms = args
        .iter()
        .position(|a| a == "--round-ms")
        .and_then(|i| args.get(i + 1))
        .map(|ms| ms.parse().expect("--round-ms takes a number"))
        .unwrap_or(2.0);
    let native = native_figures(&args);

    let mut rows = Vec::new();
    for (name, word) in [("RTPS", 0x0008_0001), ("NCDT", 0x0008_0416)] {
        assert!(!reads_own_results(word), "{name} would need its inputs put back between runs");
        let crate_pool: Vec<Gte> = pool(word);
        let direct_pool: Vec<Direct> = pool(word);
        let (a, b) =
            measure(round_ms, |n| command_round(&crate_pool, word, n), |n| command_round(&direct_pool, word, n));
        rows.push((name, name, a, b));
    }
    let m = mesh(77);
    let crate_start: Gte = workload::game_record(&mut EdgeRandom::new(1234));
    let direct_start: Direct = workload::game_record(&mut EdgeRandom::new(1234));
    let (a, b) = measure(round_ms, |n| frame_round(&crate_start, &m, n), |n| frame_round(&direct_start, &m, n));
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
}
