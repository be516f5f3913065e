// The native benchmark's workload, as ../build/bench/gte_workload writes it
// (bench/gte_workload.cpp): each command row's word and game-like records, and
// the game frame's starting record, mesh and command words. Nothing here
// generates records; only the polygon loop is ported (its moves and branches
// are code, not data), and it is checked against where the native loop leaves
// the frame before anything is timed.
use std::path::PathBuf;
use std::process::Command as Process;

use psx_gte::{describe_command, CtrlReg, DataReg, Op};
use serde_json::Value;

const BUILD_COMMAND: &str = "cmake --preset bench && cmake --build build/bench --target gte_workload";

// The words of one polygon in the mesh: three vertices, three normals, a colour.
const MESH_STRIDE: usize = 13;

fn program() -> PathBuf {
    PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("build/bench/gte_workload")
}

/// Why there is nothing to time, with the exit status the bench ends with.
pub enum Failure {
    BadInput(String),
    NoProgram(String),
    PortDrifted(String),
}

impl Failure {
    pub fn status(&self) -> i32 {
        match self {
            Failure::BadInput(_) => 2,
            Failure::NoProgram(_) => 3,
            Failure::PortDrifted(_) => 4,
        }
    }
    pub fn message(&self) -> &str {
        match self {
            Failure::BadInput(m) | Failure::NoProgram(m) | Failure::PortDrifted(m) => m,
        }
    }
}

/// 64 words, data registers 0-31 then control registers 0-31.
pub type Record = [u32; 64];

pub struct Row {
    pub name: String,
    pub word: u32,
    pub game: Vec<Record>,
}

/// The game frame's command words, as a game's code holds them.
pub struct FrameWords {
    rtpt: u32,
    nclip: u32,
    avsz3: u32,
    ncct: u32,
    ncdt: u32,
    mvmva: u32,
    rtps: u32,
}

/// Where running the mesh's polygons in turn from the frame's record left the native loop.
pub struct After {
    polygons: u64,
    commands: u64,
    cycles: u64,
    record: Record,
}

pub struct Frame {
    pub record: Record,
    pub mesh: Vec<u32>,
    pub polygons: usize,
    pub words: FrameWords,
    after: After,
}

pub struct Workload {
    pub rows: Vec<Row>,
    pub frame: Frame,
}

impl Workload {
    pub fn row(&self, name: &str) -> Result<&Row, Failure> {
        self.rows
            .iter()
            .find(|r| r.name == name)
            .ok_or_else(|| Failure::BadInput(format!("the workload has no {name} row")))
    }
}

/// The workload from `file` (`gte_workload`'s output) or, without one, from a run of `gte_workload`.
pub fn load(file: Option<&str>) -> Result<Workload, Failure> {
    if let Some(file) = file {
        let text = std::fs::read_to_string(file)
            .map_err(|e| Failure::BadInput(format!("cannot read the workload {file}: {e}")))?;
        return parse(&text, file);
    }
    let program = program();
    if !program.exists() {
        return Err(Failure::NoProgram(format!(
            "no {}, which writes the benchmark's workload: build it from the repository root with `{BUILD_COMMAND}`",
            program.display()
        )));
    }
    let run = Process::new(&program)
        .output()
        .map_err(|e| Failure::NoProgram(format!("cannot run {}: {e}", program.display())))?;
    if !run.status.success() {
        let stderr = String::from_utf8_lossy(&run.stderr);
        let why = stderr.trim();
        let why = if why.is_empty() { run.status.to_string() } else { why.replace('\n', " ") };
        return Err(Failure::NoProgram(format!("{} failed: {why}", program.display())));
    }
    parse(&String::from_utf8_lossy(&run.stdout), &program.display().to_string())
}

