// psx_gte.Gte: one coprocessor, a psx_gte_state and this object's two hooks.
// Commands of an object with hooks run through psx_gte_command_with_hooks with
// hooks made for that call, so no module-wide hook is ever set and objects on
// several threads never see each other's hooks.
#include "arguments.h"
#include "bindings.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace psx_gte_python {

namespace {

// psx_gte.PreciseVertex, a named tuple made once when the module loads.
PyObject *precise_vertex_type = nullptr;

// Copying this struct copies the 64 words but only takes new references to the hooks, which is
// what copy() and __deepcopy__ rely on. The hooks are Python references, so the struct must be
// copied and destroyed with the GIL held.
struct Gte {
    // Treated as 64 contiguous 32-bit words, data registers before control registers: state_copy
    // and store_words move it with one memcpy of sizeof s, which must therefore equal 256 bytes.
    psx_gte_state s{};
    // Null here is a null pointer, not Python's None; hook_arg turns None into it, so a plain
    // truth test tells whether a hook is set.
    py::object vertex_hook;  // null: none
    py::object precise_hook; // null: none
};

// One command's hooks: the object whose hooks they call, and the first error
// a hook raised. The module's C code never sees an exception: after an error
// the command runs to its end without further hook calls, and the error is
// raised once it returns.
struct HookCall {
    // Not owned. A HookCall lives on the stack of command(), whose caller keeps the object alive
    // for that long.
    Gte *gte;
    // Null until a hook fails, so it also serves as the flag that makes later calls return at
    // once.
    std::exception_ptr error;
};

// Called from inside the C command with `user` pointing at the HookCall. The GIL is still held, as
// command() never releases it, so calling Python here needs no extra step.
void call_vertex_hook(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2, void *user) {
    auto *call = static_cast<HookCall *>(user);
    // The error is shared by both callbacks: if the plain hook raises on vertex 0 of an RTPT,
    // neither hook is called again for vertices 0, 1 and 2.
    if (call->error)
        return;
    try {
        const py::object hook = call->gte->vertex_hook; // a reference of its own: the hook may replace itself
        // The test is needed although a hook was set when the command began: a hook may call
        // set_vertex_hook(None) on its own object, and the C code still makes this call for the
        // next vertex.
        if (hook)
            hook(vx, vy, vz, sx2, sy2);
    } catch (...) {
        // Nothing may unwind through the C caller, so whatever was thrown is kept here, a Python
        // error included, and command() throws it again.
        call->error = std::current_exception();
    }
}

// Works as call_vertex_hook does, sharing its HookCall, but packs the vertex into a PreciseVertex
// first.
void call_precise_hook(const psx_gte_precise_vertex *v, void *user) {
    auto *call = static_cast<HookCall *>(user);
    if (call->error)
        return;
    try {
        // Read again for each vertex, so a replacement made during the command takes effect from
        // the next call. The local reference keeps the running hook alive if it replaces itself.
        const py::object hook = call->gte->precise_hook;
        if (hook) {
            // Passed by position, so the order must match the field names given to namedtuple in
            // bind_gte. A swap would raise nothing and only mislabel the values.
            const py::object vertex = py::handle(precise_vertex_type)(
                v->vertex, v->vx, v->vy, v->vz, v->screen_x, v->screen_y, v->z, v->quotient, v->sx2, v->sy2, v->sz3);
            hook(vertex);
        }
    } catch (...) {
        call->error = std::current_exception();
    }
}

// Checks the word, then runs it either directly or with callbacks that lead back to this object's
// hooks. A bad word raises before any register changes.
void command(Gte &g, py::handle word) {
    const uint32_t w = word_arg(word, "command", "word");
    if (!g.vertex_hook && !g.precise_hook) {
        psx_gte_command(&g.s, w);
        return;
    }
    // Made anew for each command, so a hook that runs another command on this same object gets a
    // separate error slot. An inner error leaves the inner command() as a Python exception and
    // reaches the outer slot only if the hook lets it out.
    HookCall call{&g, nullptr};
    // Only callbacks whose hook is set now are passed. A hook of a kind that was unset at this
    // point, and is set by the other hook meanwhile, is first called by the next command.
    const psx_gte_hooks hooks{g.vertex_hook ? call_vertex_hook : nullptr,
                              g.precise_hook ? call_precise_hook : nullptr, &call};
    psx_gte_command_with_hooks(&g.s, w, &hooks);
    // Thrown only after the C function has returned, so the registers already hold the finished
    // command's results when the caller sees the exception.
    if (call.error)
        std::rethrow_exception(call.error);
}

// Turns the argument into what the hook members hold: null for None, otherwise a new reference. It
// throws before the caller assigns, so a refused argument leaves the previous hook in place.
py::object hook_arg(py::handle fn, const char *function) {
    if (fn.is_none())
        return py::object();
    if (!PyCallable_Check(fn.ptr()))
        throw py::type_error(std::string(function) + ": hook must be callable or None, got " + Py_TYPE(fn.ptr())->tp_name);
    return py::reinterpret_borrow<py::object>(fn);
}

// A copy, read-only so that a write into it raises instead of changing nothing.
py::array_t<uint32_t> state_copy(const Gte &g) {
    // The new array's memory is not initialised; the memcpy must cover all 64 words.
    py::array_t<uint32_t> words(64);
    std::memcpy(words.mutable_data(), &g.s, sizeof g.s);
    // Must come after the copy, since mutable_data() throws on a read-only array. It reaches into
    // pybind11's detail namespace, which is not a public interface, so check this line when
    // pybind11 is updated.
    py::detail::array_proxy(words.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return words;
}

// 64 words from a uint32 array of shape (64,) or a sequence of 64 integers,
// all checked before any is stored.
void store_words(Gte &g, py::handle words, const char *function) {
    // Words are gathered here and reach the object only at the end, so a bad state[40] leaves all
    // its registers as they were.
    std::array<uint32_t, 64> w{};
    if (py::isinstance<py::array>(words)) {
        auto array = py::reinterpret_borrow<py::array>(words);
        // Other dtypes are refused, not converted: a float or byte-swapped array raises instead of
        // being read wrongly.
        if (!array.dtype().equal(py::dtype::of<uint32_t>()) && !array.dtype().equal(py::dtype::of<int32_t>()))
            throw py::value_error(must_be(function, "state") + "of dtype uint32 or int32 (native byte order), got " +
                                  py::str(array.dtype()).cast<std::string>());
        if (array.ndim() != 1 || array.shape(0) != 64)
            throw py::value_error(must_be(function, "state") + "of shape (64,), got " +
                                  py::str(words.attr("shape")).cast<std::string>());
        // int32 words are the same bytes: read either as uint32.
        const auto view = py::reinterpret_borrow<py::array_t<uint32_t>>(array).unchecked<1>();
        // Indexing through the view follows the array's stride, so a slice such as a[::2] of 128
        // words is read correctly although it is not contiguous.
        for (py::ssize_t i = 0; i < 64; ++i)
            w[static_cast<size_t>(i)] = view(i);
    } else if (PySequence_Check(words.ptr()) && !py::isinstance<py::str>(words) && !py::isinstance<py::bytes>(words)) {
        // str and bytes are sequences too, but are turned away above: 64 bytes would otherwise
        // pass as 64 words of 0..255 each.
        const auto seq = py::reinterpret_borrow<py::sequence>(words);
        if (seq.size() != 64)
            throw py::value_error(must_be(function, "state") + "a sequence of 64 words, got " + std::to_string(seq.size()));
        for (size_t i = 0; i < 64; ++i) {
            // Puts the index into the message, as in "load_state: state[3] must be ...". The
            // string has to outlive the word_arg call that borrows its characters.
            const std::string name = "state[" + std::to_string(i) + "]";
            w[i] = word_arg(seq[i], function, name.c_str());
        }
    } else {
        throw py::type_error(must_be(function, "state") + "a uint32 array or a sequence of 64 integers, got " +
                             Py_TYPE(words.ptr())->tp_name);
    }
    // The struct's words are signed and these unsigned; copying bytes keeps each bit pattern, so
    // 0xFFFFFFFF is stored as -1.
    std::memcpy(&g.s, w.data(), sizeof g.s);
}

Gte copy(const Gte &g) { return g; }

// Python's constructor. An exception from store_words means no object is made, and the message
// names "Gte" as the function.
Gte from_state(py::handle state) {
    Gte g;
    if (!state.is_none())
        store_words(g, state, "Gte");
    return g;
}

// Registers only: hooks are not pickled. Unpickling calls the type with the
// 64 words, as Gte(state) takes them, which every pickle protocol can do
// (py::pickle's __setstate__ cannot serve protocols 0 and 1).
py::tuple reduce(py::handle self) {
    // `self` is taken as a handle because the Python object itself is needed below, for its type.
    const Gte &g = self.cast<const Gte &>();
    py::list words;
    // Data before control, the order store_words expects. The cast to unsigned makes a stored -1
    // appear as 4294967295, as it does in `state`.
    for (const int32_t *r : {g.s.data, g.s.ctrl})
        for (size_t i = 0; i < 32; ++i)
            words.append(static_cast<uint32_t>(r[i]));
    // The inner tuple holds one argument, the list, so unpickling calls type(words) and takes the
    // sequence branch of store_words. Using the type of `self` rather than Gte keeps a Python
    // subclass.
    return py::make_tuple(py::type::handle_of(self), py::make_tuple(words));
}

// A few registers a reader looks at first, as the CPU reads them, and the hooks.
std::string repr(const Gte &g) {
    const char *hooks = g.vertex_hook ? (g.precise_hook ? "vertex, precise" : "vertex") : (g.precise_hook ? "precise" : "none");
    // The text with two hooks set stays below 150 characters; a longer format needs a larger
    // buffer, since snprintf would cut it short.
    char text[200];
    // The register numbers must follow the labels' order: 14, 19, 9, 10, 11, 24, then control
    // register 31. IR1-IR3 get eight digits because they read sign-extended, -1 as 0xffffffff,
    // while SZ3 is zero-extended and fits four.
    std::snprintf(text, sizeof text,
                  "<psx_gte.Gte SXY2=0x%08x SZ3=0x%04x IR1=0x%08x IR2=0x%08x IR3=0x%08x MAC0=0x%08x FLAG=0x%08x hooks: %s>",
                  psx_gte_read_data(&g.s, 14), psx_gte_read_data(&g.s, 19), psx_gte_read_data(&g.s, 9),
                  psx_gte_read_data(&g.s, 10), psx_gte_read_data(&g.s, 11), psx_gte_read_data(&g.s, 24),
                  psx_gte_read_ctrl(&g.s, 31), hooks);
    return text;
}

// The register moves, each through its C function, with errors naming it.
template <uint32_t (*Read)(const psx_gte_state *, int)> auto reader(RegisterKind kind, const char *name) {
    // The C function is a template argument, so the lambda stores only `kind` and `name`. `name`
    // is kept as a pointer, not copied, and must be a string literal or live as long.
    return [kind, name](const Gte &g, py::handle reg) { return Read(&g.s, register_arg(reg, kind, name, "reg")); };
}
template <void (*Write)(psx_gte_state *, int, uint32_t)> auto writer(RegisterKind kind, const char *name) {
    return [kind, name](Gte &g, py::handle reg, py::handle value) {
        // Both arguments are checked before the write, the register first, so a bad value changes
        // nothing and two bad arguments report the register.
        const int r = register_arg(reg, kind, name, "reg");
        Write(&g.s, r, word_arg(value, name, "value"));
    };
}

// A hook that refers to its own object (to read its registers) makes a cycle
// through this object, so the collector must see the hooks to free both.
void collect_hooks(PyHeapTypeObject *heap_type) {
    // Given to pybind11 as a custom_type_setup, which runs it on the type object before the type
    // is made ready; the slots could not simply be filled in later.
    PyTypeObject *type = &heap_type->ht_type;
    // A type with this flag must have a tp_traverse, so the two belong together.
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = [](PyObject *self, visitproc visit, void *arg) -> int {
        Py_VISIT(Py_TYPE(self)); // instances of heap types hold their type
        const Gte &g = py::cast<const Gte &>(py::handle(self));
        // Py_VISIT skips null, so unset hooks need no test. It also returns from the function when
        // the visitor gives a nonzero result, and it requires the parameters to be called `visit`
        // and `arg`. Any Python reference added to Gte must be visited here as well.
        Py_VISIT(g.vertex_hook.ptr());
        Py_VISIT(g.precise_hook.ptr());
        return 0;
    };
    type->tp_clear = [](PyObject *self) -> int {
        Gte &g = py::cast<Gte &>(py::handle(self));
        // Dropping the references is what breaks a cycle. The object stays valid afterwards,
        // merely without hooks, and its registers are untouched.
        g.vertex_hook = py::object();
        g.precise_hook = py::object();
        return 0;
    };
}

} // namespace

void bind_gte(py::module_ &m) {
    // The field order is a contract with call_precise_hook, which fills the tuple by position.
    const py::object vertex = py::module_::import("collections").attr("namedtuple")(
        "PreciseVertex", py::make_tuple("vertex", "vx", "vy", "vz", "screen_x", "screen_y", "z", "quotient", "sx2",
                                        "sy2", "sz3"));
    // Pickle finds a class by its module and name, so this makes instances refer to
    // psx_gte.PreciseVertex rather than to the extension module.
    vertex.attr("__module__") = "psx_gte";
    vertex.attr("__doc__") =
        "A vertex as RTPS and RTPT computed it, with more precision than SXY2 keeps.\n\n"
        "vertex: its number within the command, 0-2 (RTPS: 0); vx, vy, vz: the vertex as read,\n"
        "signed 16-bit; screen_x, screen_y: IR1 * quotient + OFX and IR2 * quotient + OFY with\n"
        "16 fraction bits, before their shift and clamp; z: the depth before its clamp into SZ3;\n"
        "quotient: H / SZ3 from the divider, 16 fraction bits, 0..0x1FFFF; sx2, sy2: the stored\n"
        "screen point, -0x400..0x3FF; sz3: the stored depth, 0..0xFFFF.";
    // The extra reference is never released: the raw pointer above owns nothing by itself, and a
    // static py::object would be destroyed after the interpreter has shut down.
    precise_vertex_type = vertex.inc_ref().ptr(); // kept for the life of the process
    m.attr("PreciseVertex") = vertex;

    // The methods take py::handle rather than C++ integers, so that checks and messages come from
    // the argument helpers and not from pybind11's own conversion errors. Each method works on the
    // Gte held inside its Python object, and those that return a Gte return it by value, which
    // makes a new Python object.
    py::class_<Gte>(m, "Gte", py::custom_type_setup(collect_hooks),
                    "One GTE: 32 data and 32 control registers, all 0 when made, and this object's\n"
                    "vertex hooks. The methods map the CPU's coprocessor instructions: MTC2/LWC2 is\n"
                    "write_data, MFC2/SWC2 read_data, CTC2 write_ctrl, CFC2 read_ctrl, COP2 command.\n\n"
                    "Register numbers are 0..31, Data and Ctrl naming them: a Ctrl member where a data\n"
                    "register is meant (or the reverse) is a TypeError, a number outside 0..31 a\n"
                    "ValueError. Values and command\n"
                    "words are integers in -2**31 .. 2**32-1 (-1 and 0xFFFFFFFF are the same word);\n"
                    "everything read back is unsigned. An object must not be used by two threads at once;\n"
                    "distinct objects are independent. Objects pickle with their registers, not their hooks.")
        .def(py::init(&from_state), py::arg("state") = py::none(),
             "__init__(self, state=None)\n--\n\n"
             "A new coprocessor without hooks: every register 0, or the 64 words `state` holds,\n"
             "stored as load_state stores them.")
        .def("__repr__", &repr,
             "__repr__(self, /)\n--\n\nSXY2, SZ3, IR1-IR3, MAC0 and FLAG as the CPU reads them, and which hooks are set.")
        .def("__reduce__", &reduce,
             "__reduce__(self, /)\n--\n\nFor pickle: the type and the 64 registers' words it is made again from; the\n"
             "hooks are not pickled.")
        .def(
            "reset", [](Gte &g) { psx_gte_reset(&g.s); },
            "reset(self, /)\n--\n\nSets all 64 registers to 0. The hooks stay set.")
        .def("read_data", reader<psx_gte_read_data>(RegisterKind::data, "read_data"),
            "read_data(self, reg, /)\n--\n\n"
            "Data register `reg` as the CPU reads it (MFC2, SWC2): VZ0-VZ2 and IR0-IR3\n"
            "sign-extended from 16 bits, OTZ and SZ0-SZ3 zero-extended, SXYP returns SXY2, IRGB\n"
            "and ORGB the 15-bit colour packed from IR1-IR3, the others the stored word.")
        .def("write_data", writer<psx_gte_write_data>(RegisterKind::data, "write_data"),
            "write_data(self, reg, value, /)\n--\n\n"
            "Writes data register `reg` (MTC2, LWC2): the word is stored whole, except that SXYP\n"
            "pushes the screen XY FIFO, IRGB also sets IR1-IR3 from its 5-bit fields, LZCS also\n"
            "sets LZCR to its leading-bit count, and ORGB and LZCR ignore the write.")
        .def("read_ctrl", reader<psx_gte_read_ctrl>(RegisterKind::ctrl, "read_ctrl"),
            "read_ctrl(self, reg, /)\n--\n\n"
            "Control register `reg` (CFC2): RT33, L33, LB3, H, DQA, ZSF3 and ZSF4 sign-extended\n"
            "from 16 bits (H too: the hardware reads it that way), the others the stored word.")
        .def("write_ctrl", writer<psx_gte_write_ctrl>(RegisterKind::ctrl, "write_ctrl"),
            "write_ctrl(self, reg, value, /)\n--\n\n"
            "Writes control register `reg` (CTC2), the word whole, except FLAG: it keeps bits\n"
            "12-30 of the value and recomputes bit 31 from them.")
        .def("command", &command,
             "command(self, word, /)\n--\n\n"
             "Runs one command word (COP2): bits 0-5 the opcode, bit 10 lm, bits 13-18 MVMVA's\n"
             "cv, v and mx, bit 19 sf (psx_gte.word builds one). FLAG is cleared first and holds\n"
             "this command's bits afterwards. Any 32-bit word is valid: an unrecognised opcode\n"
             "only clears FLAG. RTPS and RTPT call this object's hooks once per vertex; if a hook\n"
             "raises, the command still runs to its end (the hardware cannot stop halfway), the\n"
             "rest of its hook calls are skipped, and the exception comes out of command().")
        .def_property_readonly("state", &state_copy,
                               "The 64 stored words as a new read-only numpy uint32 array: data registers 0-31,\n"
                               "then control registers 0-31. A copy, read-only so that a stray write raises:\n"
                               "load_state stores words, and gte.state.copy() is an array to change. Rows of\n"
                               "the arrays psx_gte.run takes have this layout.")
        .def("load_state", [](Gte &g, py::handle state) { store_words(g, state, "load_state"); },
             "load_state(self, state, /)\n--\n\n"
             "Stores 64 words as `state` gives them (a uint32 or int32 array of shape (64,), or\n"
             "a sequence of 64 integers), verbatim: a whole-record copy, not 64 register writes,\n"
             "so no side effect of a write applies. All are checked before any is stored.")
        .def("copy", &copy,
             "copy(self, /)\n--\n\nA new Gte with this one's registers and hooks; the two are independent afterwards.")
        .def("__copy__", &copy, "__copy__(self, /)\n--\n\nAs copy().")
        .def(
            "__deepcopy__", [](const Gte &g, py::handle) { return g; },
            "__deepcopy__(self, memo, /)\n--\n\nAs copy(): the hooks are shared, not copied.")
        .def(
            "set_vertex_hook", [](Gte &g, py::handle fn) { g.vertex_hook = hook_arg(fn, "set_vertex_hook"); },
            "set_vertex_hook(self, hook, /)\n--\n\n"
            "Sets this object's vertex hook, or clears it with None: RTPS and RTPT call\n"
            "hook(vx, vy, vz, sx2, sy2) after each vertex, with the vertex as read (signed\n"
            "16-bit) and the screen point just stored (-0x400..0x3FF). The hook may read this\n"
            "object's registers (FLAG reads 0 until the command ends), run commands on other\n"
            "objects, whose own hooks apply to them, and run commands on this object: the\n"
            "outer command then goes on with the registers the inner one left.")
        .def(
            "set_precise_vertex_hook", [](Gte &g, py::handle fn) { g.precise_hook = hook_arg(fn, "set_precise_vertex_hook"); },
            "set_precise_vertex_hook(self, hook, /)\n--\n\n"
            "Sets this object's precise vertex hook, or clears it with None: RTPS and RTPT call\n"
            "hook(vertex) after each vertex, after the plain hook, with a PreciseVertex holding\n"
            "the screen sums with 16 fraction bits, the depth before its clamp and the divider's\n"
            "quotient: for hosts that render above the console's resolution.");
}

} // namespace psx_gte_python
