// How a planted fault edits FLAG: the adapters and the faults the captures miss share it.
#ifndef PSX_GTE_TESTS_CHECK_CHANGE_FLAG_H
#define PSX_GTE_TESTS_CHECK_CHANGE_FLAG_H

#include "psx/gte.h"

#include <cstdint>

namespace planted {

// FLAG with `clear` taken out and `set` put in, its summary bit recomputed.
inline void change_flag(psx_gte_state *s, uint32_t clear, uint32_t set) {
    uint32_t flag = (static_cast<uint32_t>(s->ctrl[PSX_GTE_FLAG]) & ~clear & ~PSX_GTE_FLAG_ERROR) | set;
    if ((flag & PSX_GTE_FLAG_ERROR_MASK) != 0)
        flag |= PSX_GTE_FLAG_ERROR;
    s->ctrl[PSX_GTE_FLAG] = static_cast<int32_t>(flag);
}

} // namespace planted

#endif
