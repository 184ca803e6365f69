// The page: reads the seed, the switch and the map settings, has the worker
// make the map, shows the previews and the fingerprint, and offers the files.
// The address carries all of it (?seed=N&d=1&fort=north&relief=2), so a link
// to the page makes that map at once.
import { parseSeed, randomSeed } from './seed.js';
import {
  DEFAULT_SETTINGS, FORT_SIDES, readFort, readSetting, readSwitch, settingsArguments, settingsQuery, settingsSuffix,
} from './settings.js';
import { createView3d } from './view3d.js';

const $ = (id) => document.getElementById(id);

const STAGE_TEXT = {
  loading: 'Loading the map maker…',
  generating: 'Generating the map…',
  drawing: 'Drawing the previews…',
};

let worker = null;
let pendingId = 0;       // the request whose answer is awaited; 0 when idle
let pendingRecipe = null;  // what it asked for
let nextRecipe = null;     // the map asked for while another was being made: made next
let requestCount = 0;
let current = null;      // the map on show: its recipe (seed, start regions, settings), file and pictures
let requestStarted = 0;
// Values from a link that the fort select and the switches cannot show, by
// control id ('fort', 'start-regions', 'no-fort'), each until its control is changed.
const linkErrors = {};
let ticker = 0;
const workerRequests = new Map();  // id -> { resolve, reject } of an export or a 3D mesh on its way
let view3d = null;       // the 3D view of the map on show

// ---- messages ------------------------------------------------------------

function showSeedMessage(text) {
  $('seed-message').textContent = text;
  $('seed').setAttribute('aria-invalid', text ? 'true' : 'false');
}

// fort, relief, sea, trees or a switch: the message under its field.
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
  $('result').classList.toggle('stale', busy || $('result').classList.contains('not-this-map'));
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
  for (const { reject } of workerRequests.values()) reject(new Error(reason));
  workerRequests.clear();
}

function fail(text, fatal) {
  if (fatal) stopWorker(text);  // the next request starts afresh
  pendingId = 0;
  nextRecipe = null;  // the error stays on show; the user asks again
  setBusy(false);
  showError(text);
}

