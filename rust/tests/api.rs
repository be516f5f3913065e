// The crate's types against the module: the names and numbers the enums and
// constants restate, the builder's fields where the module reads them, FLAG,
// save states, and what Debug shows.
#![allow(clippy::cast_possible_truncation, clippy::cast_possible_wrap, clippy::cast_sign_loss)] // registers are bit patterns: tests take their halves and bytes as the hardware does

mod common;

use common::Rng;
use psx_gte::{
    command_cycles, describe_command, disassemble, Command, CtrlReg, DataReg, Field, Flag, Gte, Matrix, Op,
    ParseOpError, RegisterOutOfRange, Translation, Vector, OPCODE_MASK,
};

#[test]
fn enum_names_and_numbers_are_the_modules() {
    for (n, r) in DataReg::ALL.into_iter().enumerate() {
        assert_eq!((r.index(), format!("{r:?}")), (n, r.name().to_string()));
        assert_eq!((DataReg::try_from(n), DataReg::from_field(n as u32 + 32 * 7)), (Ok(r), r));
    }
    for (n, r) in CtrlReg::ALL.into_iter().enumerate() {
        assert_eq!((r.index(), format!("{r:?}")), (n, r.name().to_string()));
        assert_eq!((CtrlReg::try_from(n as u32), CtrlReg::from_field(u32::MAX - 31 + n as u32)), (Ok(r), r));
    }
    assert_eq!(DataReg::try_from(32_usize).unwrap_err().to_string(), "register number 32 is outside 0-31");
    assert!(CtrlReg::try_from(u32::MAX).is_err());

    for opcode in 0..64 {
        let info = describe_command(opcode);
        assert_eq!(Op::from_word(opcode), info.op, "opcode {opcode:#04x}");
        if let Some(op) = info.op {
            assert_eq!((op.opcode(), format!("{op:?}").as_str()), (opcode, op.mnemonic()));
        }
    }
    assert_eq!(Op::ALL.len(), (0..64).filter(|&w| describe_command(w).op.is_some()).count());
    for (m, v, t) in Matrix::ALL.into_iter().zip(Vector::ALL).zip(Translation::ALL).map(|((m, v), t)| (m, v, t)) {
        assert_eq!([format!("{m:?}"), format!("{v:?}"), format!("{t:?}")], [m.name(), v.name(), t.name()]);
    }
}

// Every command with both sf and lm, and MVMVA with its 64 operand choices:
// the module disassembles the word as the builder meant it, and reads the
// builder's fields where the builder put them.
#[test]
fn built_words_say_what_the_builder_was_told() {
    let all_fields = Field::ALL.iter().fold(0, |mask, f| mask | f.mask());
    assert_eq!(describe_command(Op::MVMVA.opcode()).fields.mask(), all_fields);
    let flags = |sf: bool, lm: bool| format!(" sf={} lm={}", u8::from(sf), u8::from(lm));
    for (sf, lm) in [(false, false), (false, true), (true, false), (true, true)] {
        for op in Op::ALL {
            let command = Command::new(op).sf(sf).lm(lm);
            let info = describe_command(command.word());
            let text =
                if info.fields.contains(Field::SF) { format!("{op:?}{}", flags(sf, lm)) } else { format!("{op:?}") };
            if op != Op::MVMVA {
                assert_eq!(disassemble(command.word()), text);
            }
            assert_eq!((info.op, Command::decode(command.word())), (Some(op), Some(command)));
            assert_eq!(command.word() & OPCODE_MASK, op.opcode());
        }
        for m in Matrix::ALL {
            for v in Vector::ALL {
                for t in Translation::ALL {
                    let command = Command::mvmva(m, v, t).sf(sf).lm(lm);
                    let info = describe_command(command.word());
                    assert_eq!((info.mx, info.v, info.cv), (Some(m), Some(v), Some(t)));
                    assert_eq!(command.to_string(), format!("MVMVA{} mx={m:?} v={v:?} cv={t:?}", flags(sf, lm)));
                    assert_eq!(Command::decode(command.word()), Some(command));
                }
            }
        }
    }
}

