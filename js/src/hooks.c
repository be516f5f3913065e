/*
 * The WebAssembly side of the per-object vertex hooks. The module's hooks are
 * module-wide; JavaScript installs these two while an object with hooks runs a
 * command, and they hand each vertex to imported functions that call that
 * object's hooks. Nothing here computes: fields are only passed on.
 */
#include "psx/gte.h"

#define PSX_GTE_JS_IMPORT(name) __attribute__((import_module("env"), import_name(name)))
#define PSX_GTE_JS_EXPORT(name) __attribute__((export_name(name)))

PSX_GTE_JS_IMPORT("vertex")
void psx_gte_js_vertex(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2);

/* 64-bit fields travel as low and high halves (JavaScript reads every i32
 * argument as signed, so the high half arrives with the field's sign): no
 * BigInt needed on the JS side. */
PSX_GTE_JS_IMPORT("precise_vertex")
void psx_gte_js_precise_vertex(int32_t vertex, int32_t vx, int32_t vy, int32_t vz,
                               uint32_t screen_x_lo, uint32_t screen_x_hi,
                               uint32_t screen_y_lo, uint32_t screen_y_hi,
                               uint32_t z_lo, uint32_t z_hi,
                               uint32_t quotient, int32_t sx2, int32_t sy2, uint32_t sz3);

static uint32_t low_half(int64_t v) { return (uint32_t)((uint64_t)v & 0xFFFFFFFFu); }
static uint32_t high_half(int64_t v) { return (uint32_t)((uint64_t)v >> 32); }

static void precise_vertex(const psx_gte_precise_vertex *v, void *user) {
    (void)user;
    psx_gte_js_precise_vertex(v->vertex, v->vx, v->vy, v->vz,
                              low_half(v->screen_x), high_half(v->screen_x),
                              low_half(v->screen_y), high_half(v->screen_y),
                              low_half(v->z), high_half(v->z),
                              v->quotient, v->sx2, v->sy2, v->sz3);
}

enum { HOOK_VERTEX = 1, HOOK_PRECISE = 2 };

/* Installs the plain hook (bit 0) and the precise hook (bit 1); 0 clears both. */
PSX_GTE_JS_EXPORT("psx_gte_js_set_hooks")
void psx_gte_js_set_hooks(int hooks) {
    psx_gte_vertex_hook = (hooks & HOOK_VERTEX) != 0 ? psx_gte_js_vertex : NULL;
    psx_gte_set_precise_vertex_hook((hooks & HOOK_PRECISE) != 0 ? precise_vertex : NULL, NULL);
}
