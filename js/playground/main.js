// The playground page: one coprocessor behind the register tables and the
// command form, a scratch one for pasted cases and suite files, one for the
// scene. The address follows the registers and the command word; after Run it
// holds the registers before the command, and a link opens with the command run.
// loading.js imports it and says so if it fails; the page is inert until the end.
import { commandCycles, createGte, disassemble, version } from '../src/index.js';
import { formatCase, readRegister, writeRegister } from './capture.js';
import { CTRL, DATA, FLAG_R, hex8, REGISTERS, registers } from './names.js';
import { sampleCases } from './sample.js';
import { decodeState, encodeState } from './share.js';
import { createCasesPanel } from './view-cases.js';
import { createCommandForm } from './view-command.js';
import { createFlagView, createRegisterFinder, createRegisterTables, decodedParts, element } from './view-registers.js';
import { createSceneView } from './view-scene.js';
import { createSuiteLoader } from './view-suite.js';

const $ = (id) => document.getElementById(id);
const UNDO_DEPTH = 100;

const gte = await createGte();
const scratch = await createGte();
const notice = $('notice');
$('version').textContent = version;

let values = [];
const undo = [];
let hashWritten = '';
let ranFrom = null; // the stored words before the last Run, while nothing else has changed since

const readAll = () => Array.from({ length: REGISTERS }, (_, r) => readRegister(gte, r));
const namesOf = (set) => [...set].sort((a, b) => a - b).map((r) => registers[r].name);

function say(text) {
  notice.textContent = text;
}

function writeHash() {
  hashWritten = ranFrom !== null ? encodeState(ranFrom, command.word, true) : encodeState(gte.saveState(), command.word);
  if (location.hash !== hashWritten) history.replaceState(null, '', hashWritten);
}

// The changed registers, before and after, under the command.
function showResult(changed, before) {
  const table = $('result');
  table.hidden = changed.size === 0;
  table.tBodies[0].replaceChildren(...[...changed].sort((a, b) => a - b).map((r) => {
    const row = element('tr', { 'data-r': r });
    const decoded = element('td', { class: 'elements' });
    decoded.append(...decodedParts(r, values[r]));
    row.append(element('th', { scope: 'row' }, registers[r].name), element('td', { class: 'before' }, hex8(before[r])),
      element('td', {}, hex8(values[r])), decoded);
    return row;
  }));
}

function refresh(changed = new Set(), before = values) {
  values = readAll();
  tables.render(values, changed);
  showFlag(values[FLAG_R]);
  showResult(changed, before);
  writeHash();
}

// Runs `action` on the panel's coprocessor; the state before it can be undone.
function change(label, action, { ran = false } = {}) {
  const before = values;
  const state = gte.saveState();
  undo.push({ label, state, word: command.word });
  if (undo.length > UNDO_DEPTH) undo.shift();
  action();
  ranFrom = ran ? state : null;
  const after = readAll();
  const changed = new Set(after.flatMap((v, r) => (v !== before[r] ? [r] : [])));
  refresh(changed, before);
  showUndo();
  return changed;
}

function showUndo() {
  const last = undo.at(-1);
  $('undo').disabled = last === undefined;
  $('undo').textContent = last === undefined ? 'Undo' : `Undo ${last.label}`;
  $('undo').title = $('undo').textContent; // the whole label where the button cuts it short
}

const tables = createRegisterTables($('data-table'), $('ctrl-table'), {
  onWrite(r, value) {
    const changed = change(`write ${registers[r].name}`, () => writeRegister(gte, r, value));
    $('last-run').textContent = `${registers[r].name} written with 0x${hex8(value)}; ` +
      `${changed.size > 0 ? `changed ${namesOf(changed).join(', ')}` : 'nothing changed'}.`;
  },
  onRun: () => $('command-form').requestSubmit(),
});
createRegisterFinder($('goto'), $('register-names'), $('goto-hint'), tables.focus);
const showFlag = createFlagView($('flag-bits'), $('flag-rule'), $('flag-word'));

function run(word) {
  const text = disassemble(word);
  const changed = change(text, () => gte.command(word), { ran: true });
  $('last-run').textContent = `${text}: ${commandCycles(word)} cycles; ` +
    `${changed.size > 0 ? `${changed.size} register${changed.size === 1 ? '' : 's'} changed:` : 'no register changed.'}`;
  return changed;
}