// Any word: the description's command, cycles and FLAG; its decoding drops
// only bits the command ignores.
#[test]
fn any_word_is_described_and_decoded() {
    let mut rng = Rng::new(99);
    for i in 0..20_000u32 {
        let word = (rng.next() as u32 & !OPCODE_MASK) | (i % 64);
        let info = describe_command(word);
        assert_eq!((info.opcode, info.cycles), (word & OPCODE_MASK, command_cycles(word)));
        assert!(info.ctrl_writes.contains(CtrlReg::FLAG));
        assert_eq!(info.mnemonic, info.op.map(Op::mnemonic));
        match Command::decode(word) {
            None => assert_eq!((info.op, info.cycles), (None, 0)),
            Some(c) => {
                assert_eq!(c.word() & info.fields.mask(), word & info.fields.mask(), "{word:#010x}");
                assert_eq!(disassemble(c.word()), disassemble(word));
                let record = rng.record();
                let (mut decoded, mut original) = (Gte::from_state(&record), Gte::from_state(&record));
                decoded.command(c.word());
                original.command(word);
                assert_eq!(decoded.save_state(), original.save_state(), "{word:#010x} as {c:?}");
            }
        }
    }
}

#[test]
fn flag_constants_are_the_modules_bits() {
    let named = [
        (Flag::ERROR, "ERROR"),
        (Flag::MAC1_POS, "MAC1_POS"),
        (Flag::MAC2_POS, "MAC2_POS"),
        (Flag::MAC3_POS, "MAC3_POS"),
        (Flag::MAC1_NEG, "MAC1_NEG"),
        (Flag::MAC2_NEG, "MAC2_NEG"),
        (Flag::MAC3_NEG, "MAC3_NEG"),
        (Flag::IR1_SAT, "IR1_SAT"),
        (Flag::IR2_SAT, "IR2_SAT"),
        (Flag::IR3_SAT, "IR3_SAT"),
        (Flag::COLOR_R_SAT, "COLOR_R_SAT"),
        (Flag::COLOR_G_SAT, "COLOR_G_SAT"),
        (Flag::COLOR_B_SAT, "COLOR_B_SAT"),
        (Flag::SZ_OTZ_SAT, "SZ_OTZ_SAT"),
        (Flag::DIV_OVERFLOW, "DIV_OVERFLOW"),
        (Flag::MAC0_POS, "MAC0_POS"),
        (Flag::MAC0_NEG, "MAC0_NEG"),
        (Flag::SX2_SAT, "SX2_SAT"),
        (Flag::SY2_SAT, "SY2_SAT"),
        (Flag::IR0_SAT, "IR0_SAT"),
    ];
    assert_eq!(named.len(), 20);
    for (bit, (flag, name)) in (12..32).rev().zip(named) {
        assert_eq!((flag.bits(), Flag::bit_name(bit)), (1 << bit, Some(name)));
        assert_eq!(format!("{flag:?}"), format!("Flag({name})"));
    }
    assert_eq!((0..12).chain(32..40).find_map(Flag::bit_name), None);

    // A FLAG write keeps bits 12-30 and sets bit 31 exactly when an ERROR_MASK bit is set.
    let mut gte = Gte::new();
    for bit in 0..32 {
        gte.write_ctrl(CtrlReg::FLAG, 1 << bit);
        let kept = Flag::from_bits(1 << bit) & Flag::WRITE_MASK;
        let error = if Flag::ERROR_MASK.intersects(kept) { Flag::ERROR } else { Flag::empty() };
        assert_eq!(gte.flag(), kept | error, "bit {bit}");
    }
    gte.write_ctrl(CtrlReg::FLAG, u32::MAX);
    assert_eq!(gte.flag(), Flag::WRITE_MASK | Flag::ERROR);
    assert_eq!(format!("{:?}", Flag::from_bits(0x8000_0001)), "Flag(ERROR | 0x1)");
    assert_eq!(format!("{:?}", Flag::empty()), "Flag(0)");
}

