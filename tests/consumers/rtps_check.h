/* One RTPS through the public interface; returns 0 when SXY2 is (100, 50). */
#include "psx/gte.h"

#include <stdio.h>

/* A record with the identity rotation, H = 1000 and V0 = (100, 50, 1000). */
static void rtps_record(psx_gte_state *s) {
    psx_gte_reset(s);
    psx_gte_write_ctrl(s, PSX_GTE_RT11RT12, 0x1000);
    psx_gte_write_ctrl(s, PSX_GTE_RT22RT23, 0x1000);
    psx_gte_write_ctrl(s, PSX_GTE_RT33, 0x1000);
    psx_gte_write_ctrl(s, PSX_GTE_H, 1000);
    psx_gte_write_data(s, PSX_GTE_VXY0, 0x00320064);
    psx_gte_write_data(s, PSX_GTE_VZ0, 1000);
}

static int rtps_check(void) {
    psx_gte_state s;
    uint32_t sxy2;
    rtps_record(&s);
    psx_gte_command(&s, 0x80001);
    sxy2 = psx_gte_read_data(&s, PSX_GTE_SXY2);
    printf("psx_gte %s: SXY2 = %08x\n", psx_gte_version(), (unsigned)sxy2);
    return sxy2 == 0x00320064u ? 0 : 1;
}
