// The Cases panel's JSON suite: a file chosen or dropped on the panel (v2 or
// v1), or one of the repository's committed v2 files when the server lists
// them (npm run playground), read and replayed through a scratch coprocessor. The panel
// counts the cases that match and differ and lists those that do not match,
// each open to its differences and, but for the divider's, to the registers.
import { readSuiteFile, replaySuite, suiteSetup } from './suite.js';
import { differencesTable, tally } from './view-cases.js';
import { element } from './view-registers.js';

// The server's list of the committed files and their folder.
const LISTING = new URL('../suite/v2/', import.meta.url);
const MAX_LISTED = 100; // cases listed that do not match; the rest are counted
const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
const ms = (from, to) => `${Math.round(to - from)} ms`;

// A case that does not match, and its result, as the list shows it.
function suiteEntry(c, result, index, writeOrder) {
  const body = () => (result.status === 'malformed' ? [element('p', { class: 'error' }, result.problem)]
    : [element('p', {}, `${plural(result.differences.length, 'value')} differ${result.differences.length === 1 ? 's' : ''}:`),
      differencesTable(result.differences, 'where')]);
  const replayable = result.status !== 'malformed' && !('quotient' in c);
  return {
    status: result.status,
    title: typeof c?.name === 'string' ? c.name : `case ${index + 1}`,
    differences: result.differences,
    body,
    setup: replayable ? () => suiteSetup(c, writeOrder) : null,
  };
}

/**
 * Replays into `cases` (the cases panel's { show }) what panel's #suite-file
 * is given, what is dropped on the panel, and the committed file #suite-pick
 * names when #suite-replay is pressed; `gte` is the coprocessor for the runs.
 * Resolves once the server has been asked for its list of committed files,
 * which #suite-committed shows if there is one.
 */
export async function createSuiteLoader(panel, gte, cases) {
  const $ = (id) => panel.querySelector(`#${id}`);
  const input = $('suite-file');
  const picker = $('suite-pick');
  let latest = 0; // a file read after another replaces it, whichever finishes first

  // `bytes()` resolves to the file's Blob; `notes` are shown with the result.
  async function replay(name, bytes, notes = []) {
    const ticket = ++latest;
    cases.show(`Reading ${name} ...`, notes);
    const start = performance.now();
    let file;
    try {
      file = await readSuiteFile(await bytes());
    } catch (e) {
      if (ticket === latest) cases.show(`${name}: not replayed.`, [...notes, `${name}: ${e.message}`]);
      return;
    }
    if (ticket !== latest) return;
    const read = performance.now();
    const results = replaySuite(gte, file);
    const done = performance.now();
    const list = file.cases;
    const entries = results.flatMap((result, i) => (result.status === 'match' ? [] : [suiteEntry(list[i], result, i, file.writeOrder)]));
    const listed = entries.length > MAX_LISTED ? ` The first ${MAX_LISTED} that do not match are listed.` : '';
    cases.show(list.length === 0 ? `${name}: no case in the file.`
      : `${name}: ${tally(results.map((r) => r.status))}. Read in ${ms(start, read)}, replayed in ${ms(read, done)}.${listed}`,
    notes, entries.slice(0, MAX_LISTED));
  }

  input.addEventListener('change', () => {
    const [file] = input.files;
    if (file !== undefined) replay(file.name, async () => file);
  });

  const carriesFiles = (event) => event.dataTransfer?.types.includes('Files');
  panel.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault(); // a drop here, not the browser opening the file
    event.dataTransfer.dropEffect = 'copy';
    panel.classList.add('dropping');
  });
  panel.addEventListener('dragleave', (event) => {
    if (!panel.contains(event.relatedTarget)) panel.classList.remove('dropping');
  });
  panel.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    panel.classList.remove('dropping');
    const [file, ...others] = event.dataTransfer.files;
    const notes = others.length > 0 ? [`${plural(others.length, 'more file')} dropped: one file is replayed at a time, ${file.name}.`] : [];
    if (file !== undefined) replay(file.name, async () => file, notes);
  });

  $('suite-replay').addEventListener('click', () => {
    const name = picker.value;
    replay(name, async () => {
      const response = await fetch(new URL(encodeURIComponent(name), LISTING));
      if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`);
      return response.blob();
    });
  });

  try {
    const response = await fetch(LISTING);
    if (!response.ok) return;
    const { files } = await response.json();
    picker.replaceChildren(...files.map((f) => new Option(`${f.name} (${Math.round(f.bytes / 1024)} KB)`, f.name)));
    $('suite-committed').hidden = files.length === 0;
  } catch {
    // Served without the repository's suite: a file can still be chosen or dropped.
  }
}
