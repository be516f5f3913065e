"""Bad input: the exception type and a message naming the function and the argument."""

import numpy as np
import pytest

import psx_gte
from psx_gte import Col, Ctrl, Data, Flag, Gte

gte = Gte()
records = np.zeros((2, 64), np.uint32)

CASES = [
    # Not integers: TypeError.
    (lambda: gte.write_data(1.5, 0), TypeError, "write_data: reg must be an integer, got float 1.5"),
    (lambda: gte.write_data(0, "3"), TypeError, "write_data: value must be an integer, got str '3'"),
    (lambda: gte.read_ctrl(None), TypeError, "read_ctrl: reg must be an integer, got NoneType"),
    (lambda: gte.command(True), TypeError, "command: word must be an integer, got bool True"),
    (lambda: gte.write_ctrl(0, np.float32(1)), TypeError, "write_ctrl: value must be an integer, got numpy.float32"),
    (lambda: psx_gte.unr_divide(1, 2.0), TypeError, "unr_divide: d must be an integer"),
    (lambda: psx_gte.word("RTPS"), TypeError, "word: op must be an integer"),
    (lambda: psx_gte.disassemble(1j), TypeError, "disassemble: word must be an integer"),
    (lambda: psx_gte.flag_bit_name(3.0), TypeError, "flag_bit_name: bit must be an integer"),
    (lambda: gte.load_state([0] * 63 + ["x"]), TypeError, r"load_state: state\[63\] must be an integer"),
    (lambda: gte.load_state(5), TypeError, "load_state: state must be a uint32 array or a sequence of 64 integers, got int"),
    (lambda: gte.set_vertex_hook(5), TypeError, "set_vertex_hook: hook must be callable or None, got int"),
    (lambda: psx_gte.run(records.tolist(), 1), TypeError, "run: states must be a numpy.ndarray, got list"),
    (lambda: psx_gte.run(records, 1.0), TypeError, "run: word must be an integer"),
    (lambda: psx_gte.run(1, records), TypeError, "run: word must be an integer, got numpy.ndarray"),
    # A register of the other kind, or a number that is no register: the C interface would take it modulo 32.
    (lambda: gte.read_data(Ctrl.FLAG), TypeError, r"read_data: reg must be a data register \(Data or 0\.\.31\), got <Ctrl.FLAG: 31>"),
    (lambda: gte.write_ctrl(Data.SXY2, 1), TypeError, r"write_ctrl: reg must be a control register \(Ctrl or 0\.\.31\), got <Data.SXY2: 14>"),
    (lambda: gte.write_data(Col.H, 1), TypeError, "write_data: reg must be a data register .*got <Col.H: 58>"),
    (lambda: gte.read_ctrl(Flag.ERROR), TypeError, "read_ctrl: reg must be a control register"),
    (lambda: psx_gte.control_register_name(Data.VZ0), TypeError, "control_register_name: reg must be a control register"),
    (lambda: gte.read_data(40), ValueError, r"read_data: reg must be in 0\.\.31, got 40"),
    (lambda: gte.write_data(2**70, 7), ValueError, r"write_data: reg must be in 0\.\.31, got 1180591620717411303424"),
    (lambda: gte.write_ctrl(-1, 0), ValueError, r"write_ctrl: reg must be in 0\.\.31, got -1"),
    (lambda: psx_gte.data_register_name(np.int64(32)), ValueError, r"data_register_name: reg must be in 0\.\.31, got 32"),
    # Integers out of range: ValueError.
    (lambda: gte.write_data(0, 2**32), ValueError, r"write_data: value must be a 32-bit word, -2\*\*31 .. 2\*\*32-1, got 4294967296"),
    (lambda: gte.write_ctrl(0, -(2**31) - 1), ValueError, "write_ctrl: value must be a 32-bit word, .* got -2147483649"),
    (lambda: gte.command(2**64), ValueError, "command: word must be a 32-bit word"),
    (lambda: psx_gte.unr_divide(-(2**40), 1), ValueError, "unr_divide: n must be a 32-bit word"),
    (lambda: psx_gte.word(64), ValueError, r"word: op must be in 0\.\.63, got 64"),
    (lambda: psx_gte.word(1, sf=2), ValueError, r"word: sf must be in 0\.\.1, got 2"),
    (lambda: psx_gte.word(1, cv=-1), ValueError, r"word: cv must be in 0\.\.3, got -1"),
    (lambda: gte.load_state([0] * 65), ValueError, "load_state: state must be a sequence of 64 words, got 65"),
    (lambda: Gte([0] * 63), ValueError, "Gte: state must be a sequence of 64 words, got 63"),
    (lambda: Gte(state=np.zeros(64, np.float64)), ValueError, "Gte: state must be of dtype uint32 or int32"),
    (lambda: gte.load_state([0] * 63 + [2**32]), ValueError, r"load_state: state\[63\] must be a 32-bit word"),
    # Arrays of the wrong shape, dtype or layout: ValueError.
    (lambda: gte.load_state(np.zeros(64, np.int64)), ValueError, "load_state: state must be of dtype uint32 .*got int64"),
    (lambda: gte.load_state(np.zeros((2, 32), np.uint32)), ValueError, r"load_state: state must be of shape \(64,\), got \(2, 32\)"),
    (lambda: psx_gte.run(np.zeros((2, 63), np.uint32), 1), ValueError, r"run: states must be of shape \(N, 64\), got \(2, 63\)"),
    (lambda: psx_gte.run(np.zeros(64, np.uint32), 1), ValueError, r"run: states must be of shape \(N, 64\), got \(64,\)"),
    (lambda: psx_gte.run(np.zeros((2, 64), np.int64), 1), ValueError, r"run: states must be of dtype uint32 or int32 .*got int64 \(states.astype\(np.uint32\) makes a copy"),
    (lambda: psx_gte.run(np.zeros((2, 64), ">u4"), 1), ValueError, r"run: states must be of dtype uint32 or int32 \(native byte order\) or psx_gte.RECORD, got >u4"),
    (lambda: psx_gte.run(np.zeros((2, 64), np.uint32).view(psx_gte.RECORD), 1), ValueError, r"run: states must be of shape \(N,\) as psx_gte.RECORD, got \(2, 1\) \(the view of an \(N, 64\) array as RECORD is \(N, 1\): \[:, 0\] of it is \(N,\)\)"),
    (lambda: psx_gte.run(np.zeros(64, np.uint32), 1), ValueError, r"run: states must be of shape \(N, 64\), got \(64,\) \(one record: states.reshape\(1, 64\)\)"),
    (lambda: psx_gte.write_records(records, "IR9", 0), ValueError, r"write_records: register must be a register's mnemonic \('IR1', 'TRZ', 'SXYP'\), got 'IR9'"),
    (lambda: psx_gte.write_records(records, 9, 0), TypeError, "write_records: register must be a mnemonic or a Data, Ctrl or Col member, got int 9"),
    (lambda: psx_gte.write_records(records, "TRZ", 2**32), ValueError, r"write_records: values must hold 32-bit words, -2\*\*31 .. 2\*\*32-1, got values 4294967296"),
    (lambda: psx_gte.write_records(records, "TRZ", [1.5, 2]), ValueError, "write_records: values must be an array of integers, got dtype float64"),
    (lambda: psx_gte.write_records(records, "TRZ", [1, 2, 3]), ValueError, r"write_records: values must be one value or one per record \(2\), got shape \(3,\)"),
    (lambda: psx_gte.write_records(records.tolist(), "TRZ", 1), TypeError, "write_records: records must be a numpy.ndarray, got list"),
    (lambda: psx_gte.write_records(np.zeros((2, 64), np.int64), "TRZ", 1), ValueError, r"write_records: records must be of dtype uint32 or int32 .*got int64 \(records.astype\(np.uint32\) makes a copy write_records can take"),
    (lambda: psx_gte.write_records(np.zeros((2, 63), np.uint32), Ctrl.TRZ, 1), ValueError, r"write_records: records must be of shape \(N, 64\), got \(2, 63\)"),
    (lambda: psx_gte.write_records(np.frombuffer(bytes(512), np.uint32).reshape(2, 64), "TRZ", 1), ValueError, "write_records: records must be writable"),
    (lambda: psx_gte.run(records, 1, precise=np.zeros((2, 3), np.int64)), ValueError, "run: precise must be of dtype psx_gte.PRECISE_VERTEX, got int64"),
    (lambda: psx_gte.run(records, 1, precise=np.zeros((2, 1), psx_gte.PRECISE_VERTEX)), ValueError, r"run: precise must be of shape \(2, 3\), one row per record, got \(2, 1\)"),
    (lambda: psx_gte.run(records, 1, precise=np.zeros((3, 2), psx_gte.PRECISE_VERTEX).T), ValueError, "run: precise must be C-contiguous"),
    (lambda: psx_gte.run(records, 1, precise=[]), TypeError, "run: precise must be a numpy.ndarray, got list"),
    (lambda: psx_gte.pack16([0x10000], 0), ValueError, r"pack16: lo must be 16-bit values, -0x8000 \.\. 0xFFFF, got 65536 \.\. 65536"),
    (lambda: psx_gte.pack16(0, [1.0]), ValueError, "pack16: hi must be an array of integers, got dtype float64"),
    (lambda: psx_gte.halves([2**32]), ValueError, r"halves: words must hold 32-bit words"),
    (lambda: psx_gte.run(np.zeros((64, 2), np.uint32).T, 1), ValueError, "run: states must be C-contiguous"),
    (lambda: psx_gte.run(np.zeros((2, 128), np.uint32)[:, ::2], 1), ValueError, "run: states must be C-contiguous"),
    (lambda: psx_gte.run(np.frombuffer(bytes(513), np.uint32, 128, 1).reshape(2, 64), 1), ValueError, "run: states must be aligned"),
    (lambda: psx_gte.run(np.frombuffer(bytes(512), np.uint32).reshape(2, 64), 1), ValueError, "run: states must be writable"),
    (lambda: psx_gte.unr_divide_array([1.5], [1]), ValueError, "unr_divide_array: n must be an array of integers, got dtype float64"),
    (lambda: psx_gte.unr_divide_array([1], [2**33]), ValueError, r"unr_divide_array: d must hold 32-bit words, .* got values 8589934592"),
    (lambda: psx_gte.unr_divide_array([1, 2], [1, 2, 3]), ValueError, r"unr_divide_array: n and d must broadcast together, got shapes \(2,\) and \(3,\)"),
]


@pytest.mark.parametrize("call, error, message", CASES, ids=[c[2][:48] for c in CASES])
def test_bad_input_is_named(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_nothing_is_stored_on_bad_input():
    g = Gte()
    g.write_data(0, 7)
    for bad in (lambda: g.write_data(0, 2**32), lambda: g.write_data(0.0, 1), lambda: g.command(-(2**31) - 1)):
        with pytest.raises((TypeError, ValueError)):
            bad()
    assert g.read_data(0) == 7 and not g.state[1:].any()
