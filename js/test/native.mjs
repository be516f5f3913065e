// The native gte-vectors tool: $PSX_GTE_VECTORS, or built with CMake's default
// preset in the checkout (an up-to-date build only checks its timestamps).
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = fileURLToPath(new URL('../..', import.meta.url));

function run(command, args) {
  const result = spawnSync(command, args, { cwd: repo, encoding: 'utf8' });
  if (result.error) throw new Error(`${command} ${args.join(' ')}: ${result.error.message}`);
  if (result.status !== 0) {
    throw new Error(`${command} ${args.join(' ')} exited with status ${result.status}\n${result.stdout}${result.stderr}`);
  }
}

// The path of gte-vectors; `say` reports what was done to get it.
export function nativeVectorsTool(say) {
  if (process.env.PSX_GTE_VECTORS) return process.env.PSX_GTE_VECTORS;
  if (!existsSync(join(repo, 'build', 'default', 'CMakeCache.txt'))) {
    say('configuring the native build: cmake --preset default');
    run('cmake', ['--preset', 'default']);
  }
  say('building the native tool: cmake --build --preset default --target gte-vectors');
  run('cmake', ['--build', '--preset', 'default', '--target', 'gte-vectors']);
  return join(repo, 'build', 'default', 'gte-vectors');
}

// The tool's output for a seed and count.
export function nativeVectors(tool, seed, count) {
  const result = spawnSync(tool, ['--seed', String(seed), '--count', String(count)], {
    encoding: 'latin1',
    maxBuffer: 1 << 30,
  });
  if (result.error) throw new Error(`${tool}: ${result.error.message}`);
  if (result.status !== 0) throw new Error(`${tool} exited with status ${result.status}: ${result.stderr}`);
  return result.stdout;
}