pub fn parse(text: &str, source: &str) -> Result<Workload, Failure> {
    let fail = |what: String| Failure::BadInput(format!("{source} is not a workload gte_workload wrote: {what}"));
    let w: Value = serde_json::from_str(text).map_err(|e| fail(e.to_string()))?;
    let word = |v: &Value, what: &str| {
        v.as_u64().and_then(|x| u32::try_from(x).ok()).ok_or_else(|| fail(format!("{what} is not a 32-bit word")))
    };
    let words = |v: &Value, what: &str| -> Result<Vec<u32>, Failure> {
        v.as_array().ok_or_else(|| fail(format!("{what} is not a list")))?.iter().map(|x| word(x, what)).collect()
    };
    let record = |v: &Value, what: &str| -> Result<Record, Failure> {
        Record::try_from(words(v, what)?).map_err(|_| fail(format!("{what} is not 64 words")))
    };
    let count = |v: &Value, what: &str| v.as_u64().ok_or_else(|| fail(format!("no {what}")));

    // The timed loops take record i & (pool - 1).
    let pool = count(&w["pool"], "pool")? as usize;
    if !pool.is_power_of_two() {
        return Err(fail("pool is not a power of two".into()));
    }
    let rows =
        w["commands"].as_array().filter(|rows| !rows.is_empty()).ok_or_else(|| fail("no command rows".into()))?;
    let rows = rows
        .iter()
        .enumerate()
        .map(|(i, row)| {
            let word = word(&row["word"], &format!("command row {i}'s word"))?;
            let name = Op::from_word(word).map(Op::mnemonic);
            if name != row["name"].as_str() {
                return Err(fail(format!(
                    "row {i}'s word {word:#x} is {} here, {} there: rebuild both from one checkout",
                    name.unwrap_or("unrecognised"),
                    row["name"]
                )));
            }
            let name = name.unwrap_or_default().to_string();
            let game = row["records"]["game"]
                .as_array()
                .filter(|list| list.len() == pool)
                .ok_or_else(|| fail(format!("{name} has no {pool} game records")))?
                .iter()
                .enumerate()
                .map(|(k, r)| record(r, &format!("{name}'s game record {k}")))
                .collect::<Result<_, _>>()?;
            Ok(Row { name, word, game })
        })
        .collect::<Result<Vec<_>, _>>()?;

    let f = &w["frame"];
    if f["mesh_stride"].as_u64() != Some(MESH_STRIDE as u64) {
        return Err(fail(format!("the mesh's stride is not the {MESH_STRIDE} words a polygon here reads")));
    }
    let mesh = words(&f["mesh"], "the mesh")?;
    let polygons = mesh.len() / MESH_STRIDE;
    // The frame loop takes polygon i & (polygons - 1).
    if mesh.len() % MESH_STRIDE != 0 || !polygons.is_power_of_two() {
        return Err(fail(format!("the mesh is not a power of two of polygons of {MESH_STRIDE} words")));
    }
    let frame_word = |name: &str| {
        let w = f["words"].get(name).ok_or_else(|| fail(format!("the frame has no {name} word")))?;
        let w = word(w, &format!("the frame's {name}"))?;
        match Op::from_word(w) {
            Some(op) if op.mnemonic() == name => Ok(w),
            _ => Err(fail(format!("the frame's {name} is no {name} word"))),
        }
    };
    let words = FrameWords {
        rtpt: frame_word("RTPT")?,
        nclip: frame_word("NCLIP")?,
        avsz3: frame_word("AVSZ3")?,
        ncct: frame_word("NCCT")?,
        ncdt: frame_word("NCDT")?,
        mvmva: frame_word("MVMVA")?,
        rtps: frame_word("RTPS")?,
    };
    let a = &f["after"];
    let after = After {
        polygons: count(&a["polygons"], "polygon count at the frame's end")?,
        commands: count(&a["commands"], "command count at the frame's end")?,
        cycles: count(&a["cycles"], "cycle count at the frame's end")?,
        record: record(&a["record"], "the frame's end")?,
    };
    let frame = Frame { record: record(&f["record"], "the frame's record")?, mesh, polygons, words, after };
    Ok(Workload { rows, frame })
}

/// What the timed loops drive: the crate, or the C calls themselves.
pub trait Gte: Clone {
    fn from_state(words: &Record) -> Self;
    fn command(&mut self, word: u32);
    fn cycles(word: u32) -> u32;
    fn read_data(&self, reg: DataReg) -> u32;
    fn write_data(&mut self, reg: DataReg, value: u32);
    fn read_ctrl(&self, reg: CtrlReg) -> u32;
}

