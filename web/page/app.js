// The page: reads the seed, the switch and the map settings, has the worker
// make the map, shows the previews and the fingerprint, and offers the files.
// The address carries all of it (?seed=N&d=1&fort=north&relief=2), so a link
// to the page makes that map at once.
import { parseSeed, randomSeed } from './seed.js';
import {
  DEFAULT_SETTINGS, FORT_SIDES, readFort, readNumber, settingsArguments, settingsQuery, settingsSuffix,
} from './settings.js';

const $ = (id) => document.getElementById(id);

const STAGE_TEXT = {
  loading: 'Loading the map maker…',
  generating: 'Generating the map…',
  drawing: 'Drawing the previews…',
};

let worker = null;
let pendingId = 0;       // the request whose answer is awaited; 0 when idle
let pendingRecipe = null;  // what it asked for
let requestCount = 0;
let current = null;      // the map on show: its recipe (seed, start regions, settings), file and pictures
let requestStarted = 0;
let ticker = 0;
const exportRequests = new Map();  // id -> { resolve, reject } of an export on its way

// ---- messages ------------------------------------------------------------

function showSeedMessage(text) {
  $('seed-message').textContent = text;
  $('seed').setAttribute('aria-invalid', text ? 'true' : 'false');
}

// fort, relief or trees: the message under its field.
function showSettingMessage(name, text) {
  $(`${name}-message`).textContent = text;
  $(name).setAttribute('aria-invalid', text ? 'true' : 'false');
}

function showError(text) {
  $('error').textContent = text;
  $('error').hidden = !text;
}

function setBusy(busy) {
  $('generate').disabled = busy;
  $('progress').hidden = !busy;
  $('result').classList.toggle('stale', busy);
  document.documentElement.dataset.state = busy ? 'working' : (current ? 'done' : 'idle');
  clearInterval(ticker);
  if (busy) ticker = setInterval(showStage, 100);
}

// The stage the worker is in, and the time since the map was asked for.
function showStage(stage) {
  if (typeof stage === 'string') $('progress-text').dataset.stage = stage;
  const seconds = ((performance.now() - requestStarted) / 1000).toFixed(1);
  $('progress-text').textContent = `${STAGE_TEXT[$('progress-text').dataset.stage] ?? 'Working…'} ${seconds} s`;
}

// ---- the worker ----------------------------------------------------------

function startWorker() {
  worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = ({ data }) => onWorkerMessage(data);
  worker.onerror = (event) => {
    event.preventDefault();
    fail(`The map maker could not start${event.message ? `: ${event.message}` : ' (its scripts did not load)'}.`, true);
  };
}

function stopWorker(reason) {
  worker?.terminate();
  worker = null;
  for (const { reject } of exportRequests.values()) reject(new Error(reason));
  exportRequests.clear();
}

function fail(text, fatal) {
  if (fatal) stopWorker(text);  // the next request starts afresh
  pendingId = 0;
  setBusy(false);
  showError(text);
}

function onWorkerMessage(message) {
  const exportRequest = exportRequests.get(message.id);
  if (exportRequest) {
    exportRequests.delete(message.id);
    if (message.type === 'exported') {
      exportRequest.resolve(message.bytes);
    } else {
      exportRequest.reject(new Error(message.message));
      if (message.fatal) fail(message.message, true);
    }
    return;
  }
  if (message.id !== pendingId) return;
  if (message.type === 'progress') showStage(message.stage);
  else if (message.type === 'error') fail(message.message, message.fatal);
  else if (message.type === 'done') {
    pendingId = 0;
    showMap({ ...message, recipe: pendingRecipe });
    setBusy(false);
  }
}