function onWorkerMessage(message) {
  const request = workerRequests.get(message.id);
  if (request) {
    workerRequests.delete(message.id);
    if (message.type !== 'error') {
      request.resolve(message.type === 'exported' ? message.bytes : message);
    } else {
      request.reject(new Error(message.message));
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
    if (nextRecipe) requestMap(nextRecipe);
  }
}

// recipe: { seed, startRegions, settings }, all checked.
function requestMap(recipe) {
  if (pendingId) {
    nextRecipe = recipe;  // the last one asked for wins
    return;
  }
  nextRecipe = null;
  stopView3d();
  showError('');
  history.replaceState(null, '', linkTo(recipe));
  if (!worker) startWorker();
  pendingId = ++requestCount;
  pendingRecipe = recipe;
  requestStarted = performance.now();
  setBusy(true);
  showStage('loading');
  worker.postMessage({ type: 'make', id: pendingId, ...recipe, fortSide: FORT_SIDES.indexOf(recipe.settings.fort) });
}

// The command that writes the same file: zorvgen for the usual map, zorvtool
// generate for one with settings (zorvgen takes none). null: none at all.
function showCommandLine(recipe) {
  $('command-line-note').hidden = !recipe;
  if (!recipe) return;
  const words = settingsArguments(recipe.settings);
  const file = fileName(recipe, 'vxl');
  $('command-line').textContent = words
    ? `zorvtool generate ${recipe.seed} -o ${file}${recipe.startRegions ? ' --start-regions' : ''} ${words}`
    : `zorvgen -s ${recipe.seed}${recipe.startRegions ? ' -d' : ''} -o ${file}`;
}

// The result on show no longer matches the fields (they hold a bad value):
// greyed, and saying so, until the next map is made.
function markResultStale(stale) {
  $('result').classList.toggle('not-this-map', stale);
  $('result').classList.toggle('stale', stale || Boolean(pendingId));
  $('stale-note').hidden = !stale;
}

// What a preview shows, for those who cannot see it.
function describePreviews(recipe) {
  const words = settingsArguments(recipe.settings);
  const what = `the map of seed ${recipe.seed}${recipe.startRegions ? ' with its start regions outlined' : ''}${
    words ? ` (${words})` : ''}`;
  $('top-view').setAttribute('aria-label', `Top view of ${what}: each column's top voxel, hill-shaded`);
  $('iso-view').setAttribute('aria-label', `Isometric view of ${what}, from above the high-x, high-y corner`);
  $('height-view').setAttribute('aria-label', `Height view of ${what}: each column tinted by its height, water in blue`);
}

// Previews made below the fold are brought up to be seen.
function bringPreviewsIntoView() {
  const previews = document.querySelector('.previews');
  if (previews.getBoundingClientRect().top >= window.innerHeight) $('result').scrollIntoView({ block: 'start' });
}

// The bytes of one export of a map, made by the worker from the map's file:
// they do not depend on which map the worker made last.
function requestExport(map, label) {
  const vxl = map.vxl.slice();
  const { seed, settings } = map.recipe;
  return askWorker({ type: 'export', label, vxl, seed, settings, fortSide: FORT_SIDES.indexOf(settings.fort), name: mapName(map.recipe) },
    [vxl.buffer]);
}

// A request to the worker answered by one message with the same id.
function askWorker(message, transfer = [], id = ++requestCount) {
  if (!worker) startWorker();
  const answer = new Promise((resolve, reject) => workerRequests.set(id, { resolve, reject }));
  worker.postMessage({ ...message, id }, transfer);
  return answer;
}

// ---- the 3D view ---------------------------------------------------------

function stopView3d() {
  view3d?.dispose();
  view3d = null;
  window.zorv3d = null;
}

// The worker holds the map it made last, which is the one on show: the view
// meshes it chunk by chunk, nearest the blue start region first.
async function startView3d(map) {
  stopView3d();
  $('view3d-fallback').hidden = true;
  $('view3d-status').textContent = 'Reading the map…';
  try {
    const fortSide = FORT_SIDES.indexOf(map.recipe.settings.fort);
    const { masks, places } = await askWorker({ type: 'view-setup', fortSide });
    if (current !== map || pendingId) return;  // another map is on its way: its view follows it
    const elements = {
      canvas: $('view3d-canvas'), status: $('view3d-status'), help: $('view3d-help'), mode: $('view3d-mode'),
      regions: $('view3d-regions'), helpButton: $('view3d-help-button'),
    };
    const meshChunk = (region, last) => askWorker({ type: 'mesh', region, occlusion: true, last });
    view3d = createView3d(elements, { masks, places, meshChunk });
    if (!view3d) {
      $('view3d-fallback').hidden = false;
      $('view3d-status').textContent = '';
      $('view3d').classList.add('unavailable');
      return;
    }
    window.zorv3d = view3d.hooks;
  } catch (error) {
    if (current === map) $('view3d-status').textContent = `The 3D view could not be made: ${error.message}`;
  }
}

// ---- the map on show -----------------------------------------------------

// What a link may name; linkTo writes them.
const LINK_KEYS = ['seed', 'd', 'fort', 'relief', 'sea', 'trees', 'no-fort'];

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
  describePreviews(map.recipe);
  showCommandLine(map.recipe);
  markResultStale(false);
  $('result').hidden = false;
  bringPreviewsIntoView();
  if (!performance.getEntriesByName('first-map').length) performance.mark('first-map');
  startView3d(map);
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
  const fort = linkErrors.fort ? { error: linkErrors.fort } : readFort($('fort').value);
  const relief = readSetting('relief', $('relief').value.trim());
  const sea = readSetting('sea', $('sea').value.trim());
  const trees = readSetting('trees', $('trees').value.trim());
  const reads = [['fort', fort], ['relief', relief], ['sea', sea], ['trees', trees]];
  for (const [name, read] of reads) showSettingMessage(name, read.error ?? '');
  const wrong = reads.find(([, read]) => read.error);
  if (wrong) {
    $(wrong[0]).focus();
    return null;
  }
  return { fort: fort.value, relief: relief.value, sea: sea.value, trees: trees.value, noFort: $('no-fort').checked };
}

