// The cases panel: pasted capture-format text run case by case through a
// scratch coprocessor, match or differ per case, and for a chosen case the
// registers read back wrong: each differing element (SX2, SY2 ...) expected
// against got, the differing bits marked, FLAG bits by name.
import { caseSetup, parseCaptureText, runCase } from './capture.js';
import { decode } from './decode.js';
import { flagNames, FLAG_R, hex8, registers } from './names.js';
import { element } from './view-registers.js';

const STATUS_TEXT = { match: 'match', differ: 'differs', empty: 'reads nothing', malformed: 'malformed' };
const MAX_ERRORS_SHOWN = 20;

const caseTitle = (c) => `${c.group ? `${c.group}, ` : ''}Test ${c.name} (line ${c.line})`;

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

// The rows of one differing read: the register's words, then each element whose value differs.
function differenceRows(d) {
  const row = element('tr', { 'data-r': d.r, class: 'register-row' });
  const bits = element('td', { class: 'bits' });
  bits.append(...markedBits(d.expected, d.got));
  if (d.r === FLAG_R) bits.append(element('br'), flagDifference(d.expected, d.got));
  row.append(
    element('td', {}, String(d.line)),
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

/**
 * panel holds #case-text, #case-run, #case-from-state, #case-errors,
 * #case-summary, #case-list and #case-detail. gte is a scratch coprocessor for
 * the runs; onOpen({ writes, word }) loads a case into the registers;
 * currentAsCase() gives the registers and command as a case's text, sample()
 * the sample's, which the box starts with.
 */
export function createCasesPanel(panel, gte, { onOpen, currentAsCase, sample }) {
  const $ = (id) => panel.querySelector(`#${id}`);
  const text = $('case-text');
  const errors = $('case-errors');
  const summary = $('case-summary');
  const list = $('case-list');
  const detail = $('case-detail');
  let results = [];

  function showDetail(index) {
    const { c, result } = results[index];
    list.querySelectorAll('button[aria-pressed]').forEach((b) => b.setAttribute('aria-pressed', String(b.dataset.index === String(index))));
    const heading = element('h3', {}, `${caseTitle(c)}: ${STATUS_TEXT[result.status]}`);
    const open = element('button', { type: 'button', class: 'open-case' }, 'Open in the registers');
    open.addEventListener('click', () => onOpen(caseSetup(c)));
    const parts = [heading];
    if (result.status === 'malformed') {
      parts.push(element('p', { class: 'error' }, c.errors.map((e) => `line ${e.line}: ${e.message}`).join('\n')));
    } else if (result.status === 'empty') {
      parts.push(element('p', {}, 'The case reads no register back, so nothing is compared.'));
    } else if (result.status === 'match') {
      parts.push(element('p', {}, `All ${result.reads} reads give the values the case expects.`));
    } else {
      const table = element('table', { class: 'differences' });
      const head = element('tr');
      for (const h of ['line', 'register, element', 'expected', 'got', 'got in binary, differing bits marked']) head.append(element('th', { scope: 'col' }, h));
      table.append(element('thead'), element('tbody'));
      table.tHead.append(head);
      for (const d of result.differences) table.tBodies[0].append(...differenceRows(d));
      parts.push(element('p', {}, `${result.differences.length} of ${result.reads} reads differ:`), table);
    }
    if (result.status !== 'malformed') parts.push(open);
    detail.replaceChildren(...parts);
  }

  function run() {
    const parsed = parseCaptureText(text.value);
    const shown = parsed.errors.slice(0, MAX_ERRORS_SHOWN).map((e) => `line ${e.line}: ${e.message}: ${JSON.stringify(e.text)}`);
    if (parsed.errors.length > MAX_ERRORS_SHOWN) shown.push(`... and ${parsed.errors.length - MAX_ERRORS_SHOWN} more malformed lines`);
    errors.replaceChildren(...shown.map((line) => element('p', {}, line)));
    results = parsed.cases.map((c) => ({ c, result: runCase(gte, c) }));
    const count = (status) => results.filter((r) => r.result.status === status).length;
    const tally = ['match', 'differ', 'empty', 'malformed'].filter((s) => count(s) > 0).map((s) => `${count(s)} ${STATUS_TEXT[s]}`);
    summary.textContent = results.length === 0
      ? (parsed.errors.length > 0 ? 'No case could be read.' : 'No case in the text: a case starts with a "Test" line.')
      : `${results.length} case${results.length === 1 ? '' : 's'}: ${tally.join(', ')}.`;
    list.replaceChildren(...results.map(({ c, result }, index) => {
      const item = element('li', { class: result.status, 'data-status': result.status });
      const button = element('button', { type: 'button', 'aria-pressed': 'false', 'data-index': index });
      button.append(element('span', { class: 'case-status' }, STATUS_TEXT[result.status]), ' ', caseTitle(c));
      if (result.status === 'differ') {
        const names = [...new Set(result.differences.map((d) => registers[d.r].name))];
        button.append(element('span', { class: 'case-regs' }, `: ${names.slice(0, 6).join(', ')}${names.length > 6 ? ', ...' : ''}`));
      }
      button.addEventListener('click', () => showDetail(index));
      item.append(button);
      return item;
    }));
    detail.replaceChildren();
    const firstBad = results.findIndex((r) => r.result.status !== 'match');
    if (firstBad >= 0) showDetail(firstBad);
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
  return { run };
}
