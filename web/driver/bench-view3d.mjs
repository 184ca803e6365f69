// Times the page's 3D view of seed 1: from the map shown to the first 3D
// frame and to the whole map meshed, and frames a second while orbiting
// (WebGL2 through SwiftShader on a machine without a GPU: software rendering).
//   node bench-view3d.mjs SITE_FOLDER [ROUNDS]
// Each round opens the shared link ?seed=1 in a fresh browser context.
import { waitForOutcome, withBrowser } from './browser.mjs';
import { serve } from './serve.mjs';

const [site, roundsText = '5'] = process.argv.slice(2);
const rounds = Number(roundsText);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const server = await serve(site);
const first = [];
const whole = [];
const fps = [];
let triangles = 0;
let size = '';
await withBrowser(async (browser) => {
  for (let round = 0; round < rounds; ++round) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(`${server.base}/?seed=1`, { waitUntil: 'domcontentloaded' });
    await waitForOutcome(page);
    const shown = await page.evaluate(() => performance.getEntriesByName('first-map')[0].startTime);
    await page.waitForFunction(() => window.zorv3d?.state().totalChunks > 0
      && window.zorv3d.state().chunks === window.zorv3d.state().totalChunks, { timeout: 300_000, polling: 20 });
    const done = await page.evaluate(() => performance.now());
    const state = await page.evaluate(() => window.zorv3d.state());
    first.push(state.firstFrameMs);
    whole.push(done - shown);
    triangles = state.triangles;
    size = await page.$eval('#view3d-canvas', (canvas) => `${canvas.width} x ${canvas.height}`);
    fps.push(await page.evaluate(() => window.zorv3d.orbitFps(4000)));
    await context.close();
  }
});
server.stop();
console.log(`rounds: ${rounds} (medians)`);
console.log(`map shown to first 3D frame:     ${median(first).toFixed(0)} ms`);
console.log(`map shown to whole map meshed:   ${median(whole).toFixed(0)} ms`);
console.log(`orbiting: ${median(fps).toFixed(1)} frames a second, ${triangles} triangles a frame, canvas ${size} pixels`);
