"""Gte: register moves, state, copies and per-object hooks."""

import copy
import gc
import pickle
import sys
import threading
import weakref

import numpy as np
import pytest

import psx_gte
from psx_gte import Col, Ctrl, Data, Flag, Gte, Op, word

RTPS = word(Op.RTPS, sf=1)
RTPT = word(Op.RTPT, sf=1)


def camera(gte: Gte) -> Gte:
    """Identity rotation, H = 1000, the screen centre at (160, 120)."""
    for r in (Ctrl.RT11RT12, Ctrl.RT22RT23, Ctrl.RT33):
        gte.write_ctrl(r, 0x1000)
    gte.write_ctrl(Ctrl.H, 1000)
    gte.write_ctrl(Ctrl.OFX, 160 << 16)
    gte.write_ctrl(Ctrl.OFY, 120 << 16)
    return gte


def put_vertex(gte: Gte, n: int, x: int, y: int, z: int) -> None:
    gte.write_data(2 * n, (y & 0xFFFF) << 16 | (x & 0xFFFF))
    gte.write_data(2 * n + 1, z)


def test_rtps_projects_a_vertex():
    gte = camera(Gte())
    put_vertex(gte, 0, 100, 50, 1000)
    gte.command(RTPS)
    assert gte.read_data(Data.SXY2) == 170 << 16 | 260
    assert gte.read_data(Data.SZ3) == 1000
    assert gte.read_ctrl(Ctrl.FLAG) == 0
    gte.write_ctrl(Ctrl.H, 3000)  # quotient 3.0 clamps to 0x1FFFF: divide overflow
    gte.command(RTPS)
    assert Flag(gte.read_ctrl(Ctrl.FLAG)) == Flag.ERROR | Flag.DIV_OVERFLOW


@pytest.mark.parametrize(
    "reg, written, read",
    [
        (Data.VZ0, 0x0001_8000, 0xFFFF_8000),  # a 16-bit view, sign-extended
        (Data.SZ1, 0xFFFF_1234, 0x0000_1234),  # zero-extended
        (Data.IRGB, 0x7FFF, 0x7FFF),  # sets IR1-IR3; reads back packed from them
        (Data.LZCS, 0x0000_FFFF, 0x0000_FFFF),
        (Data.LZCR, 5, 0),  # ignores writes
        (Data.SXYP, 0x0012_0034, 0x0012_0034),  # pushes the FIFO; reads SXY2
    ],
)
def test_data_register_views_and_side_effects(reg, written, read):
    gte = Gte()
    gte.write_data(reg, written)
    assert gte.read_data(reg) == read


def test_side_effects_reach_other_registers():
    gte = Gte()
    gte.write_data(Data.IRGB, 0x1F << 10 | 0x10 << 5 | 0x01)
    assert [gte.read_data(r) for r in (Data.IR1, Data.IR2, Data.IR3)] == [0x80, 0x800, 0xF80]
    gte.write_data(Data.LZCS, 0x0000_FFFF)
    assert gte.read_data(Data.LZCR) == 16
    for v in (1, 2, 3):
        gte.write_data(Data.SXYP, v)
    assert [gte.read_data(r) for r in (Data.SXY0, Data.SXY1, Data.SXY2)] == [1, 2, 3]


def test_control_registers_and_flag_write():
    gte = Gte()
    gte.write_ctrl(Ctrl.H, 0xFFFF)
    assert gte.read_ctrl(Ctrl.H) == 0xFFFF_FFFF  # the hardware sign-extends H when read
    gte.write_ctrl(Ctrl.FLAG, 0xFFFF_FFFF)
    assert gte.read_ctrl(Ctrl.FLAG) == Flag.WRITE_MASK | Flag.ERROR
    gte.write_ctrl(Ctrl.FLAG, Flag.IR0_SAT)  # not an error bit: bit 31 stays clear
    assert gte.read_ctrl(Ctrl.FLAG) == Flag.IR0_SAT


@pytest.mark.parametrize("reg", [0, 30, np.int64(14), np.uint8(26), Data.SXY2])
def test_registers_by_number_or_name(reg):
    gte = Gte()
    gte.write_data(reg, 0x1234_5678)
    gte.write_ctrl(int(reg), 0x4321)  # a Data member is no control register: a plain number is
    assert gte.state[int(reg)] == 0x1234_5678 and gte.state[32 + int(reg)] == 0x4321


def test_negative_words_are_the_same_words():
    gte = Gte()
    gte.write_data(Data.MAC0, -1)
    assert gte.read_data(Data.MAC0) == 0xFFFF_FFFF
    gte.write_data(Data.MAC0, -(2**31))
    assert gte.read_data(Data.MAC0) == 0x8000_0000