// Save states hold the record itself: words that a register write would
// change (SXYP pushes the FIFO, IRGB sets IR1-IR3, LZCS sets LZCR) load as
// they are; and a loaded record runs as the original did.
#[test]
fn save_states_are_the_record_verbatim() {
    let mut rng = Rng::new(5);
    for _ in 0..200 {
        let words = rng.record();
        let mut gte = Gte::from_state(&words);
        assert_eq!(gte.save_state(), words);
        let mut original = gte.clone();
        let word = rng.next() as u32;
        gte.command(word);
        original.command(word);
        assert_eq!(gte.save_state(), original.save_state());
        gte.load_state(&words);
        assert_eq!(gte.save_state(), words);
    }
    let mut gte = Gte::new();
    gte.write_data(DataReg::SXYP, 0x0001_0002);
    gte.write_data(DataReg::LZCS, 0x00FF_0000);
    let saved = gte.save_state();
    assert_eq!(saved[DataReg::SXY2.index()], 0x0001_0002);
    assert_eq!(saved[DataReg::LZCR.index()], 8);
    assert_eq!(saved[DataReg::SXYP.index()], 0, "SXYP's word is not stored by its write");
    assert!(format!("{gte:?}").contains("SXY2: 0x00010002"));
}

// Random moves, reads and commands, the same for every Gte given the same
// seed: what each read gave, in order.
fn session(gte: &mut Gte, seed: u64) -> Vec<u32> {
    let mut rng = Rng::new(seed);
    let mut reads = Vec::new();
    for _ in 0..40 {
        let (r, word) = (rng.below(32) as usize, rng.word());
        match rng.below(5) {
            0 => gte.write_data(DataReg::ALL[r], word),
            1 => gte.write_ctrl(CtrlReg::ALL[r], word),
            2 => gte.command((rng.next() as u32 & !OPCODE_MASK) | Op::ALL[r % Op::ALL.len()].opcode()),
            _ => {}
        }
        reads.extend(DataReg::ALL.iter().map(|&d| gte.read_data(d)));
        reads.extend(CtrlReg::ALL.iter().map(|&c| gte.read_ctrl(c)));
    }
    reads
}

// A Gte restored from its words reads and runs as the original from then on;
// one rebuilt from what the registers read (the write of each read value)
// does not, which is why the words are the stored ones.
#[test]
fn a_restored_gte_goes_on_as_the_original() {
    let mut rng = Rng::new(41);
    let mut rebuilt_differs = 0;
    for seed in 0..300 {
        let mut original = Gte::from_words(rng.record());
        session(&mut original, 1000 + seed); // a history of moves and commands
        let words = original.to_words();
        let mut restored = Gte::from_words(words);
        assert_eq!((restored.to_words(), &restored), (words, &original));

        let mut rebuilt = Gte::new();
        for r in DataReg::ALL {
            rebuilt.write_data(r, original.read_data(r));
        }
        for r in CtrlReg::ALL {
            rebuilt.write_ctrl(r, original.read_ctrl(r));
        }
        let mut rebuilt_reads = session(&mut rebuilt, seed);
        let mut copy = original.clone_without_hooks();
        let expected = session(&mut copy, seed);
        assert_eq!(session(&mut restored, seed), expected, "seed {seed}");
        assert_eq!(restored.to_words(), copy.to_words(), "seed {seed}");
        rebuilt_reads.push(u32::from(rebuilt.to_words() != copy.to_words()));
        rebuilt_differs += usize::from(rebuilt_reads != expected);
    }
    assert!(rebuilt_differs > 0, "restoring through the reads went unnoticed");
}

// `{:#?}` as name-value pairs, in order.
fn shown(debug: &str) -> Vec<(String, u32)> {
    debug
        .lines()
        .filter_map(|line| {
            let (name, value) = line.trim().trim_end_matches(',').split_once(": 0x")?;
            Some((name.to_string(), u32::from_str_radix(value, 16).ok()?))
        })
        .collect()
}