// recipe: { seed, startRegions, settings }, all checked.
function requestMap(recipe) {
  if (pendingId) return;
  showError('');
  history.replaceState(null, '', linkTo(recipe));
  showCommandLine(recipe);
  if (!worker) startWorker();
  pendingId = ++requestCount;
  pendingRecipe = recipe;
  requestStarted = performance.now();
  setBusy(true);
  showStage('loading');
  worker.postMessage({ type: 'make', id: pendingId, ...recipe, fortSide: FORT_SIDES.indexOf(recipe.settings.fort) });
}

// zorvgen makes the usual map only; other settings are the library's.
function showCommandLine(recipe) {
  const words = settingsArguments(recipe.settings);
  const usual = { ...recipe, settings: DEFAULT_SETTINGS };
  $('command-line').textContent = `zorvgen -s ${recipe.seed}${recipe.startRegions ? ' -d' : ''} -o ${fileName(usual, 'vxl')}`;
  $('settings-line').textContent = words;
  $('settings-line-note').hidden = !words;
}

// The bytes of one export of a map, made by the worker from the map's file:
// they do not depend on which map the worker made last.
function requestExport(map, label) {
  if (!worker) startWorker();
  const id = ++requestCount;
  const vxl = map.vxl.slice();
  const { seed, settings } = map.recipe;
  worker.postMessage({
    type: 'export', id, label, vxl, seed, settings, fortSide: FORT_SIDES.indexOf(settings.fort), name: mapName(map.recipe),
  }, [vxl.buffer]);
  return new Promise((resolve, reject) => exportRequests.set(id, { resolve, reject }));
}

// ---- the map on show -----------------------------------------------------

function linkTo({ seed, startRegions, settings }) {
  const query = new URLSearchParams({ seed: String(seed) });
  if (startRegions) query.set('d', '1');
  for (const [name, value] of settingsQuery(settings)) query.set(name, value);
  return `${location.pathname}?${query}`;
}

// zorv-SEED; a map with the start regions outlined or other settings is
// other bytes and says so: zorv-7-d-north-relief2. Its files are named after
// it (the server's .txt carries the name inside too).
function mapName({ seed, startRegions, settings }) {
  return `zorv-${seed}${startRegions ? '-d' : ''}${settingsSuffix(settings)}`;
}

function fileName(recipe, extension, view = '') {
  return `${mapName(recipe)}${view ? `-${view}` : ''}.${extension}`;
}

function drawPicture(canvas, { width, height, rgba }) {
  canvas.width = width;
  canvas.height = height;
  canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
}

// The legend of the height view: the ramp's 64 colours as cells, the ticks and the water swatch.
function showHeightLegend(tints) {
  const hex = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;
  $('height-ramp').replaceChildren(...tints.map((rgb, height) => {
    const cell = document.createElement('span');
    cell.style.background = hex(rgb);
    cell.dataset.height = String(height);
    cell.title = `height ${height}`;
    return cell;
  }));
  $('height-ticks').replaceChildren(...[0, 16, 32, 48, 63].map((height) => {
    const tick = document.createElement('span');
    tick.textContent = String(height);
    tick.style.left = `${((height + 0.5) / tints.length) * 100}%`;
    return tick;
  }));
  $('water-swatch').style.background = hex(tints[0]);
}

function showKeyNumbers({ highest, waterShare, blue, green }) {
  $('key-highest').textContent = String(highest);
  // The digits of zorvtool survey's columns.
  $('key-water').textContent = `${waterShare.toFixed(4)} of the columns`;
  $('key-starts').textContent = `blue ${blue.toFixed(3)} · green ${green.toFixed(3)}`;
}

function showHeightView(on) {
  $('height-figure').hidden = !on;
  $('top-figure').hidden = on;
}

// The last maps made in this tab, newest first, each a link back to its map;
// kept in the tab's session storage, so that following a link keeps the strip.
const RECENT_KEY = 'zorv-recent-maps';
const RECENT_COUNT = 12;

function recentMaps() {
  try {
    return JSON.parse(sessionStorage.getItem(RECENT_KEY) ?? '[]');
  } catch {
    return [];
  }
}

