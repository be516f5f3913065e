/*
 * The WebAssembly side of the per-object vertex hooks: each command of an
 * object with hooks runs through psx_gte_command_with_hooks with hooks made
 * for that call, whose `user` is the number JavaScript gave the call; they
 * hand each vertex, with that number, to imported functions that call the
 * object's own hooks. No state of its own; nothing here computes.
 */
#include "psx/gte.h"

#define PSX_GTE_JS_IMPORT(name) __attribute__((import_module("env"), import_name(name)))

PSX_GTE_JS_IMPORT("vertex")
void psx_gte_js_vertex(uint32_t call, int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2);

/* 64-bit fields travel as low and high halves (JavaScript reads every i32
 * argument as signed, so the high half arrives with the field's sign): no
 * BigInt needed on the JS side. */
PSX_GTE_JS_IMPORT("precise_vertex")
void psx_gte_js_precise_vertex(uint32_t call, int32_t vertex, int32_t vx, int32_t vy, int32_t vz,
                               uint32_t screen_x_lo, uint32_t screen_x_hi,
                               uint32_t screen_y_lo, uint32_t screen_y_hi,
                               uint32_t z_lo, uint32_t z_hi,
                               uint32_t quotient, int32_t sx2, int32_t sy2, uint32_t sz3);

static uint32_t call_of(void *user) { return (uint32_t)(uintptr_t)user; }
static uint32_t low_half(int64_t v) { return (uint32_t)((uint64_t)v & 0xFFFFFFFFu); }
static uint32_t high_half(int64_t v) { return (uint32_t)((uint64_t)v >> 32); }

static void vertex(int32_t vx, int32_t vy, int32_t vz, int32_t sx2, int32_t sy2, void *user) {
    psx_gte_js_vertex(call_of(user), vx, vy, vz, sx2, sy2);
}

static void precise_vertex(const psx_gte_precise_vertex *v, void *user) {
    psx_gte_js_precise_vertex(call_of(user), v->vertex, v->vx, v->vy, v->vz,
                              low_half(v->screen_x), high_half(v->screen_x),
                              low_half(v->screen_y), high_half(v->screen_y),
                              low_half(v->z), high_half(v->z),
                              v->quotient, v->sx2, v->sy2, v->sz3);
}

enum { HOOK_VERTEX = 1, HOOK_PRECISE = 2 };

/* Runs a command word with the plain hook (bit 0 of `hooks`) and the precise
 * hook (bit 1) of JavaScript's call number `call`. */
PSX_GTE_API void psx_gte_js_command(psx_gte_state *s, uint32_t command, uint32_t call, int hooks) {
    const psx_gte_hooks h = {
        (hooks & HOOK_VERTEX) != 0 ? vertex : NULL,
        (hooks & HOOK_PRECISE) != 0 ? precise_vertex : NULL,
        (void *)(uintptr_t)call,
    };
    psx_gte_command_with_hooks(s, command, &h);
}
