/*
 * Turns Python objects into the C integers and checked arrays the bindings work with, and raises
 * errors that name the calling function and argument. The integer converters share one path:
 * integer_arg yields a Python int, to_long_long narrows it and reports overflow, and the caller
 * then masks it or tests its range. Arrays are checked but never converted, so the caller works on
 * the very memory Python passed in. No state is kept between calls.
 */
#include "arguments.h"

#include <string>

namespace psx_gte_python {

namespace {

std::string prefix(const char *function, const char *name) {
    return std::string(function) + ": " + name + " must be ";
}

} // namespace

py::int_ integer_arg(py::handle value, const char *function, const char *name) {
    // bool is a subclass of int and would pass PyIndex_Check, so it needs a test of its own.
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
        throw py::type_error(prefix(function, name) + "an integer, got " + Py_TYPE(value.ptr())->tp_name + " " +
                             py::repr(value).cast<std::string>());
    PyObject *index = PyNumber_Index(value.ptr()); // fails only when the type's __index__ raises
    if (index == nullptr)
        throw py::error_already_set();
    // PyNumber_Index returned a new reference; stealing it hands that one to the py::int_ without
    // a second count.
    return py::reinterpret_steal<py::int_>(index);
}

namespace {

// The integer as a long long, or `outside` when it does not fit one.
long long to_long_long(const py::int_ &v, bool &outside) {
    int overflow = 0;
    const long long result = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    // On overflow the result is -1, which is also a valid value, so callers must look at `outside`
    // before they use it.
    outside = overflow != 0;
    return result;
}

} // namespace

int register_arg(py::handle value, const char *function, const char *name) {
    const py::int_ v = integer_arg(value, function, name);
    bool outside = false;
    const long long n = to_long_long(v, outside);
    if (!outside)
        return static_cast<int>(n & 31);
    // Python's & is two's complement on integers of any size: -1 & 31 == 31.
    return py::int_(v & py::int_(31)).cast<int>();
}

uint32_t word_arg(py::handle value, const char *function, const char *name) {
    const py::int_ v = integer_arg(value, function, name);
    bool outside = false;
    const long long n = to_long_long(v, outside);
    // -1 passes and becomes 0xFFFFFFFF in the cast below, while 0x100000000 is refused rather than
    // wrapped to 0.
    if (outside || n < -0x80000000LL || n > 0xFFFFFFFFLL)
        throw py::value_error(prefix(function, name) + "a 32-bit word, -2**31 .. 2**32-1, got " +
                              py::repr(v).cast<std::string>());
    return static_cast<uint32_t>(n);
}

long long ranged_arg(py::handle value, long long lo, long long hi, const char *function, const char *name) {
    const py::int_ v = integer_arg(value, function, name);
    bool outside = false;
    const long long n = to_long_long(v, outside);
    if (outside || n < lo || n > hi)
        throw py::value_error(prefix(function, name) + "in " + std::to_string(lo) + ".." + std::to_string(hi) +
                              ", got " + py::repr(v).cast<std::string>());
    return n;
}

py::array checked_uint32_array(py::handle value, int ndim, py::ssize_t columns, bool writable, const char *function,
                               const char *name) {
    if (!py::isinstance<py::array>(value))
        throw py::type_error(prefix(function, name) + "a numpy.ndarray, got " + Py_TYPE(value.ptr())->tp_name);
    auto array = py::reinterpret_borrow<py::array>(value);
    const std::string shape = py::str(value.attr("shape")).cast<std::string>();
    if (!array.dtype().equal(py::dtype::of<uint32_t>()))
        throw py::value_error(prefix(function, name) + "of dtype uint32 (native byte order), got " +
                              py::str(array.dtype()).cast<std::string>());
    // ndim is compared first, so shape(ndim - 1) is asked only of an array that has that
    // dimension.
    if (array.ndim() != ndim || (columns > 0 && array.shape(ndim - 1) != columns))
        throw py::value_error(prefix(function, name) + "of shape " +
                              (ndim == 2 ? "(N, " + std::to_string(columns) + ")" : std::string("(N,)")) + ", got " +
                              shape);
    const int flags = array.flags();
    // Callers walk the data through a bare pointer, so a strided view such as every second element
    // of a longer array must stop here.
    if ((flags & py::array::c_style) == 0)
        throw py::value_error(prefix(function, name) + "C-contiguous (numpy.ascontiguousarray makes it so)");
    if ((flags & py::detail::npy_api::NPY_ARRAY_ALIGNED_) == 0)
        throw py::value_error(prefix(function, name) + "aligned to 4 bytes");
    if (writable && !array.writeable())
        throw py::value_error(prefix(function, name) + "writable");
    return array;
}

} // namespace psx_gte_python
