// The cases panel: pasted capture-format text run case by case through a
// scratch coprocessor, or a suite file's results (view-suite.js), match or
// differ per case, and for a chosen case the values that differ: each
// register's differing elements (SX2, SY2 ...) expected against got, the
// differing bits marked, FLAG bits by name.
import { caseSetup, parseCaptureText, runCase } from './capture.js';
import { decode } from './decode.js';
import { flagNames, FLAG_R, hex8, registers } from './names.js';
import { element } from './view-registers.js';

const STATUS_TEXT = { match: 'match', differ: 'differs', empty: 'reads nothing', damaged: 'damaged', malformed: 'malformed' };
const MAX_ERRORS_SHOWN = 20;
const MAX_NAMES_SHOWN = 6;

const caseTitle = (c) => (c.outside ? `line ${c.line}, outside any case${c.counts > 1 ? ` (${c.counts} cases)` : ''}`
  : `${c.group ? `${c.group}, ` : ''}Test ${c.name} (line ${c.line})`);

/** "2 cases: 1 match, 1 differs" for a list of statuses. */
export function tally(statuses) {
  const count = (status) => statuses.filter((s) => s === status).length;
  const parts = ['match', 'differ', 'empty', 'damaged', 'malformed'].filter((s) => count(s) > 0).map((s) => `${count(s)} ${STATUS_TEXT[s]}`);
  return `${statuses.length} case${statuses.length === 1 ? '' : 's'}: ${parts.join(', ')}`;
}

// "expected, not got: DIV_OVERFLOW; got, not expected: IR1_SAT".
function flagDifference(expected, got) {
  const only = (a, b) => flagNames(a).filter((n) => !flagNames(b).includes(n));
  const parts = [];
  if (only(expected, got).length > 0) parts.push(`expected, not got: ${only(expected, got).join(', ')}`);
  if (only(got, expected).length > 0) parts.push(`got, not expected: ${only(got, expected).join(', ')}`);
  return parts.join('; ');
}

// The word got, in binary by nibbles, with the bits that differ from the one expected marked.
function markedBits(expected, got) {
  const diff = (expected ^ got) >>> 0;
  const binary = element('span', { class: 'binary' });
  for (let bit = 31; bit >= 0; --bit) {
    const digit = String((got >>> bit) & 1);
    binary.append((diff >>> bit) & 1 ? element('mark', { 'data-bit': bit, title: `bit ${bit}` }, digit) : digit);
    if (bit % 4 === 0 && bit > 0) binary.append(' ');
  }
  const numbers = Array.from({ length: 32 }, (_, i) => 31 - i).filter((bit) => (diff >>> bit) & 1);
  return [binary, ` ${numbers.length === 1 ? 'bit' : 'bits'} ${numbers.join(', ')}`];
}

// The rows of one difference: a register's words, then each element whose value
// differs; or another value (a cycle count, a vertex, a quotient) on one row.
function differenceRows(d) {
  if (d.r === undefined) {
    const row = element('tr', { class: 'value-row', 'data-element': d.name });
    row.append(element('td', {}, d.where), element('td', { class: 'register' }, d.name),
      element('td', { class: 'mono' }, String(d.expected)), element('td', { class: 'mono' }, String(d.got)), element('td'));
    return [row];
  }
  const row = element('tr', { 'data-r': d.r, class: 'register-row' });
  const bits = element('td', { class: 'bits' });
  bits.append(...markedBits(d.expected, d.got));
  if (d.r === FLAG_R) bits.append(element('br'), flagDifference(d.expected, d.got));
  row.append(
    element('td', {}, d.where),
    element('td', { class: 'register' }, `${registers[d.r].name} r[${d.r}]`),
    element('td', { class: 'mono' }, `0x${hex8(d.expected)}`),
    element('td', { class: 'mono' }, `0x${hex8(d.got)}`),
    bits,
  );
  const expected = decode(d.r, d.expected);
  const got = decode(d.r, d.got);
  // FLAG's one part is its set bits, named in the row above already.
  const differing = d.r === FLAG_R ? [] : expected.filter((part, i) => part.text !== got[i].text);
  const elements = differing.map((part) => {
    const tr = element('tr', { class: 'element', 'data-element': part.name });
    const gotText = got.find((g) => g.name === part.name).text;
    tr.append(element('td'), element('td', { class: 'register' }, part.name), element('td', { class: 'mono' }, part.text),
      element('td', { class: 'mono' }, gotText), element('td'));
    return tr;
  });
  return [row, ...elements];
}

/** The table of a case's differences; `where` heads its first column (a line number, or where in the case). */
export function differencesTable(differences, where) {
  const table = element('table', { class: 'differences' });
  const head = element('tr');
  for (const h of [where, 'register, element', 'expected', 'got', 'got in binary, differing bits marked']) head.append(element('th', { scope: 'col' }, h));
  table.append(element('thead'), element('tbody'));
  table.tHead.append(head);
  for (const d of differences) table.tBodies[0].append(...differenceRows(d));
  return table;
}

