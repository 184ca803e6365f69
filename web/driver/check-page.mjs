// Checks the map maker in a real browser. Usage:
//   node check-page.mjs CASES.json
// CASES.json: { "served": "FOLDER", "fileUrl": "file://...", "screenshot": "path.png",
//   "maps": [{ "query": "?seed=1", "sha256": "...",
//              "downloads": [{ "extension": "vox", "name": "zorv-1.vox", "sha256": "..." }, ...] }, ...],
//   "downloadFolder": "FOLDER",
//   "typed": [{ "seed": "-7", "startRegions": true, "fort": "west", "relief": "0.5", "treesSlider": "2.5",
//               "noFort": true, "sha256": "...", "search": "?seed=-7&d=1&..." }, ...] }
// (a typed case sets only the fields it names; treesSlider moves the slider).
// FOLDER holds the site in site/, a copy whose zorv.wasm is broken in
// broken-wasm/ and one whose memory cannot grow enough in tight-memory/; it is
// served from 127.0.0.1, and file:// opens fileUrl. A map's downloads are the
// files its buttons save (into downloadFolder), by extension. Prints one line
// per check and exits 1 when any fails.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { catchDownloads, waitForOutcome, withBrowser } from './browser.mjs';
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

// The .vxl has a button of its own; the exports one each in #export-downloads.
function downloadButton(extension) {
  return extension === 'vxl' ? '#download-vxl' : `#export-downloads button[data-extension="${extension}"]`;
}

async function checkDownloads(page, map, catchDownload) {
  for (const expected of map.downloads ?? []) {
    const what = `the .${expected.extension} of ${map.query}`;
    try {
      const saved = await catchDownload(() => page.click(downloadButton(expected.extension)));
      const sha256 = createHash('sha256').update(saved.bytes).digest('hex');
      report(saved.name === expected.name && sha256 === expected.sha256, `${what} is the native file`,
        `${saved.name} (${saved.bytes.length} bytes) ${sha256} vs ${expected.name} ${expected.sha256}`);
    } catch (error) {
      report(false, `${what} downloads`, error.message);
    }
  }
}

