// The parts of the extension module psx_gte._core, each adding its names.
#ifndef PSX_GTE_PYTHON_BINDINGS_H
#define PSX_GTE_PYTHON_BINDINGS_H

#include <pybind11/pybind11.h>

namespace psx_gte_python {

void bind_gte(pybind11::module_ &m);   // the Gte class: registers, commands, state, hooks
void bind_batch(pybind11::module_ &m); // run and the divider over arrays, without the GIL
void bind_facts(pybind11::module_ &m); // names, command facts, disassembly, command words, constants

} // namespace psx_gte_python

#endif
