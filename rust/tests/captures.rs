// The hardware captures through the crate's API: every case's writes, its
// command and its 64 reads, register for register (the format: docs/tools.md).
#![allow(clippy::cast_possible_truncation, clippy::cast_possible_wrap, clippy::cast_sign_loss)] // registers are bit patterns: tests take their halves and bytes as the hardware does

mod common;

use std::collections::BTreeMap;
use std::path::PathBuf;

use common::found_or_skipped;
use psx_gte::{CtrlReg, DataReg, Field, Gte, OPCODE_MASK};

// `../shared/hw/gte-captures.log` beside the repository, or $PSX_GTE_CAPTURES.
fn captures_path() -> PathBuf {
    match std::env::var_os("PSX_GTE_CAPTURES") {
        Some(path) => PathBuf::from(path),
        None => PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("../shared/hw/gte-captures.log"),
    }
}

#[derive(Debug, PartialEq)]
enum Line {
    Blank,
    Group(String),
    Test,
    Write(usize, u32),
    Read(usize, u32),
    Command(u32),
}

fn hex(text: &str) -> Option<u32> {
    u32::from_str_radix(text.trim().strip_prefix("0x")?, 16).ok()
}

// "r[12] = 0x0000abcd" as (12, 0xabcd).
fn register(text: &str) -> Option<(usize, u32)> {
    let (reg, value) = text.strip_prefix("r[")?.split_once("] = ")?;
    let reg: usize = reg.parse().ok().filter(|&r| r < 64)?;
    Some((reg, hex(value)?))
}

// "GTE 0x12 MVMVA (sf=1, lm=0, tx=3, vx=0, mx=1[, word=0x...])": the word the
// fields make, or the whole word given.
fn command(text: &str) -> Option<u32> {
    let (head, rest) = text.split_once(" (")?;
    let opcode = hex(head.strip_prefix("GTE ")?.split(' ').next()?).filter(|&op| op <= OPCODE_MASK)?;
    let mut word = opcode;
    let mut given = None;
    for part in rest.strip_suffix(')')?.split(", ") {
        let (name, value) = part.split_once('=')?;
        let field = match name {
            "sf" => Field::SF,
            "lm" => Field::LM,
            "tx" => Field::CV,
            "vx" => Field::V,
            "mx" => Field::MX,
            "word" => {
                given = Some(hex(value)?);
                continue;
            }
            _ => return None,
        };
        let value: u32 = value.parse().ok().filter(|&v| v <= field.mask() >> field.shift())?;
        word |= value << field.shift();
    }
    match given {
        Some(given) if given & OPCODE_MASK != opcode => None,
        Some(given) => Some(given),
        None => Some(word),
    }
}

fn parse(line: &str) -> Option<Line> {
    Some(if line.is_empty() || line.starts_with("====") {
        Line::Blank
    } else if line.starts_with("----") {
        let at = line.find("GTE ")?;
        Line::Group(line[at + 4..].split(' ').take(2).collect::<Vec<_>>().join(" "))
    } else if line.starts_with("Test ") {
        Line::Test
    } else if let Some(rest) = line.strip_prefix("> ") {
        let (r, v) = register(rest)?;
        Line::Write(r, v)
    } else if let Some(rest) = line.strip_prefix("< ") {
        let (r, v) = register(rest)?;
        Line::Read(r, v)
    } else if line.starts_with("GTE 0x") {
        Line::Command(command(line)?)
    } else {
        return None;
    })
}

fn name(r: usize) -> String {
    if r < 32 {
        DataReg::ALL[r].name().to_string()
    } else {
        CtrlReg::ALL[r - 32].name().to_string()
    }
}

#[derive(Default)]
struct Group {
    cases: usize,
    matched: usize,
    first_failures: Vec<String>,
}

// One case's replay: the registers whose reads differed.
struct Case {
    gte: Gte,
    differing: Vec<String>,
}

// Adds a replayed case to its group's tally.
fn finish(groups: &mut BTreeMap<String, Group>, group: &str, case: Option<Case>) {
    if let Some(case) = case {
        let g = groups.entry(group.to_string()).or_default();
        g.cases += 1;
        if case.differing.is_empty() {
            g.matched += 1;
        } else if g.first_failures.len() < 3 {
            g.first_failures.push(case.differing.join(", "));
        }
    }
}

