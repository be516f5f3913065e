// psx_gte._core, the compiled half of the package: the C module's interface
// for Python. The package (psx_gte/__init__.py) re-exports it with the enums
// and the command facts made from what it gives.
#include "arguments.h"
#include "bindings.h"

#include <pybind11/options.h>

PYBIND11_MODULE(_core, m) {
    // Each docstring opens with its own signature in the form CPython reads
    // into __text_signature__, so help() and inspect show the real parameters.
    pybind11::options options;
    options.disable_function_signatures();
    m.doc() = "The psx_gte C module's interface; import psx_gte, which re-exports it.";
    psx_gte_python::bind_gte(m);
    psx_gte_python::bind_batch(m);
    psx_gte_python::bind_facts(m);
    m.def("_set_register_enums", &psx_gte_python::set_register_enums,
          "_set_register_enums(data, ctrl, /)\n--\n\nTells the register arguments psx_gte.Data and psx_gte.Ctrl.");
}
