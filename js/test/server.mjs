// Starts npm run playground's server for the tests.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(new URL('../scripts/serve.mjs', import.meta.url));

/**
 * Starts the server on a free port, on the package folder or on `folder`;
 * resolves to { child, origin } once it prints its address.
 */
export function startServer(folder) {
  const child = spawn(process.execPath, [script, ...(folder ? [folder] : [])], {
    env: { ...process.env, PORT: '0' }, stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /^psx-gte playground: (?:serving .* on )?(http:\/\/127\.0\.0\.1:\d+)\/(?:playground\/)?$/m.exec(out);
      if (m) resolve({ child, origin: m[1] });
    });
    child.on('exit', (status) => reject(new Error(`server exited with ${status}: ${out}`)));
  });
}
