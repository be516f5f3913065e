// Whole arrays at once: one command word over every record of an (N, 64)
// array, and the divider over arrays, each a plain C loop with the GIL
// released, so Python adds one call's cost however many records there are.
#include "arguments.h"
#include "bindings.h"

#include <cstddef>

namespace psx_gte_python {

namespace {

void run(py::handle states, py::handle word) {
    const uint32_t w = word_arg(word, "run", "word");
    py::array array = checked_uint32_array(states, 2, 64, true, "run", "states");
    // A row is a psx_gte_state: 64 native 32-bit words, data then control
    // registers (uint32 and int32 words may alias each other).
    auto *records = reinterpret_cast<psx_gte_state *>(array.mutable_data());
    const auto n = static_cast<size_t>(array.shape(0));
    const psx_gte_command_fn fn = psx_gte_command_entry(w); // looked up once, as a recompiler would
    py::gil_scoped_release unlocked;
    for (size_t i = 0; i < n; ++i)
        fn(&records[i], w);
}

// out[i] = psx_gte_unr_divide(n[i], d[i]) over three arrays of one size; the
// Python side broadcasts and converts.
void unr_divide_into(py::handle n, py::handle d, py::handle out) {
    const py::array a = checked_uint32_array(n, 1, 0, false, "unr_divide_array", "n");
    const py::array b = checked_uint32_array(d, 1, 0, false, "unr_divide_array", "d");
    py::array o = checked_uint32_array(out, 1, 0, true, "unr_divide_array", "out");
    if (a.shape(0) != o.shape(0) || b.shape(0) != o.shape(0))
        throw py::value_error("unr_divide_array: n, d and out must be of one length");
    const auto *pn = static_cast<const uint32_t *>(a.data());
    const auto *pd = static_cast<const uint32_t *>(b.data());
    auto *po = static_cast<uint32_t *>(o.mutable_data());
    const auto size = static_cast<size_t>(o.shape(0));
    py::gil_scoped_release unlocked;
    for (size_t i = 0; i < size; ++i)
        po[i] = psx_gte_unr_divide(pn[i], pd[i]);
}

} // namespace

void bind_batch(py::module_ &m) {
    m.def("run", &run,
          "run(states, word, /)\n--\n\n"
          "Runs one command word over every record of `states` in place: a C-contiguous\n"
          "numpy uint32 array of shape (N, 64), each row the 64 words Gte.state gives (data\n"
          "registers 0-31, then control 0-31). Each row ends as Gte.command(word) would leave\n"
          "it, FLAG included; no hook is called. The GIL is released while it runs, so other\n"
          "Python threads go on (they must not use `states` meanwhile).");
    m.def("_unr_divide_into", &unr_divide_into,
          "_unr_divide_into(n, d, out, /)\n--\n\n"
          "out[i] = unr_divide(n[i], d[i]) over three uint32 arrays of one length (unr_divide_array's core).");
}

} // namespace psx_gte_python
