// What every entry exports besides createGte and load, which each entry makes
// with its own default source for the module.
export {
  commandCycles, controlRegisterName, dataRegisterName, describeCommand, disassemble, flagBitName, unrDivide,
} from './core.js';
export { CTRL, DATA, FIELDS, FLAG, OP, OPCODE_MASK, version } from '../dist/constants.js';