// A pasted case and its run as the list shows it.
function captureEntry(c, result) {
  const body = () => {
    if (result.status === 'damaged') return [element('p', { class: 'error' }, c.errors.map((e) => `line ${e.line}: ${e.message}`).join('\n'))];
    if (result.status === 'empty') return [element('p', {}, 'The case reads no register back, so nothing is compared.')];
    if (result.status === 'match') return [element('p', {}, `All ${result.reads} reads give the values the case expects.`)];
    return [element('p', {}, `${result.differences.length} of ${result.reads} reads differ:`),
      differencesTable(result.differences.map((d) => ({ ...d, where: String(d.line) })), 'line')];
  };
  return { status: result.status, title: caseTitle(c), differences: result.differences, body,
    setup: result.status === 'damaged' ? null : () => caseSetup(c) };
}

/**
 * panel holds #case-text, #case-run, #case-from-state, #case-errors,
 * #case-summary, #case-list and #case-detail. gte is a scratch coprocessor for
 * the runs; onOpen({ writes, word }) loads a case into the registers;
 * currentAsCase() gives the registers and command as a case's text, sample()
 * the sample's, which the box starts with. Returns { run, show }.
 */
export function createCasesPanel(panel, gte, { onOpen, currentAsCase, sample }) {
  const $ = (id) => panel.querySelector(`#${id}`);
  const text = $('case-text');
  const errors = $('case-errors');
  const summary = $('case-summary');
  const list = $('case-list');
  const detail = $('case-detail');
  let entries = [];

  function showDetail(index) {
    const entry = entries[index];
    list.querySelectorAll('button[aria-pressed]').forEach((b) => b.setAttribute('aria-pressed', String(b.dataset.index === String(index))));
    const parts = [element('h3', {}, `${entry.title}: ${STATUS_TEXT[entry.status]}`), ...entry.body()];
    if (entry.setup !== null) {
      const open = element('button', { type: 'button', class: 'open-case' }, 'Open in the registers');
      open.addEventListener('click', () => onOpen(entry.setup()));
      parts.push(open);
    }
    detail.replaceChildren(...parts);
  }

  /**
   * Shows a summary, lines of errors and a list of cases, the first that does
   * not match in detail. An entry is { status, title, differences, body():
   * the detail's nodes, setup: null or what opening it loads, as onOpen takes it }.
   */
  function show(summaryText, errorLines = [], shown = []) {
    errors.replaceChildren(...errorLines.map((line) => element('p', {}, line)));
    summary.textContent = summaryText;
    entries = shown;
    list.replaceChildren(...entries.map((entry, index) => {
      const item = element('li', { class: entry.status, 'data-status': entry.status });
      const button = element('button', { type: 'button', 'aria-pressed': 'false', 'data-index': index });
      button.append(element('span', { class: 'case-status' }, STATUS_TEXT[entry.status]), ' ', entry.title);
      if (entry.status === 'differ') {
        const names = [...new Set(entry.differences.map((d) => (d.r === undefined ? d.name : registers[d.r].name)))];
        button.append(element('span', { class: 'case-regs' },
          `: ${names.slice(0, MAX_NAMES_SHOWN).join(', ')}${names.length > MAX_NAMES_SHOWN ? ', ...' : ''}`));
      }
      button.addEventListener('click', () => showDetail(index));
      item.append(button);
      return item;
    }));
    detail.replaceChildren();
    const firstBad = entries.findIndex((e) => e.status !== 'match');
    if (firstBad >= 0) showDetail(firstBad);
  }

  function run() {
    const parsed = parseCaptureText(text.value);
    const shown = parsed.errors.slice(0, MAX_ERRORS_SHOWN).map((e) => `line ${e.line}: ${e.message}: ${JSON.stringify(e.text)}`);
    if (parsed.errors.length > MAX_ERRORS_SHOWN) shown.push(`... and ${parsed.errors.length - MAX_ERRORS_SHOWN} more malformed lines`);
    const results = parsed.cases.map((c) => captureEntry(c, runCase(gte, c)));
    show(results.length === 0
      ? (parsed.errors.length > 0 ? 'No case could be read.' : 'No case in the text: a case starts with a "Test" line.')
      : `${tally(results.flatMap((r, i) => Array(parsed.cases[i].counts).fill(r.status)))}.`, shown, results);
  }

  $('case-run').addEventListener('click', run);
  text.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      run();
    }
  });
  $('case-from-state').addEventListener('click', () => {
    text.value = currentAsCase();
    run();
  });
  $('case-sample').addEventListener('click', () => {
    text.value = sample();
    run();
  });
  text.value = sample();
  run();
  return { run, show };
}
