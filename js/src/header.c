/*
 * What psx/gte.h holds that a WebAssembly module cannot export as it is: the
 * macros for FLAG's masks and the command word's fields, and the layout of
 * psx_gte_command_info. The build asks for the macros once, to write
 * dist/constants.js; index.js reads the layout when it loads.
 */
#include "psx/gte.h"

#include <stddef.h>

PSX_GTE_API uint32_t psx_gte_js_flag_error_mask(void) { return PSX_GTE_FLAG_ERROR_MASK; }
PSX_GTE_API uint32_t psx_gte_js_flag_write_mask(void) { return PSX_GTE_FLAG_WRITE_MASK; }
PSX_GTE_API uint32_t psx_gte_js_opcode_mask(void) { return PSX_GTE_OPCODE_MASK; }

/* The fields besides the opcode, in the header's order. */
typedef struct field {
    const char *name;
    uint32_t shift, mask;
} field;
#define PSX_GTE_JS_FIELD_(name, prefix) {#name, PSX_GTE_##prefix##_SHIFT, PSX_GTE_##prefix##_MASK},
static const field fields[] = {PSX_GTE_COMMAND_FIELDS(PSX_GTE_JS_FIELD_)};
#undef PSX_GTE_JS_FIELD_
enum { FIELD_COUNT = sizeof fields / sizeof fields[0] };

/* Field i's name ("sf", ...), shift and mask; null and 0 past the last. */
PSX_GTE_API const char *psx_gte_js_field_name(uint32_t i) { return i < FIELD_COUNT ? fields[i].name : NULL; }
PSX_GTE_API uint32_t psx_gte_js_field_shift(uint32_t i) { return i < FIELD_COUNT ? fields[i].shift : 0; }
PSX_GTE_API uint32_t psx_gte_js_field_mask(uint32_t i) { return i < FIELD_COUNT ? fields[i].mask : 0; }

/* Where psx_gte_command_info keeps its members, in the order index.js reads
 * them (mnemonic, opcode, cycles, fields, the four masks, mx, v, cv), then
 * its size: byte offsets, so that index.js holds no copy of the layout. */
#define PSX_GTE_JS_OFFSET_(member) (uint32_t) offsetof(psx_gte_command_info, member),
static const uint32_t info_layout[] = {
    PSX_GTE_JS_OFFSET_(mnemonic) PSX_GTE_JS_OFFSET_(opcode) PSX_GTE_JS_OFFSET_(cycles)
    PSX_GTE_JS_OFFSET_(fields) PSX_GTE_JS_OFFSET_(data_reads) PSX_GTE_JS_OFFSET_(data_writes)
    PSX_GTE_JS_OFFSET_(ctrl_reads) PSX_GTE_JS_OFFSET_(ctrl_writes) PSX_GTE_JS_OFFSET_(mx)
    PSX_GTE_JS_OFFSET_(v) PSX_GTE_JS_OFFSET_(cv) (uint32_t)sizeof(psx_gte_command_info)};
#undef PSX_GTE_JS_OFFSET_

/* Entry i of that list; 0 past its end. */
PSX_GTE_API uint32_t psx_gte_js_command_info_layout(uint32_t i) {
    return i < sizeof info_layout / sizeof info_layout[0] ? info_layout[i] : 0;
}