// Nothing is made while any field is wrong; every wrong field says why.
function generateFromForm() {
  const parsed = parseSeed($('seed').value);
  showSeedMessage(parsed.error ?? '');
  const settings = settingsFromForm();
  const switchErrors = ['start-regions', 'no-fort'].filter((id) => linkErrors[id]);
  if (parsed.error) $('seed').focus();
  else if (settings && switchErrors.length) $(switchErrors[0]).focus();
  if (parsed.error || !settings || switchErrors.length) {
    showCommandLine(null);
    if (current) markResultStale(true);
    return;
  }
  requestMap({ seed: parsed.seed, startRegions: $('start-regions').checked, settings });
}

// A number field and its slider follow each other; the field may hold any
// text, which is checked when the map is asked for.
function pairWithSlider(name) {
  const field = $(name);
  const slider = $(`${name}-slider`);
  const followField = () => {
    const read = readSetting(name, field.value.trim());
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

// The switches and settings of a link into the form. A side or a switch
// value the controls cannot show is kept as an error of that control; the
// numbers are checked with the rest of the form.
function settingsFromLink(query, followers) {
  const fort = query.get('fort') ?? DEFAULT_SETTINGS.fort;
  const read = readFort(fort);
  $('fort').value = read.error ? DEFAULT_SETTINGS.fort : fort;
  linkErrors.fort = read.error;
  $('relief').value = query.get('relief') ?? String(DEFAULT_SETTINGS.relief);
  $('sea').value = query.get('sea') ?? String(DEFAULT_SETTINGS.sea);
  $('trees').value = query.get('trees') ?? String(DEFAULT_SETTINGS.trees);
  for (const [id, key] of [['start-regions', 'd'], ['no-fort', 'no-fort']]) {
    const { value, error } = readSwitch(key, query.get(key));
    $(id).checked = Boolean(value);
    linkErrors[id] = error;
    showSettingMessage(id, error ?? '');
  }
  followers.forEach((follow) => follow());
}

// Follows a control that a link's value may have put in error.
function clearLinkErrorOnChange(id) {
  $(id).addEventListener('change', () => {
    linkErrors[id] = undefined;
    showSettingMessage(id, '');
  });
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
  const followers = ['relief', 'sea', 'trees'].map(pairWithSlider);
  ['fort', 'start-regions', 'no-fort'].forEach(clearLinkErrorOnChange);
  // Typing a seed replaces the one there; a click keeps the selection the focus made.
  let justFocused = false;
  $('seed').addEventListener('focus', () => {
    $('seed').select();
    justFocused = true;
  });
  $('seed').addEventListener('mouseup', (event) => {
    if (justFocused) event.preventDefault();
    justFocused = false;
  });
  $('download-top').addEventListener('click', () => downloadPicture($('top-view'), 'top'));
  $('height-toggle').addEventListener('change', () => showHeightView($('height-toggle').checked));
  showRecentMaps(recentMaps());
  $('download-iso').addEventListener('click', () => downloadPicture($('iso-view'), 'iso'));

  // A shared link: make its map straight away, unless something in it is
  // wrong, when every wrong field says why. A link without a seed is seed 1's.
  const query = new URLSearchParams(location.search);
  settingsFromLink(query, followers);
  $('seed').value = query.get('seed') ?? '1';
  if (LINK_KEYS.some((key) => query.has(key))) generateFromForm();
  document.documentElement.dataset.state ??= 'idle';
}

if (location.protocol !== 'file:') start();