function rememberMap(map) {
  const thumbnail = document.createElement('canvas');
  thumbnail.width = 64;
  thumbnail.height = 64;
  thumbnail.getContext('2d').drawImage($('top-view'), 0, 0, 64, 64);
  const entry = { href: linkTo(map.recipe), name: mapName(map.recipe), image: thumbnail.toDataURL('image/png') };
  const maps = [entry, ...recentMaps().filter((old) => old.href !== entry.href)].slice(0, RECENT_COUNT);
  try {
    sessionStorage.setItem(RECENT_KEY, JSON.stringify(maps));
  } catch {
    // A full or refused storage only shortens the strip to this page's maps.
  }
  showRecentMaps(maps);
}

function showRecentMaps(maps) {
  $('recent-maps').replaceChildren(...maps.map(({ href, name, image }) => {
    const item = document.createElement('li');
    const link = Object.assign(document.createElement('a'), { href, title: name });
    link.append(Object.assign(document.createElement('img'), { src: image, alt: name }), name.replace(/^zorv-/, ''));
    item.append(link);
    return item;
  }));
  $('recent').hidden = maps.length === 0;
}

function showMap(map) {
  current = map;
  drawPicture($('top-view'), map.top);
  drawPicture($('iso-view'), map.iso);
  drawPicture($('height-view'), map.height);
  showHeightLegend(map.tints);
  showKeyNumbers(map.numbers);
  rememberMap(map);
  const { seed, startRegions, settings } = map.recipe;
  $('result-seed').textContent = `${seed}${startRegions ? ' (start regions outlined)' : ''}`;
  $('result-settings').textContent = settingsArguments(settings) || 'the usual map';
  $('generation-time').textContent = `${Math.round(map.generationMs)} ms`;
  $('generation-time').dataset.ms = String(map.generationMs);
  $('vxl-size').textContent = `${(map.vxl.length / 1048576).toFixed(2)} MiB`;
  $('vxl-sha256').textContent = map.sha256 ?? '';
  $('vxl-sha256').title = map.sha256 ? '' : 'The browser offers SHA-256 only to pages served over https or from this machine.';
  if (!map.sha256) $('vxl-sha256').textContent = 'unavailable on this address (needs https or localhost)';
  $('share-link').href = linkTo(map.recipe);
  showExportButtons(map);
  $('result').hidden = false;
  if (!performance.getEntriesByName('first-map').length) performance.mark('first-map');
}

// One button per further export the worker offers (.vox, server .txt, ...).
function showExportButtons(map) {
  const place = $('export-downloads');
  place.replaceChildren();
  for (const { label, extension } of map.exports ?? []) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'secondary';
    button.dataset.extension = extension;
    button.textContent = `${label} .${extension}`;
    button.onclick = () => downloadExport(button, map, label, extension);
    place.append(button);
  }
}

