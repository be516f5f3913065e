/*
 * A tiny imaginary GTE API, as an emulator's own coprocessor might offer it:
 * the implementation that examples/gte_check_adapter.c puts under test.
 * Here my_gte.c implements it with psx_gte so that the example builds and
 * checks clean; yours is your own code.
 */
#ifndef MY_GTE_H
#define MY_GTE_H

#include <stdint.h>

typedef struct my_gte my_gte;

my_gte *my_gte_new(void);                                     /* every register 0 */
void my_gte_free(my_gte *gte);
uint32_t my_gte_mfc2(my_gte *gte, unsigned reg);              /* read data register */
void my_gte_mtc2(my_gte *gte, unsigned reg, uint32_t value);  /* write data register */
uint32_t my_gte_cfc2(my_gte *gte, unsigned reg);              /* read control register */
void my_gte_ctc2(my_gte *gte, unsigned reg, uint32_t value);  /* write control register */
void my_gte_cop2(my_gte *gte, uint32_t command);              /* run a command word */
uint32_t my_gte_divide(uint16_t h, uint16_t sz3);            /* the perspective divider */

#endif
