// The page's state in the address's hash, so that a link opens as it was sent:
//   #w=80001&run=1&VXY0=320064&VZ0=3e8&RT11RT12=1000&H=3e8
// w is the command word and each other key a register's name with its stored
// word (as saveState gives it), in hex without leading zeros; registers that
// are not named are 0. run=1: the registers are those before the command,
// and the page runs it on opening.
import { REGISTERS, registerNumber, registers } from './names.js';

const HEX = /^[0-9a-fA-F]{1,8}$/;

/** The hash (with its '#') for 64 stored words and a command word, to be run on opening if `run`. */
export function encodeState(words, word, run = false) {
  const parts = [`w=${(word >>> 0).toString(16)}`];
  if (run) parts.push('run=1');
  for (let r = 0; r < REGISTERS; ++r) {
    if (words[r] !== 0) parts.push(`${registers[r].name}=${(words[r] >>> 0).toString(16)}`);
  }
  return `#${parts.join('&')}`;
}

/**
 * A hash back to { words: Uint32Array(64), word, run, problems: [text] }; word
 * is null when the hash gives none, run true for run=1. Anything not understood
 * is left out and named in problems; an empty hash gives null.
 */
export function decodeState(hash) {
  const text = hash.replace(/^#/, '');
  if (text === '') return null;
  const words = new Uint32Array(REGISTERS);
  const problems = [];
  let word = null;
  let run = false;
  for (const part of text.split('&')) {
    if (part === '') continue;
    const at = part.indexOf('=');
    let key;
    let value;
    try {
      key = decodeURIComponent(at < 0 ? part : part.slice(0, at));
      value = at < 0 ? '' : decodeURIComponent(part.slice(at + 1));
    } catch {
      problems.push(`"${part}" is not readable`);
      continue;
    }
    if (key === 'run' && (value === '0' || value === '1')) {
      run = value === '1';
      continue;
    }
    if (!HEX.test(value)) {
      problems.push(`${key}: "${value}" is not 1-8 hex digits`);
      continue;
    }
    if (key === 'w') {
      word = parseInt(value, 16) >>> 0;
      continue;
    }
    const r = registerNumber(key);
    if (r === undefined) problems.push(`${key} is no register`);
    else words[r] = parseInt(value, 16) >>> 0;
  }
  return { words, word, run: run && word !== null, problems };
}
