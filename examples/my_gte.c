/* The imaginary GTE of my_gte.h, implemented with psx_gte for the example. */
#include "my_gte.h"

#include "psx/gte.h"

#include <stdlib.h>

struct my_gte {
    psx_gte_state state;
};

/* malloc leaves the state undefined, so it is reset before anyone reads it. Null on failure goes
   through the adapter's create() to the checker, which tests for it. */
my_gte *my_gte_new(void) {
    my_gte *gte = malloc(sizeof *gte);
    if (gte != NULL)
        psx_gte_reset(&gte->state);
    return gte;
}
void my_gte_free(my_gte *gte) { free(gte); }
uint32_t my_gte_mfc2(my_gte *gte, unsigned reg) { return psx_gte_read_data(&gte->state, (int)reg); }
void my_gte_mtc2(my_gte *gte, unsigned reg, uint32_t value) { psx_gte_write_data(&gte->state, (int)reg, value); }
uint32_t my_gte_cfc2(my_gte *gte, unsigned reg) { return psx_gte_read_ctrl(&gte->state, (int)reg); }
void my_gte_ctc2(my_gte *gte, unsigned reg, uint32_t value) { psx_gte_write_ctrl(&gte->state, (int)reg, value); }
void my_gte_cop2(my_gte *gte, uint32_t command) { psx_gte_command(&gte->state, command); }
/* Operands are cut to 16 bits on the way in: 0x10000 would arrive as 0. */
uint32_t my_gte_divide(uint16_t h, uint16_t sz3) { return psx_gte_unr_divide(h, sz3); }
