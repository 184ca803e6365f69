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
const drawn = [];
const wholeFps = [];
const wholeDrawn = [];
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
    // About the blue start region as the view starts, and far enough out that the whole map shows.
    const near = await page.evaluate(() => window.zorv3d.orbitFps(4000));
    fps.push(near.fps);
    drawn.push(near.triangles);
    await page.evaluate(() => window.zorv3d.lookAt(256, 256, 10, { pitch: -0.9, distance: 700 }));
    const far = await page.evaluate(() => window.zorv3d.orbitFps(4000));
    wholeFps.push(far.fps);
    wholeDrawn.push(far.triangles);
    await context.close();
  }
});
server.stop();
console.log(`rounds: ${rounds} (medians)`);
console.log(`map shown to first 3D frame:     ${median(first).toFixed(0)} ms`);
console.log(`map shown to whole map meshed:   ${median(whole).toFixed(0)} ms`);
console.log(`canvas ${size} pixels, ${triangles} triangles in the map`);
console.log(`orbiting the start region: ${median(fps).toFixed(1)} frames a second, ${median(drawn).toFixed(0)} triangles drawn a frame`);
console.log(`orbiting the whole map:    ${median(wholeFps).toFixed(1)} frames a second, ${median(wholeDrawn).toFixed(0)} triangles drawn a frame`);