// Whether a command reads its own results (IR1-IR3, MAC1-MAC3), which the
// native loop puts back before each run; the rows timed here do not.
pub fn reads_own_results(word: u32) -> bool {
    let info = describe_command(word);
    let mac_ir = [DataReg::IR1, DataReg::IR2, DataReg::IR3, DataReg::MAC1, DataReg::MAC2, DataReg::MAC3];
    mac_ir.iter().any(|&r| info.data_reads.contains(r) && info.data_writes.contains(r))
}

#[derive(Default)]
pub struct Cost {
    pub commands: u64,
    pub cycles: u64,
}

// One polygon of a 3-D frame, as polygon() in bench/workload.h issues it:
// RTPT, NCLIP, and for a front face AVSZ3, three normals and NCCT or NCDT;
// every eighth polygon also an MVMVA and an RTPS.
#[inline(always)]
pub fn polygon<G: Gte>(s: &mut G, mesh: &[u32], index: u32, w: &FrameWords, out: &mut [u32; 9], cost: &mut Cost) {
    let mut run = |s: &mut G, word: u32| {
        s.command(word);
        cost.cycles += u64::from(G::cycles(word));
        cost.commands += 1;
    };
    for (r, &word) in mesh[..6].iter().enumerate() {
        s.write_data(DataReg::ALL[r], word);
    }
    run(s, w.rtpt);
    run(s, w.nclip);
    if s.read_data(DataReg::MAC0) as i32 > 0 || index & 1 != 0 {
        run(s, w.avsz3);
        out[0] = s.read_data(DataReg::OTZ);
        for (r, &word) in mesh[6..12].iter().enumerate() {
            s.write_data(DataReg::ALL[r], word);
        }
        s.write_data(DataReg::RGBC, mesh[12]);
        run(s, if index & 2 != 0 { w.ncct } else { w.ncdt });
        for r in 0..3 {
            out[1 + r] = s.read_data(DataReg::ALL[DataReg::RGB0.index() + r]);
        }
    }
    for r in 0..3 {
        out[4 + r] = s.read_data(DataReg::ALL[DataReg::SXY0.index() + r]);
    }
    if index % 8 == 0 {
        s.write_data(DataReg::VXY0, mesh[0]);
        s.write_data(DataReg::VZ0, mesh[1]);
        run(s, w.mvmva);
        run(s, w.rtps);
        out[7] = s.read_data(DataReg::SXY2);
        out[8] = s.read_ctrl(CtrlReg::FLAG);
    }
}

// n polygons of the frame's mesh in turn from its first, as gte_bench's
// game_frame_polygon runs them; returns the last polygon's stores.
#[inline(always)]
pub fn polygons<G: Gte>(s: &mut G, frame: &Frame, n: usize, cost: &mut Cost) -> [u32; 9] {
    let mut out = [0u32; 9];
    let mask = frame.polygons - 1;
    for i in 0..n {
        let p = i & mask;
        polygon(s, &frame.mesh[p * MESH_STRIDE..(p + 1) * MESH_STRIDE], i as u32, &frame.words, &mut out, cost);
    }
    out
}

/// Runs the frame's polygons from its record as far as the native loop did,
/// and fails unless the commands, cycles and record come out the same.
pub fn check_polygon_loop(frame: &Frame) -> Result<(), Failure> {
    let after = &frame.after;
    let mut s = psx_gte::Gte::from_state(&frame.record);
    let mut cost = Cost::default();
    polygons(&mut s, frame, after.polygons as usize, &mut cost);
    let record = s.save_state();
    let drift = if let Some(r) = (0..64).find(|&r| record[r] != after.record[r]) {
        format!("word {r} of the record is {:#x}, not {:#x}", record[r], after.record[r])
    } else if (cost.commands, cost.cycles) != (after.commands, after.cycles) {
        format!("{} commands and {} cycles, not {} and {}", cost.commands, cost.cycles, after.commands, after.cycles)
    } else {
        return Ok(());
    };
    Err(Failure::PortDrifted(format!(
        "the polygon loop here no longer issues what bench/workload.h's does: after {} polygons, {drift}",
        after.polygons
    )))
}