def test_state_load_state_copy_and_reset():
    gte = camera(Gte())
    put_vertex(gte, 0, -7, 9, 600)
    state = gte.state
    assert state.dtype == np.uint32 and state.shape == (64,)
    assert state[Data.VZ0] == 600 and state[Col.H] == 1000
    with pytest.raises(ValueError, match="read-only"):
        state[Data.VZ0] = 1  # a stray write raises rather than change a copy
    editable = gte.state.copy()
    editable[Data.VZ0] = 1
    assert gte.read_data(Data.VZ0) == 600
    assert Gte(editable).read_data(Data.VZ0) == 1 and Gte(state=None).state.sum() == 0

    twin = gte.copy()
    twin.command(RTPS)
    assert gte.read_data(Data.SZ3) == 0 and twin.read_data(Data.SZ3) == 600  # independent afterwards
    for other in (copy.copy(gte), copy.deepcopy(gte)):
        assert np.array_equal(other.state, gte.state)

    # load_state stores the words verbatim: LZCR as given, no IRGB side effect.
    words = list(range(1, 65))
    other = Gte()
    other.load_state(words)
    assert other.state.tolist() == words
    other.load_state(np.arange(64, dtype=np.uint32)[::-1])  # any strides
    assert other.state.tolist() == list(range(63, -1, -1))
    other.reset()
    assert not other.state.any()


def test_pickles_keep_registers_not_hooks_and_repr_shows_registers():
    gte = camera(Gte())
    put_vertex(gte, 0, 100, 50, 1000)
    gte.command(RTPS)
    gte.set_vertex_hook(print)
    assert repr(gte) == (
        "<psx_gte.Gte SXY2=0x00aa0104 SZ3=0x03e8 IR1=0x00000064 IR2=0x00000032 IR3=0x000003e8 "
        "MAC0=0x00000000 FLAG=0x00000000 hooks: vertex>"
    )
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        restored = pickle.loads(pickle.dumps(gte, protocol))
        assert type(restored) is Gte and np.array_equal(restored.state, gte.state), protocol
        assert repr(restored).endswith("hooks: none>"), protocol
    gte.set_precise_vertex_hook(print)
    assert repr(gte).endswith("hooks: vertex, precise>")


def test_load_state_checks_every_word_before_storing_any():
    gte = Gte()
    gte.write_data(Data.MAC1, 5)
    with pytest.raises(ValueError, match=r"state\[63\]"):
        gte.load_state([0] * 63 + [2**32])
    assert gte.read_data(Data.MAC1) == 5


# Hooks.


def recording_hooks(gte: Gte):
    plain, precise = [], []
    gte.set_vertex_hook(lambda *args: plain.append(args))
    gte.set_precise_vertex_hook(precise.append)
    return plain, precise


def test_hooks_see_each_vertex_and_leave_results_alone():
    gte = camera(Gte())
    for n, (x, y, z) in enumerate([(100, 50, 1000), (-200, 30, 2000), (5, -5, 500)]):
        put_vertex(gte, n, x, y, z)
    plain_run = gte.copy()
    plain_run.set_vertex_hook(None)
    plain_run.set_precise_vertex_hook(None)

    plain, precise = recording_hooks(gte)
    gte.command(RTPT)
    plain_run.command(RTPT)
    assert np.array_equal(gte.state, plain_run.state)

    sxy = [gte.read_data(r) for r in (Data.SXY0, Data.SXY1, Data.SXY2)]
    sz = [gte.read_data(r) for r in (Data.SZ1, Data.SZ2, Data.SZ3)]
    as_screen = [((s & 0xFFFF) ^ 0x8000) - 0x8000 for s in sxy], [(s >> 16 ^ 0x8000) - 0x8000 for s in sxy]
    assert plain == [(100, 50, 1000, 260, 170), (-200, 30, 2000, 60, 135), (5, -5, 500, 169, 110)]  # H / SZ = 2.0 saturates at 0x1FFFF
    assert [(v.sx2, v.sy2) for v in precise] == list(zip(*as_screen))
    assert [v.vertex for v in precise] == [0, 1, 2] and [v.sz3 for v in precise] == sz
    first = precise[0]
    assert isinstance(first, psx_gte.PreciseVertex)
    assert (first.vx, first.vy, first.vz, first.quotient) == (100, 50, 1000, 0x10000)
    assert first.screen_x >> 16 == 260 and first.screen_y >> 16 == 170  # 16 fraction bits


