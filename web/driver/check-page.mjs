// Checks the map maker in a real browser. Usage:
//   node check-page.mjs CASES.json
// CASES.json: { "served": "FOLDER", "fileUrl": "file://...", "screenshot": "path.png",
//   "maps": [{ "query": "?seed=1", "sha256": "...",
//              "downloads": [{ "extension": "vox", "name": "zorv-1.vox", "sha256": "..." }, ...] }, ...],
//   "downloadFolder": "FOLDER",
//   "typed": [{ "seed": "-7", "startRegions": true, "fort": "west", "relief": "0.5", "sea": "6", "treesSlider": "2.5",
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
    if (typed.sea) {
      await page.$eval('#sea', (input) => { input.value = ''; });
      await page.type('#sea', typed.sea);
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

// Setting values the tools refuse, and switch values a link cannot mean,
// each shown under its own field, with nothing made; a link without a seed
// is checked as well.
async function checkBadSettings(browser) {
  const links = [['relief=9', 'relief'], ['relief=abc', 'relief'], ['relief=', 'relief'], ['trees=-1', 'trees'],
    ['trees=1e999', 'trees'], ['sea=2.5', 'sea'], ['sea=33', 'sea'], ['sea=-1', 'sea'], ['fort=up', 'fort'],
    ['fort=East', 'fort'], ['d=2', 'start-regions', 'd'], ['no-fort=yes', 'no-fort'], ['no-fort=', 'no-fort']];
  for (const [setting, field, name = field] of links) {
    for (const query of [`?seed=1&${setting}`, ...(setting === 'relief=9' ? [`?${setting}`] : [])]) {
      const page = await openPage(browser, site + query);
      const outcome = await waitForOutcome(page);
      const message = outcome.settingMessages[field];
      report(new RegExp(`^${name} must be`).test(message) && outcome.sha256 === '' && outcome.state === 'idle',
        `a link ${query} shows the message under ${field}`, JSON.stringify({ message, sha256: outcome.sha256 }));
      await page.close();
    }
  }
  // A very long value is quoted by its start, and the page keeps its width.
  const long = await openPage(browser, `${site}?seed=${'9'.repeat(2000)}&relief=${'x'.repeat(2000)}`);
  const longOutcome = await waitForOutcome(long);
  const width = await long.evaluate(() => ({ page: document.documentElement.scrollWidth, window: window.innerWidth }));
  report(longOutcome.seedMessage.length < 200 && longOutcome.settingMessages.relief.length < 200 && width.page <= width.window,
    'very long values in a link give short messages in a page of its own width',
    JSON.stringify({ seed: longOutcome.seedMessage.length, relief: longOutcome.settingMessages.relief.length, ...width }));
  await long.close();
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

// A link with several bad values shows every message and makes nothing.
async function checkSeveralBadValues(browser) {
  const page = await openPage(browser, `${site}?seed=abc&fort=up&relief=9`);
  const outcome = await waitForOutcome(page);
  const { fort, relief } = outcome.settingMessages;
  report(outcome.seedMessage !== '' && /^fort must be/.test(fort) && /^relief must be/.test(relief) && outcome.sha256 === '',
    'a link with a bad seed, side and relief shows all three messages', JSON.stringify(outcome));
  report(await visibleText(page, 'command-line-note') === '', 'no command line while the input is invalid',
    await visibleText(page, 'command-line-note'));
  await page.close();
}

// The footer names the command of the map on show; a bad input greys that map
// and takes the command away; the seed box selects its text on focus; a map
// made below the fold is brought into view; the previews say what they show.
async function checkResultAfterInput(browser) {
  const page = await openPage(browser, `${site}?seed=7&fort=north&relief=2`);
  await waitForOutcome(page);
  const command = () => visibleText(page, 'command-line-note');
  const expected = 'zorvtool generate 7 -o zorv-7-north-relief2.vxl --fort north --relief 2';
  report((await command()).endsWith(expected), 'the footer names the command of a map with settings', await command());
  const labels = await page.evaluate(() => ['top-view', 'iso-view', 'height-view'].map(
    (id) => document.getElementById(id).getAttribute('aria-label')));
  report(labels.every((label) => /seed 7 \(--fort north --relief 2\)/.test(label)),
    'the previews have text alternatives naming the map', JSON.stringify(labels));

  await page.$eval('#seed', (input) => { input.value = 'abc'; });
  await page.click('#generate');
  await waitForOutcome(page);
  const stale = await page.evaluate(() => ({
    greyed: document.getElementById('result').classList.contains('not-this-map'),
    note: document.getElementById('stale-note').hidden ? '' : document.getElementById('stale-note').textContent,
  }));
  report(stale.greyed && /^Not this map/.test(stale.note.trim()) && await command() === '',
    'after a bad seed the old map is marked stale and the command is gone', JSON.stringify(stale));

  await page.setViewport({ width: 1280, height: 500 });
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.focus('#seed');
  const selected = await page.$eval('#seed', (input) => input.selectionStart === 0 && input.selectionEnd === input.value.length);
  report(selected, 'the seed box selects its text on focus');
  await page.keyboard.type('5');
  report(await page.$eval('#seed', (input) => input.value) === '5', 'typing replaces the seed');
  await page.click('#generate');
  await waitForOutcome(page);
  const after = await page.evaluate(() => ({
    greyed: document.getElementById('result').classList.contains('not-this-map'),
    previewsTop: document.querySelector('.previews').getBoundingClientRect().top,
    height: window.innerHeight,
  }));
  report(!after.greyed && (await command()).endsWith('zorvtool generate 5 -o zorv-5-north-relief2.vxl --fort north --relief 2'),
    'the next map is no longer stale and names its own command', `${JSON.stringify(after)} ${await command()}`);
  report(after.previewsTop < after.height, 'previews made below the fold scroll into view', JSON.stringify(after));
  await page.close();
}

// A seed asked for while the first map is still being made is made next.
async function checkSeedWhileBusy(browser) {
  const { seed, sha256 } = cases.whileBusy;
  const page = await openPage(browser, `${site}?seed=1`);
  await page.waitForFunction(() => document.documentElement.dataset.state, { polling: 10 });
  const busy = await page.evaluate((text) => {
    const working = document.documentElement.dataset.state === 'working';
    document.getElementById('seed').value = text;
    document.getElementById('controls').requestSubmit();
    return working;
  }, seed);
  let outcome = await waitForOutcome(page);
  // Seed 1's map may show for a moment before the next one is asked for.
  if (outcome.sha256 !== sha256 && !outcome.error) {
    await page.waitForFunction((wanted) => document.getElementById('vxl-sha256').textContent === wanted,
      { timeout: 10_000, polling: 50 }, sha256).catch(() => {});
    outcome = await waitForOutcome(page);
  }
  report(busy && outcome.sha256 === sha256 && outcome.search === `?seed=${seed}`,
    'a seed asked for while a map is being made is made next', JSON.stringify({ busy, sha256: outcome.sha256, search: outcome.search }));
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

// The 3D view's pixels, sampled on a grid: the share that is not sky, how
// many colours show, and the share in the fort's stone grey (0x808080 as lit
// and shaded: equal channels, darker than the light rock of the hills).
async function viewPixels(page) {
  return page.evaluate(() => {
    const view = document.getElementById('view3d-canvas');
    const copy = Object.assign(document.createElement('canvas'), { width: view.width, height: view.height });
    const context = copy.getContext('2d');
    context.drawImage(view, 0, 0);
    const { data } = context.getImageData(0, 0, copy.width, copy.height);
    const samples = 48;
    let notSky = 0;
    let stone = 0;
    const colours = new Set();
    for (let i = 0; i < samples; ++i)
      for (let j = 0; j < samples; ++j) {
        const at = (Math.floor((j + 0.5) * copy.height / samples) * copy.width + Math.floor((i + 0.5) * copy.width / samples)) * 4;
        const [r, g, b] = [data[at], data[at + 1], data[at + 2]];
        colours.add((r << 16) | (g << 8) | b);
        if (Math.abs(r - 158) + Math.abs(g - 194) + Math.abs(b - 230) > 12) notSky += 1;
        if (Math.abs(r - g) <= 3 && Math.abs(g - b) <= 3 && r >= 55 && r <= 150) stone += 1;
      }
    const count = samples * samples;
    return { notSky: notSky / count, stone: stone / count, colours: colours.size };
  });
}

const viewState = (page) => page.evaluate(() => window.zorv3d.state());

async function holdKey(page, key, ms) {
  await page.keyboard.down(key);
  await new Promise((resolve) => setTimeout(resolve, ms));
  await page.keyboard.up(key);
}

// Standing in walk mode: the eye 2.5 voxels over the feet, the feet on a
// solid voxel, the body's voxels air.
async function standing(page) {
  return page.evaluate(() => {
    const { eye, feet } = window.zorv3d.state();
    const [x, y] = [Math.floor(feet[0]), Math.floor(feet[1])];
    const onGround = window.zorv3d.solidAt(x, y, feet[2] - 1);
    const bodyClear = [0, 1, 2].every((k) => !window.zorv3d.solidAt(x, y, feet[2] + k));
    return { ok: eye[2] - feet[2] === 2.5 && onGround && bodyClear, eye, feet };
  });
}

async function check3dView(browser) {
  const { query, triangles } = cases.view3d;
  const page = await openPage(browser, site + query);
  await waitForOutcome(page);
  try {
    await page.waitForFunction(() => window.zorv3d?.state().totalChunks > 0
      && window.zorv3d.state().chunks === window.zorv3d.state().totalChunks, { timeout: 120_000, polling: 100 });
  } catch (error) {
    report(false, 'the 3D view meshes the whole map', error.message);
    await page.close();
    return;
  }
  const state = await viewState(page);
  report(state.triangles === triangles, "the 3D view's triangles are the native mesher's", `${state.triangles} vs ${triangles}`);
  console.log(`     first 3D frame ${Math.round(state.firstFrameMs)} ms after the map was shown`);
  const start = await viewPixels(page);
  report(start.notSky > 0.4 && start.colours > 64, 'the 3D view draws the map', JSON.stringify(start));

  await page.click('#view3d-regions');  // the start regions' boxes off, so that the fort shows its own colours
  const lookDownAt = async (where) => {
    await page.evaluate((place) => {
      const [x, y] = window.zorv3d[place]();
      window.zorv3d.lookAt(x, y, 12, { pitch: -1.45, distance: 110 });
    }, where);
    return viewPixels(page);
  };
  const fort = await lookDownAt('fortCentre');
  const blue = await lookDownAt('blueCentre');
  report(fort.stone > 0.05 && fort.stone > 4 * blue.stone, "looking at the fort shows its stone's grey",
    `fort ${fort.stone.toFixed(3)}, blue start region ${blue.stone.toFixed(3)}`);

  await page.focus('#view3d-canvas');
  const before = await viewState(page);
  await holdKey(page, 'ArrowLeft', 400);
  const turned = await viewState(page);
  const turnedPixels = await viewPixels(page);
  report(turned.yaw !== before.yaw && JSON.stringify(turnedPixels) !== JSON.stringify(blue),
    'keys turn the orbit camera and the picture', `yaw ${before.yaw.toFixed(2)} -> ${turned.yaw.toFixed(2)}`);

  // The mouse: the wheel zooms, a drag turns, a double-click centres on the map point under it.
  const box = await (await page.$('#view3d-canvas')).boundingBox();
  const [cx, cy] = [box.x + box.width / 2, box.y + box.height / 2];
  await page.mouse.move(cx, cy);
  const unzoomed = await viewState(page);
  await page.mouse.wheel({ deltaY: -300 });
  const zoomed = await viewState(page);
  await page.mouse.down();
  await page.mouse.move(cx + 120, cy + 30, { steps: 4 });
  await page.mouse.up();
  const dragged = await viewState(page);
  await page.mouse.click(cx - 150, cy + 60, { clickCount: 2 });
  const centred = await viewState(page);
  // The new target is on a face of a solid voxel: one of the voxels it touches is solid.
  const onMap = await page.evaluate(([x, y, h]) => [-1e-4, 1e-4].some((dx) => [-1e-4, 1e-4].some((dy) => [-1e-4, 1e-4].some(
    (dh) => window.zorv3d.solidAt(Math.floor(x + dx), Math.floor(y + dy), Math.floor(h + dh))))), centred.target);
  report(zoomed.distance < unzoomed.distance && dragged.yaw !== zoomed.yaw
    && JSON.stringify(centred.target) !== JSON.stringify(dragged.target) && onMap,
  'the wheel zooms, a drag turns, a double-click centres on the map',
  JSON.stringify({ distance: [unzoomed.distance, zoomed.distance], yaw: [zoomed.yaw, dragged.yaw], target: centred.target }));

  // With Ctrl a letter is the browser's shortcut: the view leaves it alone.
  const regionsBefore = await page.$eval('#view3d-regions', (box) => box.checked);
  await page.keyboard.down('Control');
  await page.keyboard.press('v');
  await page.keyboard.press('r');
  await page.keyboard.up('Control');
  const shortcut = { mode: (await viewState(page)).mode, regions: await page.$eval('#view3d-regions', (box) => box.checked) };
  report(shortcut.mode === 'orbit' && shortcut.regions === regionsBefore, 'Ctrl with V or R is left to the browser',
    JSON.stringify(shortcut));

  await page.keyboard.press('v');
  const walking = await viewState(page);
  const first = await standing(page);
  report(walking.mode === 'walk' && first.ok, 'V walks from the blue start region', JSON.stringify(first));
  let allStanding = true;
  let moved = 0;
  for (const [key, ms] of [['w', 1500], ['d', 500], ['ArrowUp', 800], ['q', 300], ['s', 400]]) {
    const from = (await viewState(page)).feet;
    await holdKey(page, key, ms);
    const now = await standing(page);
    moved += Math.hypot(now.feet[0] - from[0], now.feet[1] - from[1]);
    if (!now.ok) {
      allStanding = false;
      report(false, `after ${key} the walker stands on the ground`, JSON.stringify(now));
    }
  }
  report(allStanding && moved > 8, 'walking keeps the eye 2.5 voxels above the ground, out of solid voxels',
    `moved ${moved.toFixed(1)} voxels`);
  await page.close();

  // Without WebGL2 the map is still made and the view says why it is missing.
  const plain = await browser.newPage();
  await plain.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
    };
  });
  await plain.goto(site + query, { waitUntil: 'domcontentloaded' });
  const outcome = await waitForOutcome(plain);
  let fallback = '';
  try {
    await plain.waitForFunction(() => !document.getElementById('view3d-fallback').hidden, { timeout: 30_000 });
    fallback = await visibleText(plain, 'view3d-fallback');
  } catch {
    // reported below
  }
  report(/needs WebGL2/.test(fallback) && outcome.sha256 !== '', 'without WebGL2 the page says so and still makes the map',
    fallback.replace(/\s+/g, ' ').slice(0, 60));
  await plain.close();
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
  await check3dView(browser);
  await checkTypedSeeds(browser);
  await checkBadSeeds(browser);
  await checkBadSettings(browser);
  await checkSeveralBadValues(browser);
  await checkResultAfterInput(browser);
  await checkSeedWhileBusy(browser);
  await checkFailures(browser);
});
server.stop();
process.exit(failures ? 1 : 0);
