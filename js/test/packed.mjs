// The package as a user gets it: `npm pack`, the tarball installed without
// the network into a scratch app, and the README's recipes to paste there.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const packageDir = fileURLToPath(new URL('..', import.meta.url));
export const bin = (name) => join(packageDir, 'node_modules', '.bin', name);

/** Runs a command, which must succeed; its standard output. */
export function run(command, args, cwd, env = process.env) {
  const result = spawnSync(command, args, { cwd, encoding: 'utf8', env });
  if (result.error) throw result.error;
  assert.equal(result.status, 0, `${command} ${args.join(' ')}:\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

const readme = readFileSync(join(packageDir, 'README.md'), 'utf8');

/** The README's first example (a js block) and the text output shown after it. */
export const [, FIRST_EXAMPLE, FIRST_OUTPUT] = /```js\n([\s\S]*?)```[\s\S]*?```text\n([\s\S]*?)```/.exec(readme) ?? [];

/**
 * The README's recipes: each block after a `<!-- recipe: NAME [FILE] -->` line,
 * by NAME and FILE ("NAME FILE"), and the text block that follows it, if any,
 * before the next recipe: { code, file, output }.
 */
export const recipes = new Map();
for (const m of readme.matchAll(/<!-- recipe: (\S+)(?: (\S+))? -->\n```\w+\n([\s\S]*?)```\n((?:(?!<!-- recipe)[\s\S])*)/g)) {
  const output = /```text\n([\s\S]*?)```/.exec(m[4])?.[1];
  recipes.set(m[2] ? `${m[1]} ${m[2]}` : m[1], { code: m[3], file: m[2], output });
}

/** Writes a recipe's file into a folder (its FILE path, or `file`). */
export function paste(folder, key, file) {
  const { code, file: named } = recipes.get(key) ?? assert.fail(`README.md has no recipe ${key}`);
  const path = join(folder, file ?? named);
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, code);
  return path;
}

/** A shell line of the README (`npx esbuild ...`) run with the package's own dev dependencies. */
export function runCommand(key, cwd) {
  const line = recipes.get(key)?.code.trim() ?? assert.fail(`README.md has no recipe ${key}`);
  const [tool, ...args] = line.replace(/^npx /, '').split(/\s+/);
  return run(bin(tool), args, cwd);
}

/** Packs the package into `scratch` and installs it offline into scratch/app; { app, files }. */
export function installPacked(scratch) {
  const packed = JSON.parse(run('npm', ['pack', '--json', '--ignore-scripts', '--pack-destination', scratch], packageDir));
  const app = join(scratch, 'app');
  mkdirSync(app);
  writeFileSync(join(app, 'package.json'), '{ "name": "consumer", "version": "0.0.0", "private": true }\n');
  run('npm', ['install', '--offline', '--no-audit', '--no-fund', '--cache', join(scratch, 'cache'),
    join(scratch, packed[0].filename)], app);
  return { app, files: packed[0].files.map((f) => f.path).sort() };
}
