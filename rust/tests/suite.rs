// The committed JSON suite (../suite/v2; its format: suite/README.md) through
// the crate's API: a sample of every file, its first 100 cases and then every
// tenth. Command cases: the initial values written after a reset in the file's
// write order, the reads before, the command, the 64 reads after, the cycles,
// and for RTPS and RTPT the vertex hook's calls; register-move cases as their
// writes and reads; divider cases through unr_divide.
mod common;

use std::collections::BTreeSet;
use std::io::Read;
use std::path::{Path, PathBuf};
use std::sync::{Arc, Mutex};

use common::found_or_skipped;
use flate2::read::GzDecoder;
use psx_gte::{command_cycles, unr_divide, CtrlReg, DataReg, Gte, Op, Vertex};
use serde_json::Value;

// `../suite/v2` beside the crate, or $PSX_GTE_SUITE.
fn suite_dir() -> PathBuf {
    match std::env::var_os("PSX_GTE_SUITE") {
        Some(dir) => PathBuf::from(dir),
        None => PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("suite/v2"),
    }
}

// The cases replayed of a file: its first FIRST, then every STEP-th.
const FIRST: usize = 100;
const STEP: usize = 10;

// A v2 file: its kind, its write order (none for the divider) and its cases.
struct SuiteFile {
    kind: String,
    write_order: Vec<usize>,
    cases: Vec<Value>,
}

fn read_suite_file(path: &Path) -> Result<SuiteFile, String> {
    let file = std::fs::File::open(path).map_err(|e| format!("cannot open: {e}"))?;
    let mut text = String::new();
    GzDecoder::new(file).read_to_string(&mut text).map_err(|e| format!("not gzipped text: {e}"))?;
    let mut top: Value = serde_json::from_str(&text).map_err(|e| format!("not JSON: {e}"))?;
    if top.get("format").and_then(Value::as_str) != Some("psx-gte-suite/2") {
        return Err("not a file of format psx-gte-suite/2".into());
    }
    let kind = field(&top, "kind")?.as_str().unwrap_or("").to_string();
    let mut write_order = Vec::new();
    if kind != "divider" {
        for r in list(field(&top, "write_order")?, "write_order")? {
            let r = word(r, "a register of write_order")? as usize;
            if r >= 64 || write_order.contains(&r) {
                return Err(format!("write_order names register {r} twice or out of 0-63"));
            }
            write_order.push(r);
        }
        if write_order.len() != 64 {
            return Err("write_order does not hold the 64 registers".into());
        }
    }
    match top.get_mut("cases").map(Value::take) {
        Some(Value::Array(cases)) => Ok(SuiteFile { kind, write_order, cases }),
        _ => Err("no list of cases".into()),
    }
}

fn field<'a>(case: &'a Value, key: &str) -> Result<&'a Value, String> {
    case.get(key).ok_or_else(|| format!("no `{key}`"))
}

fn word(value: &Value, what: &str) -> Result<u32, String> {
    value.as_u64().and_then(|v| u32::try_from(v).ok()).ok_or_else(|| format!("{what} is not a 32-bit word: {value}"))
}

fn int(value: &Value, what: &str) -> Result<i64, String> {
    value.as_i64().ok_or_else(|| format!("{what} is not an integer: {value}"))
}

fn list<'a>(value: &'a Value, what: &str) -> Result<&'a Vec<Value>, String> {
    value.as_array().ok_or_else(|| format!("{what} is not a list"))
}

// {"data": [32 words], "ctrl": [32 words]} as the 64 values, data first.
fn registers(value: &Value, what: &str) -> Result<[u32; 64], String> {
    let mut words = [0; 64];
    for (bank, base) in [("data", 0), ("ctrl", 32)] {
        let values = list(field(value, bank)?, &format!("{what}.{bank}"))?;
        if values.len() != 32 {
            return Err(format!("{what}.{bank} has {} values, not 32", values.len()));
        }
        for (r, v) in values.iter().enumerate() {
            words[base + r] = word(v, &format!("{what}.{bank}[{r}]"))?;
        }
    }
    Ok(words)
}

