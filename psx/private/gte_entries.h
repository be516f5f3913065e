// The entries of a command, for the file that defines it: each of the four
// runs the command, compiled for its shift and lm, and stores FLAG with its
// summary bit. That file instantiates them after the command's class
// (`template struct Entries<Rtps>;`), so the command is inlined into each.
#ifndef PSX_GTE_ENTRIES_H
#define PSX_GTE_ENTRIES_H

#include "psx/private/gte_commands.h"

namespace psx::gte {

template <class C, int Shift, int Lm>
PSX_GTE_INLINE void run_and_store_flag(psx_gte_state *s, uint32_t command) {
    s->ctrl[FLAG] = static_cast<int32_t>(with_error_summary(C::template run<Shift, Lm>(*s, command)));
}

template <class C>
void Entries<C>::sf0_lm0(psx_gte_state *s, uint32_t command) { run_and_store_flag<C, 0, 0>(s, command); }
template <class C>
void Entries<C>::sf0_lm1(psx_gte_state *s, uint32_t command) { run_and_store_flag<C, 0, 1>(s, command); }
template <class C>
void Entries<C>::sf1_lm0(psx_gte_state *s, uint32_t command) { run_and_store_flag<C, FRACTION_BITS, 0>(s, command); }
template <class C>
void Entries<C>::sf1_lm1(psx_gte_state *s, uint32_t command) { run_and_store_flag<C, FRACTION_BITS, 1>(s, command); }

template <class C, int Shift, int Lm>
PSX_GTE_INLINE void run_hooked_and_store_flag(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks) {
    s->ctrl[FLAG] = static_cast<int32_t>(with_error_summary(C::template run<Shift, Lm>(*s, command, hooks)));
}

template <class C>
void HookedEntries<C>::sf0_lm0(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks) {
    run_hooked_and_store_flag<C, 0, 0>(s, command, hooks);
}
template <class C>
void HookedEntries<C>::sf0_lm1(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks) {
    run_hooked_and_store_flag<C, 0, 1>(s, command, hooks);
}
template <class C>
void HookedEntries<C>::sf1_lm0(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks) {
    run_hooked_and_store_flag<C, FRACTION_BITS, 0>(s, command, hooks);
}
template <class C>
void HookedEntries<C>::sf1_lm1(psx_gte_state *s, uint32_t command, const psx_gte_hooks *hooks) {
    run_hooked_and_store_flag<C, FRACTION_BITS, 1>(s, command, hooks);
}

} // namespace psx::gte

#endif // PSX_GTE_ENTRIES_H
