// The register tables (hex editable, each word decoded beside it, changed
// rows highlighted) and FLAG bit by bit with the summary bit's rule.
import { decode, unitOf } from './decode.js';
import { FLAG, flagBits, hex8, registers } from './names.js';

const HEX_INPUT = /^(?:0x)?([0-9a-f]{1,8})$/i;

/** Parses what a person types for a 32-bit word in hex; null if it is not 1-8 hex digits. */
export function parseHexWord(text) {
  const m = HEX_INPUT.exec(text.trim().replace(/_/g, ''));
  return m === null ? null : parseInt(m[1], 16) >>> 0;
}

/** A new element with attributes and text. */
export function element(tag, attributes = {}, text = '') {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (text !== '') e.textContent = text;
  return e;
}

/**
 * Builds the rows of both tables. onWrite(r, value) is called when a hex cell
 * is committed (Enter or leaving it); what is not hex is explained in its row
 * instead, and not written. Ctrl+Enter (or Cmd+Enter) commits the cell and
 * calls onRun(). Returns { render(values, changed), focus(r) }.
 */
export function createRegisterTables(dataTable, ctrlTable, { onWrite, onRun }) {
  let shown = [];
  const rows = registers.map((reg) => {
    const row = element('tr', { id: `reg-${reg.r}`, 'data-r': reg.r, 'data-name': reg.name });
    row.append(element('td', { class: 'index' }, String(reg.r)));
    row.append(element('th', { scope: 'row', class: 'name' }, reg.name));
    const cell = element('td');
    const input = element('input', {
      class: 'hex', spellcheck: 'false', autocomplete: 'off', maxlength: '10', 'aria-label': `${reg.name} (r[${reg.r}]) in hex`,
      'aria-describedby': `reg-${reg.r}-elements`,
    });
    cell.append(input);
    row.append(cell);
    const unit = unitOf(reg.r);
    const elements = element('td', { class: 'elements', id: `reg-${reg.r}-elements`, ...(unit ? { title: unit } : {}) });
    row.append(elements);
    // Writes what the cell holds if it differs from the register; false if it is not hex.
    const commit = () => {
      if (input.value === input.dataset.value) return true;
      const value = parseHexWord(input.value);
      if (value === null) {
        input.setAttribute('aria-invalid', 'true');
        elements.replaceChildren(element('span', { class: 'error' }, `"${input.value}" is not 1-8 hex digits; not written (Esc restores)`));
        return false;
      }
      onWrite(reg.r, value);
      return true;
    };
    input.addEventListener('change', commit);
    input.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        input.value = input.dataset.value;
        input.removeAttribute('aria-invalid');
        elements.replaceChildren(...decodedParts(reg.r, shown[reg.r]));
      } else if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        if (commit()) onRun();
      }
    });
    (reg.data ? dataTable : ctrlTable).tBodies[0].append(row);
    return { row, input, elements };
  });

  /** Shows 64 values as read; rows whose number is in `changed` are marked. */
  function render(values, changed = new Set()) {
    shown = values;
    rows.forEach(({ row, input, elements }, r) => {
      const text = hex8(values[r]);
      input.value = text;
      input.dataset.value = text;
      input.removeAttribute('aria-invalid');
      row.classList.toggle('changed', changed.has(r));
      elements.replaceChildren(...decodedParts(r, values[r]));
    });
  }

  /** Moves the focus to register r's cell, its text selected for typing over. */
  function focus(r) {
    rows[r].input.focus();
    rows[r].input.select();
  }
  return { render, focus };
}

/** Spans for a register's decoded parts: name (left out where it is the register's own), value, swatch. */
export function decodedParts(r, value) {
  return decode(r, value).map((part) => {
    const span = element('span', { class: part.text.includes(' ') ? 'el words' : 'el' }); // FLAG's names may wrap
    if (part.colour) span.append(element('span', { class: 'swatch', style: `background: ${part.colour}`, 'aria-hidden': 'true' }));
    if (part.name !== registers[r].name) span.append(element('span', { class: 'el-name' }, part.name), ' ');
    span.append(element('span', { class: 'el-value', 'data-element': part.name }, part.text));
    return span;
  });
}

/** Fills the FLAG panel's list once; returns render(flagWord). */
export function createFlagView(list, ruleText, wordOutput) {
  const counted = flagBits.filter((b) => b.counts).map((b) => b.name);
  ruleText.title = `ERROR_MASK 0x${hex8(FLAG.ERROR_MASK)}: ${counted.join(', ')}`;
  const items = flagBits.map((b) => {
    const item = element('li', { 'data-flag': b.name, class: b.counts ? 'counts' : b.summary ? 'summary' : '' });
    item.append(element('span', { class: 'bit' }, String(b.bit)), element('span', { class: 'flag-name' }, b.name));
    const state = element('span', { class: 'state' });
    item.append(state);
    list.append(item);
    return { b, item, state };
  });
  return (flag) => {
    wordOutput.textContent = `0x${hex8(flag)}`;
    for (const { b, item, state } of items) {
      const set = (flag & b.mask) !== 0;
      item.classList.toggle('set', set);
      state.textContent = set ? 'set' : '';
    }
    const raising = flagBits.filter((b) => b.counts && (flag & b.mask) !== 0).map((b) => b.name);
    ruleText.textContent = `${flagBits[0].name} (bit 31) is the OR of the bits marked ◆. ` +
      (raising.length > 0 ? `Set now by ${raising.join(', ')}.` : 'None of them is set now.');
  };
}

/**
 * The register finder: typing a register's name (any case) or r[N] in `input`
 * moves the focus to its cell, as soon as the name is whole and begins no
 * other, or on Enter (the first name that begins so). `/` elsewhere on the
 * page focuses the finder. `names` is its datalist; `hint` says what was not found.
 */
export function createRegisterFinder(input, names, hint, focus) {
  names.append(...registers.map((reg) => element('option', { value: reg.name })));
  const hintText = hint.textContent;
  const starting = (text) => registers.filter((reg) => reg.name.startsWith(text));
  const find = (text, whole) => {
    const t = text.trim().toUpperCase();
    const number = /^R\[(\d{1,2})\]$/.exec(t);
    if (number !== null) return registers[Number(number[1])];
    const begin = t === '' ? [] : starting(t);
    if (whole) return begin.length === 1 && begin[0].name === t ? begin[0] : undefined;
    return begin.find((reg) => reg.name === t) ?? begin[0];
  };
  const go = (reg) => {
    input.value = '';
    focus(reg.r);
  };
  input.addEventListener('input', () => {
    input.removeAttribute('aria-invalid');
    hint.textContent = hintText;
    const reg = find(input.value, true);
    if (reg !== undefined) go(reg);
  });
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault(); // not a submission of the command form
    if (input.value.trim() === '') return; // nothing asked for, nothing to say
    const reg = find(input.value, false);
    if (reg !== undefined) return go(reg);
    input.setAttribute('aria-invalid', 'true');
    hint.textContent = `No register is named "${input.value.trim()}": names such as H, SXY2, FLAG, or r[0]..r[63].`;
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== '/' || event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.target.closest?.('input, textarea, select, [contenteditable]')) return;
    event.preventDefault();
    input.focus();
  });
}