// The 64 registers as the CPU reads them (MFC2, CFC2) against the suite's.
fn compare(gte: &Gte, expected: &[u32; 64], when: &str) -> Result<(), String> {
    let differing: Vec<String> = (0..64)
        .filter_map(|r| {
            let (name, got) = if r < 32 {
                (DataReg::ALL[r].name(), gte.read_data(DataReg::ALL[r]))
            } else {
                (CtrlReg::ALL[r - 32].name(), gte.read_ctrl(CtrlReg::ALL[r - 32]))
            };
            (got != expected[r]).then(|| format!("{name} {got:#010x} (suite {:#010x})", expected[r]))
        })
        .collect();
    if differing.is_empty() {
        Ok(())
    } else {
        Err(format!("{when}: {}", differing.join(", ")))
    }
}

// A reset, then the initial values as MTC2 and CTC2 write them, in the file's
// write order, with their side effects.
fn write_initial(gte: &mut Gte, write_order: &[usize], case: &Value) -> Result<(), String> {
    let initial = registers(field(case, "initial")?, "initial")?;
    gte.reset();
    for &r in write_order {
        if r < 32 {
            gte.write_data(DataReg::ALL[r], initial[r]);
        } else {
            gte.write_ctrl(CtrlReg::ALL[r - 32], initial[r]);
        }
    }
    Ok(())
}

// What a file's replay needs across its cases: the Gte, and a second one whose
// vertex hook logs into `seen`.
struct Replayer {
    gte: Gte,
    hooked: Gte,
    seen: Arc<Mutex<Vec<Vertex>>>,
    // What was replayed: each command's opcode, and how many cases of the other two kinds.
    opcodes: BTreeSet<u32>,
    register_cases: usize,
    divider_cases: usize,
}

impl Replayer {
    fn new() -> Replayer {
        let seen = Arc::new(Mutex::new(Vec::new()));
        let sink = Arc::clone(&seen);
        let mut hooked = Gte::new();
        hooked.set_vertex_hook(move |v| sink.lock().unwrap().push(v));
        Replayer { gte: Gte::new(), hooked, seen, opcodes: BTreeSet::new(), register_cases: 0, divider_cases: 0 }
    }

    fn replay(&mut self, file: &SuiteFile, case: &Value) -> Result<(), String> {
        if file.kind == "divider" {
            self.divider_cases += 1;
            return divider_case(case);
        }
        write_initial(&mut self.gte, &file.write_order, case)?;
        compare(&self.gte, &registers(field(case, "before")?, "before")?, "before")?;
        if file.kind == "command" {
            self.command_case(case)
        } else {
            self.register_cases += 1;
            self.register_moves(case)
        }
    }

    fn command_case(&mut self, case: &Value) -> Result<(), String> {
        let command = word(field(case, "word")?, "word")?;
        let start = self.gte.save_state();
        self.gte.command(command);
        compare(&self.gte, &registers(field(case, "final")?, "final")?, "final")?;
        let cycles = int(field(case, "cycles")?, "cycles")?;
        if i64::from(command_cycles(command)) != cycles {
            return Err(format!("{} cycles (suite {cycles})", command_cycles(command)));
        }
        let op = Op::from_word(command);
        if let Some(op) = op {
            self.opcodes.insert(op.opcode());
        }
        if !matches!(op, Some(Op::RTPS | Op::RTPT)) {
            return Ok(());
        }
        // The same command again on a Gte with a vertex hook: the vertices it
        // reports, and the same record as without the hook.
        let expected = list(field(case, "vertices")?, "vertices")?
            .iter()
            .map(|v| list(v, "a vertex")?.iter().map(|c| int(c, "a vertex's value")).collect())
            .collect::<Result<Vec<Vec<i64>>, String>>()?;
        self.seen.lock().unwrap().clear();
        self.hooked.load_state(&start);
        self.hooked.command(command);
        let seen: Vec<Vec<i64>> = self
            .seen
            .lock()
            .unwrap()
            .iter()
            .map(|v| [v.vx, v.vy, v.vz, v.sx2, v.sy2].iter().map(|&c| i64::from(c)).collect())
            .collect();
        if seen != expected {
            return Err(format!("the vertex hook saw {seen:?} (suite {expected:?})"));
        }
        if self.hooked.save_state() != self.gte.save_state() {
            return Err("with a vertex hook the command left another record".into());
        }
        Ok(())
    }

