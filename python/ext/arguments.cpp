/*
 * Converts Python arguments to C++ values, or throws a Python exception whose text starts with the
 * function and argument names. Integers pass through integer_arg, which yields a Python int;
 * word_arg and ranged_arg then narrow it with to_long_long and test its range, and register_arg
 * puts an enum check in front of ranged_arg. Arrays are checked in checked_uint32_array for type,
 * dtype, shape and then memory layout. The enum handles are shared state: until set_register_enums
 * fills them, register_arg skips its enum check.
 */
#include "arguments.h"

#include <string>

namespace psx_gte_python {

std::string must_be(const char *function, const char *name) { return std::string(function) + ": " + name + " must be "; }

py::int_ integer_arg(py::handle value, const char *function, const char *name) {
    // bool is a subclass of int and would pass the index test, so it is refused by name. A float
    // has no __index__ and is refused too, while numpy integer scalars get through.
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
        throw py::type_error(must_be(function, name) + "an integer, got " + Py_TYPE(value.ptr())->tp_name + " " +
                             py::repr(value).cast<std::string>());
    PyObject *index = PyNumber_Index(value.ptr()); // fails only when the type's __index__ raises
    if (index == nullptr && PyErr_ExceptionMatches(PyExc_TypeError)) {
        // numpy arrays of more than one element refuse it in their own words, naming neither function nor argument.
        PyErr_Clear();
        throw py::type_error(must_be(function, name) + "an integer, got " + Py_TYPE(value.ptr())->tp_name);
    }
    // Any other exception from __index__ is still set in the interpreter and goes on to the caller
    // unchanged.
    if (index == nullptr)
        throw py::error_already_set();
    // PyNumber_Index returned a new reference; stealing it leaves the result as its one owner,
    // where borrowing would leak it.
    return py::reinterpret_steal<py::int_>(index);
}

namespace {

// The integer as a long long, or `outside` when it does not fit one.
long long to_long_long(const py::int_ &v, bool &outside) {
    int overflow = 0;
    // On overflow the result is -1, which is also a valid value, so callers must look at `outside`
    // before trusting the number.
    const long long result = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    outside = overflow != 0;
    return result;
}

} // namespace

namespace {

// psx_gte.Data and psx_gte.Ctrl once the package has told them; enum.Enum.
py::handle data_enum, ctrl_enum, any_enum;

// Whether `value` is an instance of `type` or of a type derived from it: a walk of its type's
// bases, without isinstance's call of the metaclass's __instancecheck__ (enum members need none).
bool is_a(py::handle value, py::handle type) {
    return PyType_IsSubtype(Py_TYPE(value.ptr()), reinterpret_cast<PyTypeObject *>(type.ptr())) != 0;
}

} // namespace

void set_register_enums(py::handle data, py::handle ctrl) {
    data_enum = data.inc_ref(); // kept for the life of the process
    ctrl_enum = ctrl.inc_ref();
    const py::object e = py::module_::import("enum").attr("Enum");
    // `e` drops its own reference on return, so the handle needs this extra one.
    any_enum = e.inc_ref();
}

int register_arg(py::handle value, RegisterKind kind, const char *function, const char *name) {
    const py::handle meant = kind == RegisterKind::data ? data_enum : ctrl_enum;
    // Plain ints skip the enum test. A member of the wrong enum is refused here even if its number
    // lies in 0..31, since the range check alone would accept it.
    if (!PyLong_CheckExact(value.ptr()) && any_enum && is_a(value, any_enum) && !is_a(value, meant))
        throw py::type_error(must_be(function, name) + (kind == RegisterKind::data ? "a data register" : "a control register") +
                             " (" + meant.attr("__name__").cast<std::string>() + " or 0..31), got " +
                             py::repr(value).cast<std::string>());
    return static_cast<int>(ranged_arg(value, 0, 31, function, name));
}

uint32_t word_arg(py::handle value, const char *function, const char *name) {
    const py::int_ v = integer_arg(value, function, name);
    bool outside = false;
    const long long n = to_long_long(v, outside);
    // Signed and unsigned spellings of a word are both accepted: -1 and 0xFFFFFFFF each return
    // 0xFFFFFFFF, as the cast below wraps modulo 2**32.
    if (outside || n < -0x80000000LL || n > 0xFFFFFFFFLL)
        throw py::value_error(must_be(function, name) + "a 32-bit word, -2**31 .. 2**32-1, got " +
                              py::repr(v).cast<std::string>());
    return static_cast<uint32_t>(n);
}

long long ranged_arg(py::handle value, long long lo, long long hi, const char *function, const char *name) {
    const py::int_ v = integer_arg(value, function, name);
    bool outside = false;
    const long long n = to_long_long(v, outside);
    if (outside || n < lo || n > hi)
        throw py::value_error(must_be(function, name) + "in " + std::to_string(lo) + ".." + std::to_string(hi) +
                              ", got " + py::repr(v).cast<std::string>());
    return n;
}

py::array array_arg(py::handle value, const char *function, const char *name) {
    if (!py::isinstance<py::array>(value))
        throw py::type_error(must_be(function, name) + "a numpy.ndarray, got " + Py_TYPE(value.ptr())->tp_name);
    // Takes another reference to the same array without copying, so writes through the result
    // reach the caller's data.
    return py::reinterpret_borrow<py::array>(value);
}

void check_layout(const py::array &array, bool writable, const char *function, const char *name) {
    const int flags = array.flags();
    if ((flags & py::array::c_style) == 0)
        throw py::value_error(must_be(function, name) + "C-contiguous (numpy.ascontiguousarray makes it so)");
    if ((flags & py::detail::npy_api::NPY_ARRAY_ALIGNED_) == 0)
        throw py::value_error(must_be(function, name) + "aligned to its items' size");
    if (writable && !array.writeable())
        throw py::value_error(must_be(function, name) + "writable");
}

py::array checked_uint32_array(py::handle value, int ndim, py::ssize_t columns, bool writable, const char *function,
                               const char *name) {
    py::array array = array_arg(value, function, name);
    if (!array.dtype().equal(py::dtype::of<uint32_t>()))
        throw py::value_error(must_be(function, name) + "of dtype uint32 (native byte order), got " +
                              py::str(array.dtype()).cast<std::string>());
    // The dimension count is compared first, so shape(ndim - 1) is read only where that axis
    // exists. With columns of 0 or less the last axis may have any length.
    if (array.ndim() != ndim || (columns > 0 && array.shape(ndim - 1) != columns))
        throw py::value_error(must_be(function, name) + "of shape " +
                              (ndim == 2 ? "(N, " + std::to_string(columns) + ")" : std::string("(N,)")) + ", got " +
                              py::str(value.attr("shape")).cast<std::string>());
    check_layout(array, writable, function, name);
    return array;
}

} // namespace psx_gte_python