async function downloadExport(button, map, label, extension) {
  const text = button.textContent;
  button.disabled = true;
  button.textContent = `Making the .${extension}…`;
  showError('');
  try {
    const bytes = await requestExport(map, label);
    download(new Blob([bytes]), fileName(map.recipe, extension));
  } catch (error) {
    showError(`The .${extension} could not be made: ${error.message}`);
  } finally {
    button.disabled = false;
    button.textContent = text;
  }
}

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = Object.assign(document.createElement('a'), { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

function downloadPicture(canvas, view) {
  if (!current) return;
  const { recipe } = current;
  canvas.toBlob((blob) => {
    if (blob) download(blob, fileName(recipe, 'png', view));
    else showError('The browser could not encode the picture as PNG.');
  }, 'image/png');
}

// ---- the form ------------------------------------------------------------

// The settings in the form, or null after showing what is wrong with them.
function settingsFromForm() {
  const fort = readFort($('fort').value);
  const relief = readNumber('relief', $('relief').value.trim());
  const trees = readNumber('trees', $('trees').value.trim());
  showSettingMessage('fort', fort.error ?? '');
  showSettingMessage('relief', relief.error ?? '');
  showSettingMessage('trees', trees.error ?? '');
  const wrong = [['fort', fort], ['relief', relief], ['trees', trees]].find(([, read]) => read.error);
  if (wrong) {
    $(wrong[0]).focus();
    return null;
  }
  return { fort: fort.value, relief: relief.value, trees: trees.value, noFort: $('no-fort').checked };
}

// Nothing is made while any field is wrong; every wrong field says why.
function generateFromForm() {
  const parsed = parseSeed($('seed').value);
  showSeedMessage(parsed.error ?? '');
  const settings = settingsFromForm();
  if (parsed.error) $('seed').focus();
  if (parsed.error || !settings) return;
  requestMap({ seed: parsed.seed, startRegions: $('start-regions').checked, settings });
}

// A number field and its slider follow each other; the field may hold any
// text, which is checked when the map is asked for.
function pairWithSlider(name) {
  const field = $(name);
  const slider = $(`${name}-slider`);
  const followField = () => {
    const read = readNumber(name, field.value.trim());
    if (!read.error) slider.value = String(read.value);
    if ($(`${name}-message`).textContent && !read.error) showSettingMessage(name, '');
  };
  field.addEventListener('input', followField);
  slider.addEventListener('input', () => {
    field.value = slider.value;
    followField();
  });
  return followField;
}

// The settings of a link into the form. A side the select cannot show is
// reported at once; the numbers are checked with the rest of the form.
function settingsFromLink(query, followers) {
  const fort = query.get('fort') ?? DEFAULT_SETTINGS.fort;
  const read = readFort(fort);
  $('fort').value = read.error ? DEFAULT_SETTINGS.fort : fort;
  $('relief').value = query.get('relief') ?? String(DEFAULT_SETTINGS.relief);
  $('trees').value = query.get('trees') ?? String(DEFAULT_SETTINGS.trees);
  $('no-fort').checked = query.get('no-fort') === '1';
  followers.forEach((follow) => follow());
  return read.error ?? null;
}

function start() {
  if (typeof WebAssembly !== 'object' || typeof Worker !== 'function') {
    showError('This browser cannot run the map maker: it needs WebAssembly and Web Workers.');
    $('generate').disabled = true;
    return;
  }
  $('controls').addEventListener('submit', (event) => {
    event.preventDefault();
    generateFromForm();
  });
  $('seed').addEventListener('input', () => {
    if ($('seed-message').textContent && !parseSeed($('seed').value).error) showSeedMessage('');
  });
  $('random-seed').addEventListener('click', () => {
    $('seed').value = String(randomSeed());
    generateFromForm();
  });
  $('download-vxl').addEventListener('click', () => {
    if (current) download(new Blob([current.vxl]), fileName(current.recipe, 'vxl'));
  });
  const followers = ['relief', 'trees'].map(pairWithSlider);
  $('fort').addEventListener('change', () => showSettingMessage('fort', ''));
  $('download-top').addEventListener('click', () => downloadPicture($('top-view'), 'top'));
  $('height-toggle').addEventListener('change', () => showHeightView($('height-toggle').checked));
  showRecentMaps(recentMaps());
  $('download-iso').addEventListener('click', () => downloadPicture($('iso-view'), 'iso'));

  // A shared link: make its map straight away, unless a setting is wrong.
  const query = new URLSearchParams(location.search);
  $('start-regions').checked = query.get('d') === '1';
  const wrongSide = settingsFromLink(query, followers);
  $('seed').value = query.get('seed') ?? '1';
  if (wrongSide) showSettingMessage('fort', wrongSide);
  else if (query.has('seed')) generateFromForm();
  document.documentElement.dataset.state ??= 'idle';
}

if (location.protocol !== 'file:') start();