    // Each write done and each read compared in order, then the 64 reads.
    fn register_moves(&mut self, case: &Value) -> Result<(), String> {
        let no_operations = Vec::new();
        let operations = match case.get("operations") {
            Some(ops) => list(ops, "operations")?,
            None => &no_operations,
        };
        for (i, op) in operations.iter().enumerate() {
            let kind = field(op, "op")?.as_str().unwrap_or("");
            let reg = word(field(op, "reg")?, "reg")?;
            let value = word(field(op, "value")?, "value")?;
            let bad_reg = |_| format!("operation {i}: no register {reg}");
            let got = match kind {
                "write_data" => {
                    self.gte.write_data(DataReg::try_from(reg).map_err(bad_reg)?, value);
                    continue;
                }
                "write_ctrl" => {
                    self.gte.write_ctrl(CtrlReg::try_from(reg).map_err(bad_reg)?, value);
                    continue;
                }
                "read_data" => self.gte.read_data(DataReg::try_from(reg).map_err(bad_reg)?),
                "read_ctrl" => self.gte.read_ctrl(CtrlReg::try_from(reg).map_err(bad_reg)?),
                _ => return Err(format!("operation {i}: no operation {:?}", op["op"])),
            };
            if got != value {
                return Err(format!("operation {i}, {kind} {reg}: {got:#010x} (suite {value:#010x})"));
            }
        }
        compare(&self.gte, &registers(field(case, "final")?, "final")?, "final")
    }
}

fn divider_case(case: &Value) -> Result<(), String> {
    let n = word(field(case, "n")?, "n")?;
    let d = word(field(case, "d")?, "d")?;
    let quotient = word(field(case, "quotient")?, "quotient")?;
    match unr_divide(n, d) {
        q if q == quotient => Ok(()),
        q => Err(format!("unr_divide({n:#x}, {d:#x}) = {q:#x} (suite {quotient:#x})")),
    }
}

#[test]
fn a_sample_of_every_file_of_the_json_suite_replays_through_the_crate() {
    let dir = suite_dir();
    let entries = match found_or_skipped(std::fs::read_dir(&dir), "JSON suite", &dir) {
        Some(entries) => entries,
        None => return, // the test data is not here
    };
    let mut paths: Vec<PathBuf> = entries
        .map(|entry| entry.expect("a readable entry of the suite's folder").path())
        .filter(|path| path.to_string_lossy().ends_with(".json.gz"))
        .collect();
    paths.sort();

    let mut replayer = Replayer::new();
    let (mut cases_run, mut failed) = (0, 0);
    for path in &paths {
        let file = path.file_name().unwrap().to_string_lossy().into_owned();
        let suite = read_suite_file(path).unwrap_or_else(|e| panic!("{}: {e}", path.display()));
        let mut failures = Vec::new();
        let mut sampled = 0;
        for (i, case) in suite.cases.iter().enumerate().filter(|(i, _)| *i < FIRST || i % STEP == 0) {
            sampled += 1;
            if let Err(e) = replayer.replay(&suite, case) {
                let name = case.get("name").and_then(Value::as_str).map_or(format!("case {i}"), str::to_string);
                failures.push(format!("{name}: {e}"));
            }
        }
        if !failures.is_empty() {
            eprintln!("{file}: {} of {sampled} cases failed; first:", failures.len());
            failures.iter().take(3).for_each(|f| eprintln!("  {f}"));
        }
        cases_run += sampled;
        failed += failures.len();
    }
    eprintln!("JSON suite: {cases_run} cases, {failed} failed, in {} files of {}", paths.len(), dir.display());

    let missing: Vec<&str> =
        Op::ALL.iter().filter(|op| !replayer.opcodes.contains(&op.opcode())).map(|op| op.mnemonic()).collect();
    assert!(missing.is_empty(), "no command case of {missing:?} in {}", dir.display());
    assert!(replayer.register_cases > 0 && replayer.divider_cases > 0, "no register-move or no divider case");
    assert_eq!(failed, 0, "cases of the JSON suite that differ");
}
