// Makes maps off the page's thread: loads the WebAssembly module once, then
// for each request generates the map, fingerprints its file and draws the
// two previews, and sends everything back in one message. Exports (.vox,
// the server's .txt) are made only when asked for, from the map's file; the
// 3D view's meshes, region by region, from the map made last.
import createZorv from './zorv.js';

const START_REGIONS = 1;  // ZORV_START_REGIONS of zorv.h
const TOP_VIEW = 0;
const ISO_VIEW = 1;
const HEIGHT_VIEW = 2;
// The WebStatus values of web_api.cpp.
const STATUS_TEXT = { 1: 'out of memory', 2: 'the map does not read back', 3: 'it failed', 4: 'the settings are out of range' };
const OUT_OF_MEMORY = 'Out of memory: the browser did not give the map maker the memory a map needs (about 125 MiB). '
  + 'Close other tabs or windows and try again.';

// The further downloads a map offers, made from what the page hands back
// (the map's file, seed, settings and name) when a button asks for one:
// label: { extension, make(zorv, request) -> WebStatus }, the bytes then at
// web_export_data. Making them on request keeps every map as quick as without
// them: a .vox takes about as long as the map itself.
const EXPORTS = {
  'MagicaVoxel': {
    extension: 'vox',
    make(zorv, { vxl }) {
      putInput(zorv, vxl);
      return zorv._web_export_vox();
    },
  },
  'Server info': {
    extension: 'txt',
    make(zorv, { seed, name, ...settings }) {
      putInput(zorv, new TextEncoder().encode(name));
      return zorv._web_export_server_txt(seed, ...settingsArguments(settings));
    },
  },
};

let zorvPromise = null;

function loadZorv() {
  zorvPromise ??= createZorv();
  return zorvPromise;
}

// The settings as web_generate and the exports take them after the seed:
// fort side (ZORV_FORT_*), relief, trees, no fort (0 or 1), sea.
function settingsArguments({ fortSide, settings }) {
  return [fortSide, settings.relief, settings.trees, settings.noFort ? 1 : 0, settings.sea];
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

function putInput(zorv, bytes) {
  const pointer = zorv._web_input(bytes.length);
  if (!pointer && bytes.length) throw Object.assign(new Error(OUT_OF_MEMORY), { fatal: true });
  zorv.HEAPU8.set(bytes, pointer);  // after the call: making room may have moved the heap
}

function drawPreview(zorv, view) {
  check(zorv._web_render(view), 'drawing the preview');
  const width = zorv._web_picture_width();
  const height = zorv._web_picture_height();
  return { width, height, rgba: heapCopy(zorv, zorv._web_picture_data(), width * height * 4) };
}

// The map's key numbers (web_key_numbers): from its surface, as zorvtool survey FILE.
function keyNumbers(zorv) {
  check(zorv._web_key_numbers(), 'measuring the map');
  const [highest, waterShare, blue, green] = new Float64Array(zorv.HEAPU8.buffer, zorv._web_numbers(), 4);
  return { highest, waterShare, blue, green };
}

// The height view's colour of each height 0..63, for the page's legend.
function heightTints(zorv) {
  return Array.from({ length: 64 }, (_, height) => zorv._web_height_tint(height) >>> 0);
}

async function sha256Hex(bytes) {
  // WebCrypto exists only in secure contexts (https, localhost, 127.0.0.1).
  if (!crypto.subtle) return null;
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

async function loadedZorv() {
  try {
    return await loadZorv();
  } catch (error) {
    throw Object.assign(new Error(`The WebAssembly module did not load: ${error.message ?? error}`), { fatal: true });
  }
}

async function makeMap({ id, seed, startRegions, ...settings }) {
  progress(id, 'loading');
  const zorv = await loadedZorv();
  progress(id, 'generating');
  const started = performance.now();
  check(zorv._web_generate(seed, startRegions ? START_REGIONS : 0, ...settingsArguments(settings)), 'generating the map');
  const generationMs = performance.now() - started;
  const vxl = heapCopy(zorv, zorv._web_vxl_data(), zorv._web_vxl_size());
  progress(id, 'drawing');
  const top = drawPreview(zorv, TOP_VIEW);
  const iso = drawPreview(zorv, ISO_VIEW);
  const height = drawPreview(zorv, HEIGHT_VIEW);
  const numbers = keyNumbers(zorv);
  const exports = Object.entries(EXPORTS).map(([label, { extension }]) => ({ label, extension }));
  const sha256 = await sha256Hex(vxl);
  postMessage({ type: 'done', id, vxl, sha256, generationMs, top, iso, height, numbers, exports, tints: heightTints(zorv) },
    [vxl.buffer, top.rgba.buffer, iso.rgba.buffer, height.rgba.buffer]);
}

// The current map's voxels and places for the 3D view, once per map.
async function viewSetup({ id, fortSide }) {
  const zorv = await loadedZorv();
  const pointer = zorv._web_solid_masks();
  if (!pointer) check(2, 'reading the map for the 3D view');
  const masks = new Uint32Array(zorv.HEAPU8.buffer, pointer, 512 * 512 * 2).slice();
  const places = new Int32Array(zorv.HEAPU8.buffer, zorv._web_places(fortSide), 12).slice();
  postMessage({ type: 'view-setup', id, masks, places }, [masks.buffer, places.buffer]);
}

// One region's mesh of the current map for the 3D view.
async function makeMesh({ id, region, occlusion, last }) {
  const zorv = await loadedZorv();
  check(zorv._web_mesh(...region, occlusion ? 1 : 0), 'meshing the map');
  const vertices = zorv._web_mesh_vertex_count();
  const count = zorv._web_mesh_index_count();
  const { buffer } = zorv.HEAPU8;
  const positions = new Uint16Array(buffer, zorv._web_mesh_positions(), vertices * 3).slice();
  const normals = new Int8Array(buffer, zorv._web_mesh_normals(), vertices * 4).slice();
  const colours = new Uint8Array(buffer, zorv._web_mesh_colours(), vertices * 4).slice();
  const indices = new Uint32Array(buffer, zorv._web_mesh_indices(), count).slice();
  if (last) zorv._web_mesh_release();
  postMessage({ type: 'meshed', id, positions, normals, colours, indices },
    [positions.buffer, normals.buffer, colours.buffer, indices.buffer]);
}

async function makeExport({ id, label, ...request }) {
  const zorv = await loadedZorv();
  const { extension, make } = EXPORTS[label];
  check(make(zorv, request), `making the .${extension}`);
  const bytes = heapCopy(zorv, zorv._web_export_data(), zorv._web_export_size());
  postMessage({ type: 'exported', id, bytes }, [bytes.buffer]);
}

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
    const handlers = { export: makeExport, 'view-setup': viewSetup, mesh: makeMesh };
    await (handlers[data.type] ?? makeMap)(data);
  } catch (error) {
    postMessage({ type: 'error', id: data.id, ...describe(error) });
  }
};