const command = createCommandForm($('command-form'), $('run-bar-disasm'), {
  onRun(word) {
    say(''); // what the page said of an opened link no longer holds
    run(word);
  },
  onChange() {
    ranFrom = null; // the link now holds the registers as they are, with the new word
    writeHash();
  },
});

$('undo').addEventListener('click', () => {
  const last = undo.pop();
  if (last === undefined) return;
  gte.loadState(last.state);
  command.setWord(last.word);
  ranFrom = null;
  refresh();
  showUndo();
  $('last-run').textContent = `Undid ${last.label}.`;
});
$('reset').addEventListener('click', () => {
  change('all 0', () => gte.reset());
  $('last-run').textContent = 'Every register set to 0.';
});

// Registers whose value follows from others when read (SXYP is SXY2, IRGB and
// ORGB pack IR1-IR3, LZCR counts LZCS): a case leaves them unwritten, since
// writing them would push the FIFO or overwrite IR1-IR3.
const DERIVED = new Set([DATA.SXYP, DATA.IRGB, DATA.ORGB, DATA.LZCR]);

const casesPanel = $('cases-title').parentElement;
const cases = createCasesPanel(casesPanel, scratch, {
  onOpen({ writes, word }) {
    change('open case', () => {
      gte.reset();
      for (const w of writes) writeRegister(gte, w.r, w.value);
    });
    if (word !== null) command.setWord(word);
    refresh();
    $('last-run').textContent = `Case loaded: ${writes.length} writes${word !== null ? `, command ${disassemble(word)}; Run runs it` : ''}.`;
    $('run').focus();
  },
  currentAsCase() {
    const written = values.map((v, r) => (DERIVED.has(r) ? 0 : v));
    return formatCase(scratch, '1', written, command.word);
  },
  sample: () => sampleCases(scratch),
});
const suiteLoader = createSuiteLoader(casesPanel, scratch, cases); // asks the server for its committed files meanwhile

createSceneView({
  canvas: $('scene'), precise: $('precise'), spin: $('spin'), reset: $('view-reset'), status: $('scene-status'),
  compare: $('compare'), compareStatus: $('compare-status'),
}, await createGte());

// The package README's first example: RTPS of one vertex.
function example() {
  gte.reset();
  gte.writeCtrl(CTRL.RT11RT12, 0x1000);
  gte.writeCtrl(CTRL.RT22RT23, 0x1000);
  gte.writeCtrl(CTRL.RT33, 0x1000);
  gte.writeCtrl(CTRL.H, 1000);
  gte.writeCtrl(CTRL.OFX, 160 << 16);
  gte.writeCtrl(CTRL.OFY, 120 << 16);
  gte.writeData(DATA.VXY0, 0x0032_0064);
  gte.writeData(DATA.VZ0, 1000);
  command.setWord(0x80001);
}

// A link's state (run if it says so), or the example.
function restore() {
  const state = decodeState(location.hash);
  undo.length = 0;
  ranFrom = null;
  showUndo();
  $('last-run').textContent = '';
  if (state === null) example();
  else {
    gte.loadState(state.words);
    command.setWord(state.word ?? 0);
  }
  refresh();
  if (state === null) return say('');
  const problems = state.problems.length > 0 ? ` The link's ${state.problems.join('; ')}: left out.` : '';
  if (state.run) {
    const changed = run(state.word);
    say(`Opened from the link: ${disassemble(state.word)} run on its registers; ${changed.size} changed, highlighted.${problems}`);
  } else say(`Registers and command restored from the link.${problems}`);
}

window.addEventListener('hashchange', () => {
  if (location.hash !== hashWritten) restore();
});
restore();
await suiteLoader;

// Ready: the page comes alive, and the Run bar shows whenever the form's Run is off screen.
$('load-status').hidden = true;
const layout = document.querySelector('.layout');
layout.inert = false;
layout.removeAttribute('aria-busy');
for (const button of [$('run'), $('run-bar-run')]) button.disabled = false;
new IntersectionObserver(([entry]) => { $('run-bar').hidden = entry.isIntersecting; }).observe($('run'));
document.body.dataset.ready = 'true';
