// Checks the map maker in a real browser. Usage:
//   node check-page.mjs CASES.json
// CASES.json: { "served": "FOLDER", "fileUrl": "file://...", "screenshot": "path.png",
//   "maps": [{ "query": "?seed=1", "sha256": "..." }, ...],
//   "typed": { "seed": "-7", "startRegions": true, "sha256": "..." } }
// FOLDER holds the site in site/, a copy whose zorv.wasm is broken in
// broken-wasm/ and one whose memory cannot grow enough in tight-memory/; it is served from 127.0.0.1, and file:// opens fileUrl. Prints one line per check and
// exits 1 when any fails.
import { readFileSync } from 'node:fs';
import { waitForOutcome, withBrowser } from './browser.mjs';
import { serve } from './serve.mjs';

const cases = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const server = await serve(cases.served);
const site = `${server.base}/site/`;
let failures = 0;

function report(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? `: ${detail}` : ''}`);
  if (!ok) failures += 1;
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  page.on('pageerror', (error) => report(false, `no script error on ${url}`, error.message));
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  return page;
}

// Share of sampled pixels that differ from the canvas's empty background
// (black, as the page and the iso renderer leave it), and how many colours they show.
async function canvasSample(page, id) {
  return page.evaluate((canvasId) => {
    const canvas = document.getElementById(canvasId);
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let painted = 0;
    const colours = new Set();
    const samples = 32;
    for (let i = 0; i < samples; ++i)
      for (let j = 0; j < samples; ++j) {
        const x = Math.floor((i + 0.5) * canvas.width / samples);
        const y = Math.floor((j + 0.5) * canvas.height / samples);
        const at = (y * canvas.width + x) * 4;
        const rgb = (data[at] << 16) | (data[at + 1] << 8) | data[at + 2];
        if (data[at + 3] !== 0 && rgb !== 0) painted += 1;
        colours.add(rgb);
      }
    return { painted: painted / (samples * samples), colours: colours.size };
  }, id);
}

async function checkSharedLinks(browser) {
  for (const [index, map] of cases.maps.entries()) {
    const page = await openPage(browser, site + map.query);
    const outcome = await waitForOutcome(page);
    report(outcome.sha256 === map.sha256, `link ${map.query} makes zorvgen's map`,
      outcome.error || `page ${outcome.sha256 || '(none)'} vs zorvgen ${map.sha256}`);
    console.log(`     generated in ${outcome.generationMs}, first map ${Math.round(outcome.firstMapMs)} ms after navigation`);
    if (index === 0) {
      const top = await canvasSample(page, 'top-view');
      const iso = await canvasSample(page, 'iso-view');
      report(top.painted > 0.95 && top.colours > 16, 'the top view is drawn', JSON.stringify(top));
      report(iso.painted > 0.3 && iso.colours > 16, 'the iso view is drawn', JSON.stringify(iso));
      await page.screenshot({ path: cases.screenshot, fullPage: true });
      console.log(`     screenshot: ${cases.screenshot}`);
    }
    await page.close();
  }
}

async function checkTypedSeed(browser) {
  const { seed, startRegions, sha256 } = cases.typed;
  const page = await openPage(browser, site);
  await page.$eval('#seed', (input) => { input.value = ''; });
  await page.type('#seed', seed);
  if (startRegions) await page.click('#start-regions');
  await page.click('#generate');
  const outcome = await waitForOutcome(page);
  report(outcome.sha256 === sha256, `typed seed ${seed}${startRegions ? ' with start regions' : ''} makes zorvgen's map`,
    outcome.error || `page ${outcome.sha256 || '(none)'} vs zorvgen ${sha256}`);
  const expectedSearch = `?seed=${seed}${startRegions ? '&d=1' : ''}`;
  report(outcome.search === expectedSearch, 'the address carries the settings', outcome.search);
  await page.close();
}

async function checkBadSeeds(browser) {
  for (const text of ['', 'abc', '12abc', '1.5', '- 3']) {
    const page = await openPage(browser, site);
    await page.$eval('#seed', (input, value) => { input.value = value; }, text);
    await page.click('#generate');
    const outcome = await waitForOutcome(page);
    report(outcome.seedMessage !== '' && outcome.sha256 === '' && outcome.state === 'idle',
      `seed text "${text}" is refused next to the field`, JSON.stringify(outcome));
    await page.close();
  }
  const page = await openPage(browser, `${site}?seed=oops`);
  const outcome = await waitForOutcome(page);
  report(outcome.seedMessage !== '' && outcome.sha256 === '', 'a link with a bad seed shows the message', JSON.stringify(outcome));
  await page.close();
}

async function visibleText(page, id) {
  return page.$eval(`#${id}`, (element) =>
    getComputedStyle(element).display !== 'none' && !element.hidden ? element.textContent.trim() : '');
}

async function checkFailures(browser) {
  const broken = await openPage(browser, `${server.base}/broken-wasm/?seed=1`);
  const outcome = await waitForOutcome(broken);
  report(/WebAssembly/.test(outcome.error) && outcome.sha256 === '', 'a broken .wasm shows an error', outcome.error);
  await broken.close();
  const tight = await openPage(browser, `${server.base}/tight-memory/?seed=1`);
  const starved = await waitForOutcome(tight);
  report(/^Out of memory/.test(starved.error) && starved.sha256 === '', 'memory that runs out shows an error', starved.error);
  await tight.click('#generate');
  const again = await waitForOutcome(tight);
  report(/^Out of memory/.test(again.error), 'after running out of memory the next map starts a fresh module', again.error);
  await tight.close();
  const fromFile = await browser.newPage();
  await fromFile.goto(cases.fileUrl, { waitUntil: 'load' });
  const notice = await visibleText(fromFile, 'file-notice');
  report(/http\.server/.test(notice), 'opened as a file, the page says how to serve it', notice.replace(/\s+/g, ' ').slice(0, 60));
  await fromFile.close();
}

await withBrowser(async (browser) => {
  await checkSharedLinks(browser);
  await checkTypedSeed(browser);
  await checkBadSeeds(browser);
  await checkFailures(browser);
});
server.stop();
process.exit(failures ? 1 : 0);
