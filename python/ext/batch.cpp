// Whole arrays at once: one command word over every record of an (N, 64)
// array, and the divider over arrays, each a plain C loop with the GIL
// released, so Python adds one call's cost however many records there are.
#include "arguments.h"
#include "bindings.h"

#include <cstddef>
#include <cstdint>

namespace psx_gte_python {

namespace {

// One vertex of run's `precise` output, an item of the dtype PRECISE_VERTEX.
struct PreciseSlot {
    int64_t screen_x, screen_y, z;
    uint32_t quotient;
    int16_t vx, vy, vz, sx2, sy2;
    uint16_t sz3;
};

py::handle record_dtype, precise_dtype; // psx_gte.RECORD, told by the package; PRECISE_VERTEX

// A row of `states` is a psx_gte_state: 64 native 32-bit words, data then
// control registers, whether uint32, int32 (the same bytes) or RECORD.
py::array states_arg(py::handle value, const char *function, const char *name) {
    py::array array = array_arg(value, function, name);
    const py::dtype dtype = array.dtype();
    const bool words = dtype.equal(py::dtype::of<uint32_t>()) || dtype.equal(py::dtype::of<int32_t>());
    // Compared only when needed: numpy's comparison of a word dtype with a structured one costs microseconds.
    const bool records = !words && record_dtype &&
                         (dtype.is(record_dtype) || dtype.equal(py::reinterpret_borrow<py::dtype>(record_dtype)));
    const auto shape = [&] { return py::str(value.attr("shape")).cast<std::string>(); };
    if (!words && !records)
        throw py::value_error(must_be(function, name) +
                              "of dtype uint32 or int32 (native byte order) or psx_gte.RECORD, got " +
                              py::str(py::handle(dtype)).cast<std::string>() + " (" + name +
                              ".astype(np.uint32) makes a copy " + function + " can take; " + function +
                              " changes it in place)");
    if (words && (array.ndim() != 2 || array.shape(1) != 64))
        throw py::value_error(must_be(function, name) + "of shape (N, 64), got " + shape() +
                              (array.ndim() == 1 && array.shape(0) == 64 ? " (one record: " + std::string(name) +
                                                                               ".reshape(1, 64))"
                                                                         : ""));
    if (records && array.ndim() != 1)
        throw py::value_error(must_be(function, name) + "of shape (N,) as psx_gte.RECORD, got " + shape() +
                              (array.ndim() == 2 && array.shape(1) == 1
                                   ? " (the view of an (N, 64) array as RECORD is (N, 1): [:, 0] of it is (N,))"
                                   : ""));
    check_layout(array, true, function, name);
    return array;
}

void store_precise(const psx_gte_precise_vertex *v, void *user) {
    PreciseSlot &slot = static_cast<PreciseSlot *>(user)[v->vertex];
    slot = {v->screen_x,
            v->screen_y,
            v->z,
            v->quotient,
            static_cast<int16_t>(v->vx),
            static_cast<int16_t>(v->vy),
            static_cast<int16_t>(v->vz),
            static_cast<int16_t>(v->sx2),
            static_cast<int16_t>(v->sy2),
            static_cast<uint16_t>(v->sz3)};
}

void run(py::handle states, py::handle word, py::handle precise) {
    const uint32_t w = word_arg(word, "run", "word");
    py::array array = states_arg(states, "run", "states");
    auto *records = reinterpret_cast<psx_gte_state *>(array.mutable_data());
    const auto n = static_cast<size_t>(array.shape(0));
    if (precise.is_none()) {
        const psx_gte_command_fn fn = psx_gte_command_entry(w); // looked up once, as a recompiler would
        py::gil_scoped_release unlocked;
        for (size_t i = 0; i < n; ++i)
            fn(&records[i], w);
        return;
    }
    py::array out = array_arg(precise, "run", "precise");
    if (!out.dtype().equal(py::reinterpret_borrow<py::dtype>(precise_dtype)))
        throw py::value_error(must_be("run", "precise") + "of dtype psx_gte.PRECISE_VERTEX, got " +
                              py::str(out.dtype()).cast<std::string>());
    if (out.ndim() != 2 || static_cast<size_t>(out.shape(0)) != n || out.shape(1) != 3)
        throw py::value_error(must_be("run", "precise") + "of shape (" + std::to_string(n) + ", 3), one row per record, got " +
                              py::str(precise.attr("shape")).cast<std::string>());
    check_layout(out, true, "run", "precise");
    auto *slots = static_cast<PreciseSlot *>(out.mutable_data());
    psx_gte_hooks hooks{nullptr, store_precise, nullptr};
    py::gil_scoped_release unlocked;
    for (size_t i = 0; i < n; ++i) {
        hooks.user = &slots[3 * i];
        psx_gte_command_with_hooks(&records[i], w, &hooks);
    }
}

// One register of every record written as the CPU writes it, side effects
// included: records[i]'s register `reg` (data, or control when `ctrl`) takes
// values[i], a uint32 array of one length with `records` (write_records' core).
void write_records(py::handle states, bool ctrl, int reg, py::handle values) {
    py::array array = states_arg(states, "write_records", "records");
    const py::array words = checked_uint32_array(values, 1, 0, false, "write_records", "values");
    if (words.shape(0) != array.shape(0))
        throw py::value_error("write_records: records and values must be of one length");
    auto *records = reinterpret_cast<psx_gte_state *>(array.mutable_data());
    const auto *v = static_cast<const uint32_t *>(words.data());
    const auto n = static_cast<size_t>(array.shape(0));
    py::gil_scoped_release unlocked;
    if (ctrl)
        for (size_t i = 0; i < n; ++i)
            psx_gte_write_ctrl(&records[i], reg, v[i]);
    else
        for (size_t i = 0; i < n; ++i)
            psx_gte_write_data(&records[i], reg, v[i]);
}

py::dtype make_precise_dtype() {
    py::list names, formats, offsets;
    const auto field = [&](const char *name, const char *format, size_t offset) {
        names.append(name);
        formats.append(format);
        offsets.append(offset);
    };
    field("screen_x", "=i8", offsetof(PreciseSlot, screen_x));
    field("screen_y", "=i8", offsetof(PreciseSlot, screen_y));
    field("z", "=i8", offsetof(PreciseSlot, z));
    field("quotient", "=u4", offsetof(PreciseSlot, quotient));
    field("vx", "=i2", offsetof(PreciseSlot, vx));
    field("vy", "=i2", offsetof(PreciseSlot, vy));
    field("vz", "=i2", offsetof(PreciseSlot, vz));
    field("sx2", "=i2", offsetof(PreciseSlot, sx2));
    field("sy2", "=i2", offsetof(PreciseSlot, sy2));
    field("sz3", "=u2", offsetof(PreciseSlot, sz3));
    return py::dtype(names, formats, offsets, sizeof(PreciseSlot));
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
    const py::dtype precise = make_precise_dtype();
    precise_dtype = precise.inc_ref(); // kept for the life of the process
    m.attr("PRECISE_VERTEX") = precise;
    m.def("_set_record_dtype", [](py::handle dtype) { record_dtype = dtype.inc_ref(); },
          "_set_record_dtype(dtype, /)\n--\n\nTells run psx_gte.RECORD, which the package makes at import.");
    m.def("_run", &run, py::arg("states"), py::arg("word"), py::arg("precise"),
          "_run(states, word, precise, /)\n--\n\n"
          "psx_gte.run's core: `states` (N, 64) uint32 or int32, or (N,) RECORD; `precise` None or\n"
          "(N, 3) PRECISE_VERTEX.");
    m.def("_write_records", &write_records, py::arg("records"), py::arg("ctrl"), py::arg("reg"), py::arg("values"),
          "_write_records(records, ctrl, reg, values, /)\n--\n\n"
          "psx_gte.write_records' core: register `reg` (control when `ctrl`) of each record written with\n"
          "values[i], a uint32 array of the records' length, as psx_gte_write_data or psx_gte_write_ctrl does.");
    m.def("_unr_divide_into", &unr_divide_into,
          "_unr_divide_into(n, d, out, /)\n--\n\n"
          "out[i] = unr_divide(n[i], d[i]) over three uint32 arrays of one length (unr_divide_array's core).");
}

} // namespace psx_gte_python