#[test]
fn hardware_captures_replay_bit_for_bit() {
    let path = captures_path();
    let text = match found_or_skipped(std::fs::read_to_string(&path), "hardware captures", &path) {
        Some(text) => text,
        None => return, // the test data is not here
    };

    let mut groups: BTreeMap<String, Group> = BTreeMap::new();
    let mut group = String::from("(before any group)");
    let mut case: Option<Case> = None;
    for (n, raw) in text.lines().enumerate() {
        let line = raw.strip_suffix('\r').unwrap_or(raw);
        let parsed = parse(line).unwrap_or_else(|| panic!("{}:{}: malformed line {line:?}", path.display(), n + 1));
        match parsed {
            Line::Blank => {}
            Line::Group(name) => {
                finish(&mut groups, &group, case.take());
                group = name;
            }
            Line::Test => {
                finish(&mut groups, &group, case.take());
                case = Some(Case { gte: Gte::new(), differing: Vec::new() });
            }
            other => {
                let case = case.as_mut().unwrap_or_else(|| panic!("{}:{}: outside a case", path.display(), n + 1));
                let gte = &mut case.gte;
                match other {
                    Line::Write(r, v) if r < 32 => gte.write_data(DataReg::ALL[r], v),
                    Line::Write(r, v) => gte.write_ctrl(CtrlReg::ALL[r - 32], v),
                    Line::Command(word) => gte.command(word),
                    Line::Read(r, want) => {
                        let got =
                            if r < 32 { gte.read_data(DataReg::ALL[r]) } else { gte.read_ctrl(CtrlReg::ALL[r - 32]) };
                        if got != want {
                            case.differing.push(format!("{} {got:#010x} (captured {want:#010x})", name(r)));
                        }
                    }
                    Line::Blank | Line::Group(_) | Line::Test => unreachable!(),
                }
            }
        }
    }
    finish(&mut groups, &group, case.take());

    let cases: usize = groups.values().map(|g| g.cases).sum();
    let matched: usize = groups.values().map(|g| g.matched).sum();
    let tests = text.lines().filter(|l| l.starts_with("Test ")).count();
    for (name, g) in &groups {
        if g.matched != g.cases {
            eprintln!("{name}: {} of {} cases differ; first: {:?}", g.cases - g.matched, g.cases, g.first_failures);
        }
    }
    eprintln!("hardware captures: {matched} of {cases} cases identical in {} groups", groups.len());
    assert_eq!(cases, tests, "every case of the file replayed");
    assert!(cases > 0, "{} holds no case", path.display());
    assert_eq!(matched, cases, "cases whose reads differ from the hardware's");
}

#[test]
fn capture_lines_parse_as_the_format_says() {
    let cases = [
        ("", Some(Line::Blank)),
        ("==== VALID CMD FUZZ (seed = 0x00c0ffee) ====", Some(Line::Blank)),
        ("-------------- GTE 0x01 RTPS (seed = 0x00c0ffee)", Some(Line::Group("0x01 RTPS".into()))),
        ("Test 7", Some(Line::Test)),
        ("> r[63] = 0xefe14293", Some(Line::Write(63, 0xefe1_4293))),
        ("< r[0] = 0x00000001", Some(Line::Read(0, 1))),
        ("> r[64] = 0x00000001", None),
        ("GTE 0x12 MVMVA (sf=1, lm=0, tx=3, vx=2, mx=1)", Some(Line::Command(0x000B_6012))),
        ("GTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0, word=0x01400006)", Some(Line::Command(0x0140_0006))),
        ("GTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0, word=0x01400007)", None),
        ("GTE 0x12 MVMVA (sf=2, lm=0, tx=0, vx=0, mx=0)", None),
        ("GTE 0x12 MVMVA (sf=1, lm=0, tx=4, vx=0, mx=0)", None),
        ("something else", None),
    ];
    for (line, want) in cases {
        assert_eq!(parse(line), want, "{line:?}");
    }
}
