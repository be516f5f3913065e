//! The C interface of `psx/gte.h`, declared as it is, for what the safe API
//! leaves out: recompilers that call [`psx_gte_command_entry`]'s functions
//! directly on [`Gte::as_mut_ptr`](crate::Gte::as_mut_ptr), and tests that
//! compare the crate with the C calls. Every function is `unsafe`; the header
//! documents each one.
#![allow(non_camel_case_types, missing_docs)]

use std::os::raw::{c_char, c_int, c_uint, c_void};

/// The 64 registers: data registers 0-31, then control registers 0-31.
#[repr(C)]
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, Hash)]
pub struct psx_gte_state {
    pub data: [i32; 32],
    pub ctrl: [i32; 32],
}

/// What one command word does, as `psx_gte_describe_command` fills it in.
#[repr(C)]
#[derive(Clone, Copy, Debug)]
pub struct psx_gte_command_info {
    pub mnemonic: *const c_char,
    pub opcode: u32,
    pub cycles: u32,
    pub fields: u32,
    pub data_reads: u32,
    pub data_writes: u32,
    pub ctrl_reads: u32,
    pub ctrl_writes: u32,
    pub mx: *const c_char,
    pub v: *const c_char,
    pub cv: *const c_char,
}

/// A vertex as RTPS and RTPT computed it, for the precise hook.
#[repr(C)]
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq)]
pub struct psx_gte_precise_vertex {
    pub vertex: i32,
    pub vx: i32,
    pub vy: i32,
    pub vz: i32,
    pub screen_x: i64,
    pub screen_y: i64,
    pub z: i64,
    pub quotient: u32,
    pub sx2: i32,
    pub sy2: i32,
    pub sz3: u32,
}

pub type psx_gte_command_fn = unsafe extern "C" fn(s: *mut psx_gte_state, command: u32);
pub type psx_gte_vertex_hook_fn = unsafe extern "C" fn(vx: i32, vy: i32, vz: i32, sx2: i32, sy2: i32);
pub type psx_gte_precise_vertex_hook_fn =
    unsafe extern "C" fn(vertex: *const psx_gte_precise_vertex, user: *mut c_void);
pub type psx_gte_user_vertex_hook_fn =
    unsafe extern "C" fn(vx: i32, vy: i32, vz: i32, sx2: i32, sy2: i32, user: *mut c_void);

/// Hooks for one call of [`psx_gte_command_with_hooks`].
#[repr(C)]
#[derive(Clone, Copy, Debug)]
pub struct psx_gte_hooks {
    pub vertex: Option<psx_gte_user_vertex_hook_fn>,
    pub precise: Option<psx_gte_precise_vertex_hook_fn>,
    pub user: *mut c_void,
}

extern "C" {
    pub fn psx_gte_describe_command(command: u32, info: *mut psx_gte_command_info) -> c_int;
    pub fn psx_gte_flag_bit_name(bit: c_uint) -> *const c_char;
    pub fn psx_gte_reset(s: *mut psx_gte_state);
    pub fn psx_gte_read_data(s: *const psx_gte_state, reg: c_int) -> u32;
    pub fn psx_gte_write_data(s: *mut psx_gte_state, reg: c_int, value: u32);
    pub fn psx_gte_read_ctrl(s: *const psx_gte_state, reg: c_int) -> u32;
    pub fn psx_gte_write_ctrl(s: *mut psx_gte_state, reg: c_int, value: u32);
    pub fn psx_gte_command(s: *mut psx_gte_state, command: u32);
    pub fn psx_gte_command_entry(command: u32) -> psx_gte_command_fn;
    pub fn psx_gte_unr_divide(n: u32, d: u32) -> u32;
    /// The module-wide vertex hook, which `psx_gte_command` calls; a
    /// [`Gte`](crate::Gte) never does (its commands take their hooks per call).
    pub static mut psx_gte_vertex_hook: Option<psx_gte_vertex_hook_fn>;
    pub fn psx_gte_set_precise_vertex_hook(hook: Option<psx_gte_precise_vertex_hook_fn>, user: *mut c_void);
    pub fn psx_gte_command_with_hooks(s: *mut psx_gte_state, command: u32, hooks: *const psx_gte_hooks);
    pub fn psx_gte_command_cycles(command: u32) -> u32;
    pub fn psx_gte_disassemble(command: u32, buf: *mut c_char, size: usize) -> usize;
    pub fn psx_gte_data_register_name(reg: c_int) -> *const c_char;
    pub fn psx_gte_control_register_name(reg: c_int) -> *const c_char;
    pub fn psx_gte_version() -> *const c_char;
}

// The layout the header fixes: 64 words, `ctrl` at byte 128.
const _: () = assert!(std::mem::size_of::<psx_gte_state>() == 256);
const _: () = assert!(std::mem::size_of::<psx_gte_precise_vertex>() == 56);