// Debug shows each register as read_data and read_ctrl return it; stored_words
// the words themselves; == compares the words.
#[test]
fn debug_shows_what_the_cpu_reads_and_stored_words_what_is_stored() {
    let mut rng = Rng::new(7);
    let names = DataReg::ALL.iter().map(|r| r.name()).chain(CtrlReg::ALL.iter().map(|r| r.name()));
    for _ in 0..100 {
        let gte = Gte::from_words(rng.record());
        let reads =
            DataReg::ALL.iter().map(|&r| gte.read_data(r)).chain(CtrlReg::ALL.iter().map(|&r| gte.read_ctrl(r)));
        let expected: Vec<(String, u32)> = names.clone().map(String::from).zip(reads).collect();
        assert_eq!(shown(&format!("{gte:#?}")), expected);
        let stored: Vec<(String, u32)> = names.clone().map(String::from).zip(gte.to_words()).collect();
        assert_eq!(shown(&format!("{:#?}", gte.stored_words())), stored);
    }
    let mut gte = Gte::new();
    gte.write_data(DataReg::SZ3, 0xB02E_497C);
    assert!(format!("{gte:?}").contains("SZ3: 0x0000497c"), "{gte:?}");
    assert!(format!("{:?}", gte.stored_words()).starts_with("Stored { data: {VXY0: 0x00000000"));
    let mut same_reads = Gte::new();
    same_reads.write_data(DataReg::SZ3, 0x497C);
    assert_eq!((format!("{same_reads:?}"), same_reads == gte), (format!("{gte:?}"), false));
}

// The conversions and traits a Rust user reaches for, against the module.
#[test]
fn conversions_parsing_cycles_and_equality() {
    for (n, r) in DataReg::ALL.into_iter().enumerate() {
        assert_eq!((u32::from(r), usize::from(r), DataReg::try_from(n as u8)), (n as u32, n, Ok(r)));
    }
    for r in CtrlReg::ALL {
        assert_eq!(CtrlReg::try_from(u32::from(r) as u8), Ok(r));
    }
    assert_eq!(
        (DataReg::try_from(32_u8), CtrlReg::try_from(255_u8)),
        (Err(RegisterOutOfRange(32)), Err(RegisterOutOfRange(255)))
    );

    for op in Op::ALL {
        assert_eq!(op.mnemonic().parse::<Op>(), Ok(op));
        assert_eq!(op.to_string().parse::<Op>(), Ok(op));
        assert_eq!(op.cycles(), command_cycles(op.opcode()), "{op}");
        let command = Command::new(op).sf(true).lm(true);
        assert_eq!(command.cycles(), command_cycles(command.word()));
    }
    for m in Matrix::ALL {
        assert_eq!(Command::mvmva(m, Vector::IR, Translation::FC).cycles(), Op::MVMVA.cycles());
    }
    for bad in ["", "rtps", "RTPS ", "UNRECOGNISED", "0x01"] {
        assert_eq!(bad.parse::<Op>(), Err(ParseOpError(bad.to_string())));
    }
    assert_eq!("nop".parse::<Op>().unwrap_err().to_string(), r#""nop" is no GTE command (RTPS ... NCCT, in capitals)"#);

    assert_eq!(Flag::from_bits(0x8102_0000).to_string(), "ERROR | IR1_SAT | DIV_OVERFLOW");
    assert_eq!(
        (Flag::from_bits(0x1001).to_string(), Flag::empty().to_string()),
        ("IR0_SAT | 0x1".to_string(), "0".to_string())
    );

    // Gtes are equal by their 64 registers, hooks aside.
    let mut rng = Rng::new(3);
    let words = rng.record();
    let (mut a, mut b) = (Gte::from_state(&words), Gte::from_state(&words));
    b.set_vertex_hook(|_| {});
    assert_eq!(a, b);
    a.write_ctrl(CtrlReg::FLAG, Flag::IR0_SAT.bits() ^ a.read_ctrl(CtrlReg::FLAG));
    assert_ne!(a, b);
}