def test_hooks_of_two_objects_do_not_cross():
    a, b = camera(Gte()), camera(Gte())
    put_vertex(a, 0, 1, 1, 1000)
    put_vertex(b, 0, 2, 2, 1000)
    seen_a, seen_b = [], []
    # A's hook runs a command on B from inside A's command: each object's own hook applies.
    a.set_vertex_hook(lambda vx, *_: (seen_a.append(vx), b.command(RTPS)))
    b.set_vertex_hook(lambda vx, *_: seen_b.append(vx))
    a.command(RTPS)
    assert seen_a == [1] and seen_b == [2]
    b.set_vertex_hook(None)
    a.command(RTPS)
    assert seen_a == [1, 1] and seen_b == [2]


def test_hooks_of_objects_on_threads_do_not_cross(request):
    # Each thread's object marks its vertices with its own vx; a hook set module-wide
    # (or shared) would show another thread's marks. The hooks run Python code, and a
    # short switch interval makes the interpreter switch threads inside commands.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    request.addfinalizer(lambda: sys.setswitchinterval(interval))
    rounds, workers = 400, 4
    seen = {n: [] for n in range(workers)}
    start = threading.Barrier(workers)

    def work(n):
        gte = camera(Gte())
        for v in range(3):
            put_vertex(gte, v, n, v, 1000)
        gte.set_vertex_hook(lambda vx, *_: seen[n].append(vx))
        start.wait()
        for _ in range(rounds):
            gte.command(RTPT)

    threads = [threading.Thread(target=work, args=(n,)) for n in range(workers)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for n in range(workers):
        assert seen[n] == [n] * (3 * rounds)


def test_a_raising_hook_ends_its_calls_and_the_error_comes_out():
    gte = camera(Gte())
    for n in range(3):
        put_vertex(gte, n, 10 * n, 0, 1000 + n)
    reference = gte.copy()
    reference.command(RTPT)
    calls = []

    def hook(vx, *_):
        calls.append(vx)
        raise RuntimeError("stop")

    gte.set_vertex_hook(hook)
    gte.set_precise_vertex_hook(lambda v: calls.append("precise"))
    with pytest.raises(RuntimeError, match="stop"):
        gte.command(RTPT)
    assert calls == [0]  # no call after the error, not even the precise hook of that vertex
    assert np.array_equal(gte.state, reference.state)  # the command still ran to its end
    gte.set_vertex_hook(None)
    gte.command(RTPT)  # the object works on
    assert calls == [0, "precise", "precise", "precise"]


def test_a_hook_may_replace_itself_and_read_registers():
    gte = camera(Gte())
    for n in range(3):
        put_vertex(gte, n, n, 0, 1000)
    seen = []

    def first(vx, vy, vz, sx2, sy2):
        seen.append(("first", gte.read_data(Data.SZ3), gte.read_ctrl(Ctrl.FLAG)))
        gte.set_vertex_hook(lambda *args: seen.append(("second", args[0])))

    gte.set_vertex_hook(first)
    gte.command(RTPT)
    assert seen == [("first", 1000, 0), ("second", 1), ("second", 2)]


def test_a_hook_may_run_a_command_on_its_own_object():
    # The inner command runs at once on the registers as they are; the outer one goes on
    # with the registers the inner one left (AVSZ3 writes OTZ and MAC0, which RTPT does
    # not read; RTPT's last vertex writes MAC0 again).
    gte = camera(Gte())
    for n in range(3):
        put_vertex(gte, n, 10 * n, 0, 1000 + 100 * n)
    gte.write_ctrl(Ctrl.ZSF3, 0x555)
    reference = gte.copy()
    reference.command(RTPT)
    otz = []

    def average_depth(*_):
        gte.command(word(Op.AVSZ3))
        otz.append(gte.read_data(Data.OTZ))

    gte.set_vertex_hook(average_depth)
    gte.command(RTPT)
    assert otz == [333, 699, 1099]  # 0x555 / 0x1000 of the depth FIFO's last three, one vertex more each time
    changed = np.flatnonzero(gte.state != reference.state)
    assert changed.tolist() == [Data.OTZ] and gte.read_data(Data.OTZ) == otz[-1]


def test_an_object_whose_hook_refers_to_it_is_collected():
    class Marker:
        pass

    def make_cycle():
        gte, marker = Gte(), Marker()
        gte.set_vertex_hook(lambda *_: (gte.read_data(Data.SZ3), marker))  # gte -> hook -> gte
        return weakref.ref(marker)

    gone = make_cycle()
    gc.collect()
    assert gone() is None
