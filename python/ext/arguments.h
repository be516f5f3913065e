// Python arguments to the C interface's types, with the errors the package
// promises: TypeError for what is not an integer, ValueError for an integer
// out of range or an array of the wrong kind, each naming the function and
// the argument ("write_data: value must be ...").
#ifndef PSX_GTE_PYTHON_ARGUMENTS_H
#define PSX_GTE_PYTHON_ARGUMENTS_H

#include "psx/gte.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace psx_gte_python {

namespace py = pybind11;

// Any integer (anything with __index__, numpy's integers included, but not
// bool, whose use as a number is almost always a slip).
py::int_ integer_arg(py::handle value, const char *function, const char *name);

// Which register file a register argument names.
enum class RegisterKind { data, ctrl };

// The enum classes the package makes from the module's names (psx_gte.Data
// and psx_gte.Ctrl), told once when it is imported, so that a member of one
// is refused where the other is meant.
void set_register_enums(py::handle data, py::handle ctrl);

// A register number 0..31 of `kind`: a plain integer or a member of that
// kind's enum. Another enum's member (Ctrl.FLAG where a data register is
// meant) is a TypeError, a number outside 0..31 a ValueError: the C interface
// would take it modulo 32, a different register from the one meant.
int register_arg(py::handle value, RegisterKind kind, const char *function, const char *name);

// A 32-bit word: an integer in -2**31 .. 2**32-1, so that either view of the
// word is accepted (-1 and 0xFFFFFFFF are the same word).
uint32_t word_arg(py::handle value, const char *function, const char *name);

// An integer in lo..hi.
long long ranged_arg(py::handle value, long long lo, long long hi, const char *function, const char *name);

// An aligned, C-contiguous numpy array of native uint32 that has `ndim`
// dimensions, the last of them `columns` long (0: any), and is writable when
// `writable` says so.
py::array checked_uint32_array(py::handle value, int ndim, py::ssize_t columns, bool writable, const char *function,
                               const char *name);

// `value` as a numpy array (TypeError if it is none).
py::array array_arg(py::handle value, const char *function, const char *name);

// That `array` is C-contiguous, aligned and, when `writable` says so, writable.
void check_layout(const py::array &array, bool writable, const char *function, const char *name);

// "function: name must be " (the start of every message here).
std::string must_be(const char *function, const char *name);

} // namespace psx_gte_python

#endif
