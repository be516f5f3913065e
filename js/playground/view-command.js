// The command form: a mnemonic and its fields, or the whole word in hex; the
// disassembly and cycle count follow every edit. Submitting (Run, or Enter in
// the form) runs the word.
import { commandCycles, disassemble } from '../src/index.js';
import { commands, field, fieldValueNames, hex8, OPCODE_MASK, withField } from './names.js';
import { parseHexWord } from './view-registers.js';

const FLAGS = ['sf', 'lm'];
const CHOICES = ['mx', 'v', 'cv'];

/** `echo` shows the disassembly too (the Run bar's). */
export function createCommandForm(form, echo, { onRun, onChange }) {
  const $ = (id) => form.querySelector(`#${id}`);
  const op = $('op');
  const wordInput = $('word');
  const error = $('word-error');
  const disasm = $('disasm');
  const cycles = $('cycles');
  const unrecognised = new Option('(unrecognised)', '');
  for (const c of commands) op.append(new Option(`${c.name} (0x${c.op.toString(16).padStart(2, '0')})`, String(c.op)));
  op.append(unrecognised);
  for (const name of CHOICES) {
    fieldValueNames[name].forEach((label, value) => $(name).append(new Option(`${label} (${value})`, String(value))));
  }

  let word = 0;

  // Everything but the word's own text, which is left alone while it is typed in.
  function show({ keepText = false } = {}) {
    const known = commands.find((c) => c.op === (word & OPCODE_MASK));
    unrecognised.hidden = known !== undefined;
    op.value = known ? String(known.op) : '';
    for (const name of FLAGS) {
      $(name).checked = field(word, name) === 1;
      $(name).disabled = !known?.fields.includes(name);
    }
    for (const name of CHOICES) {
      $(name).value = String(field(word, name));
      $(name).disabled = !known?.fields.includes(name);
    }
    if (!keepText) wordInput.value = hex8(word);
    disasm.textContent = disassemble(word);
    echo.textContent = disasm.textContent;
    const n = commandCycles(word);
    cycles.textContent = n > 0 ? `${n} cycles` : 'no cycles: the coprocessor only clears FLAG';
  }

  // A new word from the form (onChange hears of it) or from the page (notify false).
  function set(newWord, options, notify = true) {
    word = newWord >>> 0;
    error.textContent = '';
    wordInput.removeAttribute('aria-invalid');
    show(options);
    if (notify) onChange(word);
  }

  op.addEventListener('change', () => {
    if (op.value !== '') set(((word & ~OPCODE_MASK) | Number(op.value)) >>> 0);
  });
  for (const name of FLAGS) $(name).addEventListener('change', () => set(withField(word, name, $(name).checked ? 1 : 0)));
  for (const name of CHOICES) $(name).addEventListener('change', () => set(withField(word, name, Number($(name).value))));
  wordInput.addEventListener('input', () => {
    const value = parseHexWord(wordInput.value);
    if (value === null) {
      wordInput.setAttribute('aria-invalid', 'true');
      error.textContent = `word: "${wordInput.value}" is not 1-8 hex digits`;
      return;
    }
    set(value, { keepText: true });
  });
  wordInput.addEventListener('change', () => {
    if (parseHexWord(wordInput.value) !== null) show();
  });
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (parseHexWord(wordInput.value) === null) {
      wordInput.focus();
      return;
    }
    onRun(word);
  });

  return {
    get word() { return word; },
    setWord: (newWord) => set(newWord, undefined, false),
  };
}
