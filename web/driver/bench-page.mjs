// Times the map maker against native zorvgen on one thread, side by side:
//   node bench-page.mjs SITE_FOLDER ZORVGEN [ROUNDS [GENERATION_MS [EARLIER_SITE_FOLDER]]]
// Each round makes seed 1 once with zorvgen (OMP_NUM_THREADS=1, the whole
// process with its file written to a scratch folder), once with the same call
// the page makes in a native process (GENERATION_MS, bench/generation_ms.cpp:
// like with like) and once in the page
// (zorv_generate_vxl_with inside the worker, as the page reports it), then opens
// the shared link ?seed=1 in a fresh browser context (nothing cached) and
// measures navigation to the first map shown. Every measurement starts once
// the page has meshed its last map for the 3D view. Prints medians and sizes.
// With an earlier build of the page (EARLIER_SITE_FOLDER, as bench/web makes
// from a named commit), each round also makes the map in that page, in its
// own tab of the same browser.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { waitForOutcome, withBrowser } from './browser.mjs';
import { serve } from './serve.mjs';

const [site, zorvgen, roundsText = '11', generationMs, earlierSite] = process.argv.slice(2);
const rounds = Number(roundsText);
const scratch = mkdtempSync(join(existsShm() ? '/dev/shm' : tmpdir(), 'zorv-web-bench-'));

function existsShm() {
  try { return statSync('/dev/shm').isDirectory(); } catch { return false; }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function nativeRunMs() {
  const started = process.hrtime.bigint();
  execFileSync(zorvgen, ['-s', '1', '-o', join(scratch, 'map.vxl')], { env: { ...process.env, OMP_NUM_THREADS: '1' }, stdio: 'ignore' });
  return Number(process.hrtime.bigint() - started) / 1e6;
}

function nativeCallMs() {
  const output = execFileSync(generationMs, ['1'], { env: { ...process.env, OMP_NUM_THREADS: '1' } });
  return Number(output.toString().trim());
}

// After a map the page meshes it for the 3D view, in the same worker, for a
// second or two, and draws each piece: that work would otherwise run beside
// the next measurement (native or in the page). Each measurement starts on a
// page that is done.
async function meshed(page) {
  if (!await page.$('#view3d-canvas')) return;  // a page from before the 3D view
  await page.waitForFunction(() => window.zorv3d?.state().totalChunks > 0
    && window.zorv3d.state().chunks === window.zorv3d.state().totalChunks, { timeout: 300_000, polling: 20 });
}

async function pageGenerationMs(page) {
  await page.bringToFront();  // a tab in the background is throttled
  await page.click('#generate');
  await waitForOutcome(page);
  const ms = Number(await page.$eval('#generation-time', (element) => element.dataset.ms));
  await meshed(page);
  return ms;
}

async function sharedLinkMs(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  const outcome = await waitForOutcome(page);
  await context.close();
  return outcome.firstMapMs;
}

const server = await serve(site);
const earlierServer = earlierSite ? await serve(earlierSite) : null;
const link = `${server.base}/?seed=1`;
const native = [];
const nativeCall = [];
const browserMs = [];
const earlierMs = [];
const linkMs = [];
await withBrowser(async (browser) => {
  const page = await browser.newPage();
  await page.goto(link);
  await waitForOutcome(page);  // loaded and warmed up once
  await meshed(page);
  let earlierPage = null;
  if (earlierServer) {
    earlierPage = await browser.newPage();
    await earlierPage.goto(`${earlierServer.base}/?seed=1`);
    await waitForOutcome(earlierPage);
    await meshed(earlierPage);
  }
  nativeRunMs();
  for (let round = 0; round < rounds; ++round) {
    native.push(nativeRunMs());
    if (generationMs) nativeCall.push(nativeCallMs());
    browserMs.push(await pageGenerationMs(page));
    if (earlierPage) earlierMs.push(await pageGenerationMs(earlierPage));
    linkMs.push(await sharedLinkMs(browser, link));
  }
});
server.stop();
earlierServer?.stop();
rmSync(scratch, { recursive: true, force: true });

const size = (name) => statSync(join(site, name)).size;
const gzipped = (name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
const files = ['zorv.wasm', 'zorv.js', 'app.js', 'worker.js', 'seed.js', 'settings.js', 'index.html', 'style.css'];
console.log(`rounds: ${rounds} (medians, measured alternately in one run)`);
console.log(`native zorvgen -s 1, OMP_NUM_THREADS=1, whole process: ${median(native).toFixed(0)} ms`);
console.log(`page, zorv_generate_vxl_with in the worker:             ${median(browserMs).toFixed(0)} ms`);
console.log(`ratio page / native:                                    ${(median(browserMs) / median(native)).toFixed(2)}`);
if (generationMs) {
  console.log(`native zorv_generate_vxl_with in process, 1 thread:     ${median(nativeCall).toFixed(0)} ms`);
  console.log(`ratio page / native call (like with like):              ${(median(browserMs) / median(nativeCall)).toFixed(2)}`);
}
if (earlierSite) {
  console.log(`earlier page, the same call in its worker:              ${median(earlierMs).toFixed(0)} ms`);
  console.log(`ratio page / earlier page:                              ${(median(browserMs) / median(earlierMs)).toFixed(2)}`);
  if (generationMs)
    console.log(`ratio earlier page / native call:                       ${(median(earlierMs) / median(nativeCall)).toFixed(2)}`);
}
console.log(`shared link ?seed=1, fresh context, navigation to first map shown: ${median(linkMs).toFixed(0)} ms`);
for (const name of files) console.log(`  ${name.padEnd(11)} ${String(size(name)).padStart(8)} bytes, ${String(gzipped(name)).padStart(7)} gzipped`);
const module = size('zorv.wasm') + size('zorv.js');
console.log(`zorv.wasm + zorv.js: ${module} bytes (${gzipped('zorv.wasm') + gzipped('zorv.js')} gzipped)`);
