// Makes maps off the page's thread: loads the WebAssembly module once, then
// for each request generates the map, fingerprints its file and draws the
// two previews, and sends everything back in one message.
import createZorv from './zorv.js';

const START_REGIONS = 1;  // ZORV_START_REGIONS of zorv.h
const TOP_VIEW = 0;
const ISO_VIEW = 1;
// The WebStatus values of web_api.cpp.
const STATUS_TEXT = { 1: 'out of memory', 2: 'the map does not read back', 3: 'it failed' };

// Further downloads made from the current map go here, each as
// name: { extension, bytes(zorv) -> Uint8Array }, e.g. the .vox and the
// server's .txt; the page offers a button for every entry it receives.
const EXPORTS = {};

let zorvPromise = null;

function loadZorv() {
  zorvPromise ??= createZorv();
  return zorvPromise;
}

function progress(id, stage) {
  postMessage({ type: 'progress', id, stage });
}

function check(status, what) {
  if (status !== 0) throw new Error(`${what}: ${STATUS_TEXT[status] ?? `status ${status}`}`);
}

function heapCopy(zorv, pointer, length) {
  return zorv.HEAPU8.slice(pointer, pointer + length);
}

function drawPreview(zorv, view) {
  check(zorv._web_render(view), 'drawing the preview');
  const width = zorv._web_picture_width();
  const height = zorv._web_picture_height();
  return { width, height, rgba: heapCopy(zorv, zorv._web_picture_data(), width * height * 4) };
}

async function sha256Hex(bytes) {
  // WebCrypto exists only in secure contexts (https, localhost, 127.0.0.1).
  if (!crypto.subtle) return null;
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

async function makeMap({ id, seed, startRegions }) {
  progress(id, 'loading');
  let zorv;
  try {
    zorv = await loadZorv();
  } catch (error) {
    throw Object.assign(new Error(`The WebAssembly module did not load: ${error.message ?? error}`), { fatal: true });
  }
  progress(id, 'generating');
  const started = performance.now();
  check(zorv._web_generate(seed, startRegions ? START_REGIONS : 0), 'generating the map');
  const generationMs = performance.now() - started;
  const vxl = heapCopy(zorv, zorv._web_vxl_data(), zorv._web_vxl_size());
  progress(id, 'drawing');
  const top = drawPreview(zorv, TOP_VIEW);
  const iso = drawPreview(zorv, ISO_VIEW);
  const exports = {};
  for (const [name, { extension, bytes }] of Object.entries(EXPORTS)) exports[name] = { extension, bytes: bytes(zorv) };
  const sha256 = await sha256Hex(vxl);
  const transfer = [vxl.buffer, top.rgba.buffer, iso.rgba.buffer, ...Object.values(exports).map((e) => e.bytes.buffer)];
  postMessage({ type: 'done', id, seed, startRegions, vxl, sha256, generationMs, top, iso, exports }, transfer);
}

const OUT_OF_MEMORY = 'Out of memory: the browser did not give the map maker the memory a map needs (about 125 MiB). '
  + 'Close other tabs or windows and try again.';

// What went wrong, for the page; fatal when the module can no longer be used.
function describe(error) {
  // Without exception support in the module, a C++ exception (only
  // std::bad_alloc can be thrown) reaches JavaScript as a bare number.
  if (typeof error === 'number') return { message: OUT_OF_MEMORY, fatal: true };
  // An abort or a trap leaves the module in an unknown state; the module
  // aborts with "(OOM)" when its memory cannot grow.
  if (error instanceof WebAssembly.RuntimeError && /\(OOM\)/.test(error.message))
    return { message: OUT_OF_MEMORY, fatal: true };
  if (error instanceof WebAssembly.RuntimeError) return { message: `The map maker stopped: ${error.message}`, fatal: true };
  return { message: String(error?.message ?? error), fatal: Boolean(error?.fatal) };
}

self.onmessage = async ({ data }) => {
  try {
    await makeMap(data);
  } catch (error) {
    postMessage({ type: 'error', id: data.id, ...describe(error) });
  }
};
