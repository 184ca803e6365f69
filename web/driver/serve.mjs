// Serves a folder from 127.0.0.1 with python3's http.server on a port the
// system picks, as a user would serve the page; stop() ends that server.
import { spawn } from 'node:child_process';

export function serve(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const stop = () => { if (server.exitCode === null) server.kill(); };
  process.on('exit', stop);
  return new Promise((resolve, reject) => {
    let printed = '';
    const timer = setTimeout(() => { stop(); reject(new Error(`the static server did not start: ${printed}`)); }, 10_000);
    server.stdout.on('data', (chunk) => {
      printed += chunk;
      const port = /port (\d+)/.exec(printed)?.[1];
      if (port) {
        clearTimeout(timer);
        resolve({ base: `http://127.0.0.1:${port}`, stop });
      }
    });
    server.stderr.resume();  // the request log
    server.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the static server ended (${code}): ${printed}`)); });
  });
}
