// The page: reads the seed and the switch, has the worker make the map, shows
// the previews and the fingerprint, and offers the files. The address carries
// the settings (?seed=N&d=1), so a link to the page makes that map at once.
import { parseSeed, randomSeed } from './seed.js';

const $ = (id) => document.getElementById(id);

const STAGE_TEXT = {
  loading: 'Loading the map maker…',
  generating: 'Generating the map…',
  drawing: 'Drawing the previews…',
};

let worker = null;
let pendingId = 0;       // the request whose answer is awaited; 0 when idle
let requestCount = 0;
let current = null;      // the map on show: its settings, file and pictures
let requestStarted = 0;
let ticker = 0;

// ---- messages ------------------------------------------------------------

function showSeedMessage(text) {
  $('seed-message').textContent = text;
  $('seed').setAttribute('aria-invalid', text ? 'true' : 'false');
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

function stopWorker() {
  worker?.terminate();
  worker = null;
}

function fail(text, fatal) {
  if (fatal) stopWorker();  // the next request starts afresh
  pendingId = 0;
  setBusy(false);
  showError(text);
}

function onWorkerMessage(message) {
  if (message.id !== pendingId) return;
  if (message.type === 'progress') showStage(message.stage);
  else if (message.type === 'error') fail(message.message, message.fatal);
  else if (message.type === 'done') {
    pendingId = 0;
    showMap(message);
    setBusy(false);
  }
}

function requestMap(seed, startRegions) {
  if (pendingId) return;
  showError('');
  showSeedMessage('');
  history.replaceState(null, '', linkTo(seed, startRegions));
  $('command-line').textContent = `zorvgen -s ${seed}${startRegions ? ' -d' : ''} -o ${fileName(seed, startRegions, 'vxl')}`;
  if (!worker) startWorker();
  pendingId = ++requestCount;
  requestStarted = performance.now();
  setBusy(true);
  showStage('loading');
  worker.postMessage({ id: pendingId, seed, startRegions });
}

// ---- the map on show -----------------------------------------------------

function linkTo(seed, startRegions) {
  const query = new URLSearchParams({ seed: String(seed) });
  if (startRegions) query.set('d', '1');
  return `${location.pathname}?${query}`;
}

// zorv-SEED.vxl; a map with the start regions outlined is other bytes and says so.
function fileName(seed, startRegions, extension, view = '') {
  return `zorv-${seed}${startRegions ? '-d' : ''}${view ? `-${view}` : ''}.${extension}`;
}

function drawPicture(canvas, { width, height, rgba }) {
  canvas.width = width;
  canvas.height = height;
  canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
}

function showMap(map) {
  current = map;
  drawPicture($('top-view'), map.top);
  drawPicture($('iso-view'), map.iso);
  $('result-seed').textContent = `${map.seed}${map.startRegions ? ' (start regions outlined)' : ''}`;
  $('generation-time').textContent = `${Math.round(map.generationMs)} ms`;
  $('generation-time').dataset.ms = String(map.generationMs);
  $('vxl-size').textContent = `${(map.vxl.length / 1048576).toFixed(2)} MiB`;
  $('vxl-sha256').textContent = map.sha256 ?? '';
  $('vxl-sha256').title = map.sha256 ? '' : 'The browser offers SHA-256 only to pages served over https or from this machine.';
  if (!map.sha256) $('vxl-sha256').textContent = 'unavailable on this address (needs https or localhost)';
  $('share-link').href = linkTo(map.seed, map.startRegions);
  showExportButtons(map);
  $('result').hidden = false;
  if (!performance.getEntriesByName('first-map').length) performance.mark('first-map');
}

// One button per further export the worker made (.vox, server .txt, ...).
function showExportButtons(map) {
  const place = $('export-downloads');
  place.replaceChildren();
  for (const [name, { extension, bytes }] of Object.entries(map.exports ?? {})) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'secondary';
    button.textContent = `${name} .${extension}`;
    button.onclick = () => download(new Blob([bytes]), fileName(map.seed, map.startRegions, extension));
    place.append(button);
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
  const { seed, startRegions } = current;
  canvas.toBlob((blob) => {
    if (blob) download(blob, fileName(seed, startRegions, 'png', view));
    else showError('The browser could not encode the picture as PNG.');
  }, 'image/png');
}

// ---- the form ------------------------------------------------------------

function generateFromForm() {
  const parsed = parseSeed($('seed').value);
  if (parsed.error) {
    showSeedMessage(parsed.error);
    $('seed').focus();
    return;
  }
  requestMap(parsed.seed, $('start-regions').checked);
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
    if (current) download(new Blob([current.vxl]), fileName(current.seed, current.startRegions, 'vxl'));
  });
  $('download-top').addEventListener('click', () => downloadPicture($('top-view'), 'top'));
  $('download-iso').addEventListener('click', () => downloadPicture($('iso-view'), 'iso'));

  // A shared link: make its map straight away.
  const query = new URLSearchParams(location.search);
  $('start-regions').checked = query.get('d') === '1';
  if (query.has('seed')) {
    $('seed').value = query.get('seed');
    generateFromForm();
  } else {
    $('seed').value = '1';
  }
  document.documentElement.dataset.state ??= 'idle';
}

if (location.protocol !== 'file:') start();
