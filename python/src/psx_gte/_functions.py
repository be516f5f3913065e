"""The compiled module's functions as plain Python functions, so that help() shows
their signatures and nothing of the binding (each keeps the compiled one's
docstring; the checks and their messages are the compiled module's). _functions.pyi
types them."""

from . import _core


def _documented_by(core):
    def attach(function):
        function.__doc__ = core.__doc__
        return function

    return attach


def run(states, word, /, *, precise=None):
    """Runs one command word over every record of `states`, in place.

    states: a C-contiguous array of shape (N, 64) and dtype uint32 or int32 (the same
    bytes), each row the 64 words Gte.state gives (data registers 0-31, then control
    0-31); or of shape (N,) and dtype RECORD. Each record ends as Gte.command(word) would
    leave it, FLAG included; no hook is called.

    precise: None, or an array of shape (N, 3) and dtype PRECISE_VERTEX that RTPS and
    RTPT fill as the precise hook would see them: precise[i, k] is vertex k of record i
    (RTPT fills slots 0-2, RTPS slot 0; other slots and other commands leave it as it
    was, so make it with numpy.zeros).

    The GIL is released while it runs, so other Python threads go on (they must not use
    these arrays meanwhile).
    """
    _core._run(states, word, precise)


@_documented_by(_core.unr_divide)
def unr_divide(n, d, /):
    return _core.unr_divide(n, d)


@_documented_by(_core.command_cycles)
def command_cycles(word, /):
    return _core.command_cycles(word)


@_documented_by(_core.disassemble)
def disassemble(word, /):
    return _core.disassemble(word)


@_documented_by(_core.word)
def word(op, *, sf=0, lm=0, mx=0, v=0, cv=0):
    return _core.word(op, sf=sf, lm=lm, mx=mx, v=v, cv=cv)


@_documented_by(_core.data_register_name)
def data_register_name(reg, /):
    return _core.data_register_name(reg)


@_documented_by(_core.control_register_name)
def control_register_name(reg, /):
    return _core.control_register_name(reg)


@_documented_by(_core.flag_bit_name)
def flag_bit_name(bit, /):
    return _core.flag_bit_name(bit)