async function checkSharedLinks(browser) {
  const catchDownload = await catchDownloads(browser, cases.downloadFolder);
  for (const [index, map] of cases.maps.entries()) {
    const page = await openPage(browser, site + map.query);
    const outcome = await waitForOutcome(page);
    report(outcome.sha256 === map.sha256, `link ${map.query} makes the native map`,
      outcome.error || `page ${outcome.sha256 || '(none)'} vs native ${map.sha256}`);
    console.log(`     generated in ${outcome.generationMs}, first map ${Math.round(outcome.firstMapMs)} ms after navigation`);
    await checkDownloads(page, map, catchDownload);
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

async function checkTypedSeeds(browser) {
  for (const typed of cases.typed) {
    const page = await openPage(browser, site);
    await page.$eval('#seed', (input) => { input.value = ''; });
    await page.type('#seed', typed.seed);
    if (typed.startRegions) await page.click('#start-regions');
    if (typed.fort) await page.select('#fort', typed.fort);
    if (typed.relief) {
      await page.$eval('#relief', (input) => { input.value = ''; });
      await page.type('#relief', typed.relief);
    }
    if (typed.treesSlider) {
      await page.$eval('#trees-slider', (slider, value) => {
        slider.value = value;
        slider.dispatchEvent(new Event('input', { bubbles: true }));
      }, typed.treesSlider);
    }
    if (typed.noFort) await page.click('#no-fort');
    await page.click('#generate');
    const outcome = await waitForOutcome(page);
    const what = JSON.stringify(Object.fromEntries(Object.entries(typed).filter(([key]) => key !== 'sha256' && key !== 'search')));
    report(outcome.sha256 === typed.sha256, `typed ${what} makes the native map`,
      outcome.error || `page ${outcome.sha256 || '(none)'} vs native ${typed.sha256}`);
    report(outcome.search === typed.search, 'the address carries the settings', outcome.search);
    await page.close();
  }
}

// Setting values the tools refuse, each shown under its own field, with nothing made.
async function checkBadSettings(browser) {
  const links = [['relief=9', 'relief'], ['relief=abc', 'relief'], ['relief=', 'relief'], ['trees=-1', 'trees'],
    ['trees=1e999', 'trees'], ['fort=up', 'fort'], ['fort=East', 'fort']];
  for (const [setting, field] of links) {
    const page = await openPage(browser, `${site}?seed=1&${setting}`);
    const outcome = await waitForOutcome(page);
    const message = outcome.settingMessages[field];
    report(new RegExp(`^${field} must be`).test(message) && outcome.sha256 === '' && outcome.state === 'idle',
      `a link with ${setting} shows the message under ${field}`, JSON.stringify({ message, sha256: outcome.sha256 }));
    await page.close();
  }
  const page = await openPage(browser, site);
  await page.$eval('#trees', (input) => { input.value = '3.5'; });
  await page.click('#generate');
  const outcome = await waitForOutcome(page);
  report(outcome.settingMessages.trees === "trees must be a number from 0 to 3, not '3.5'" && outcome.sha256 === '',
    'typed trees 3.5 is refused with the tools\' words', JSON.stringify(outcome.settingMessages));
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

// Seed 1's key numbers are zorvtool survey's of its file; the height view,
// switched on, is zorvtool render --view height's picture with the legend
// beside it; two maps made in the tab line up as links, newest first.
async function checkNumbersHeightAndRecentMaps(browser) {
  const page = await openPage(browser, `${site}?seed=1`);
  await waitForOutcome(page);
  const shown = await page.evaluate(() => ({
    highest: document.getElementById('key-highest').textContent,
    water: document.getElementById('key-water').textContent,
    starts: document.getElementById('key-starts').textContent,
  }));
  report(JSON.stringify(shown) === JSON.stringify(cases.keyNumbers), 'the key numbers are zorvtool survey\'s',
    `${JSON.stringify(shown)} vs ${JSON.stringify(cases.keyNumbers)}`);
  await page.click('#height-toggle');
  const height = await page.evaluate(async () => {
    const image = new Image();
    image.src = 'native-height.png';
    await image.decode();
    const native = Object.assign(document.createElement('canvas'), { width: image.width, height: image.height });
    native.getContext('2d').drawImage(image, 0, 0);
    const expected = native.getContext('2d').getImageData(0, 0, image.width, image.height).data;
    const canvas = document.getElementById('height-view');
    const drawn = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    for (let i = 0; i < drawn.length; ++i) differing += drawn[i] !== expected[i];
    return {
      differing, size: `${canvas.width}x${canvas.height}`,
      shown: !document.getElementById('height-figure').hidden && document.getElementById('top-figure').hidden,
      cells: document.querySelectorAll('#height-ramp span').length,
    };
  });
  report(height.differing === 0 && height.size === '512x512', 'the height view is zorvtool\'s', JSON.stringify(height));
  report(height.shown && height.cells === 64, 'the switch shows the height view and its legend', JSON.stringify(height));
  await page.goto(`${site}?seed=2`, { waitUntil: 'domcontentloaded' });
  await waitForOutcome(page);
  const recent = await page.$$eval('#recent-maps a', (links) => links.map((link) => new URL(link.href).search));
  report(JSON.stringify(recent) === JSON.stringify(['?seed=2', '?seed=1']), 'the maps made in the tab link back to them',
    JSON.stringify(recent));
  await page.close();
}

await withBrowser(async (browser) => {
  await checkNumbersHeightAndRecentMaps(browser);
  await checkSharedLinks(browser);
  await checkTypedSeeds(browser);
  await checkBadSeeds(browser);
  await checkBadSettings(browser);
  await checkFailures(browser);
});
server.stop();
process.exit(failures ? 1 : 0);
