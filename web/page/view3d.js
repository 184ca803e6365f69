// The map in 3D: a small WebGL2 renderer of the meshes the worker makes with
// the library's mesher, chunk by chunk, and two ways to move: orbit (drag to
// turn, wheel or pinch to zoom, right-drag or two fingers to pan, double-click
// to centre) and walk (WASD or arrows, mouse look with pointer lock, an eye
// 2.5 voxels above the ground, never through solid voxels, stepping up at
// most one voxel). The renderer draws in glTF's axes: X = map x, Y = height,
// Z = map y, so the map lies as the top view draws it.

const CHUNK = 32;
const EYE_HEIGHT = 2.5;
const BODY_VOXELS = 3;  // the voxels above the feet that must be air
const WALK_SPEED = 9;   // voxels a second
const FOV = Math.PI / 3;
// Towards the light, in map axes: the direction the top view's shading uses.
const LIGHT = [-0.5, -0.5, Math.SQRT1_2];
const SKY = [0.62, 0.76, 0.9];
const REGION_COLOURS = [[0.25, 0.35, 1.0, 0.2], [0.15, 0.8, 0.2, 0.2]];

const MESH_VERTEX = `#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 normalOcclusion;
layout(location = 2) in vec4 colour;
uniform mat4 viewProjection;
uniform vec3 light;
out vec3 shade;
void main() {
  const float KEPT[4] = float[4](1.0, 0.8, 0.65, 0.5);
  float lit = 0.55 + 0.45 * max(dot(normalOcclusion.xyz, light), 0.0);
  shade = colour.rgb * lit * KEPT[int(normalOcclusion.w)];
  gl_Position = viewProjection * vec4(position.x, position.z, position.y, 1.0);
}`;
const MESH_FRAGMENT = `#version 300 es
precision mediump float;
in vec3 shade;
out vec4 pixel;
void main() { pixel = vec4(shade, 1.0); }`;
const BOX_VERTEX = `#version 300 es
layout(location = 0) in vec3 position;
uniform mat4 viewProjection;
void main() { gl_Position = viewProjection * vec4(position.x, position.z, position.y, 1.0); }`;
const BOX_FRAGMENT = `#version 300 es
precision mediump float;
uniform vec4 colour;
out vec4 pixel;
void main() { pixel = colour; }`;

// ---- small vector and matrix helpers (column-major 4 x 4) ----------------

const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const add = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const scale = (a, s) => [a[0] * s, a[1] * s, a[2] * s];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const normalise = (a) => scale(a, 1 / Math.hypot(...a));

function multiply(a, b) {
  const out = new Float32Array(16);
  for (let column = 0; column < 4; ++column)
    for (let row = 0; row < 4; ++row) {
      let sum = 0;
      for (let k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      out[column * 4 + row] = sum;
    }
  return out;
}

function perspective(aspect, near, far) {
  const f = 1 / Math.tan(FOV / 2);
  return new Float32Array([f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / (near - far), -1,
    0, 0, (2 * far * near) / (near - far), 0]);
}

// The camera's basis for a look direction: right, up, forward.
function basis(forward) {
  const right = normalise(cross(forward, [0, 1, 0]));
  return { right, up: cross(right, forward), forward };
}

function lookFrom(eye, forward) {
  const { right, up } = basis(forward);
  return new Float32Array([right[0], up[0], -forward[0], 0, right[1], up[1], -forward[1], 0,
    right[2], up[2], -forward[2], 0, -dot(right, eye), -dot(up, eye), dot(forward, eye), 1]);
}

// Whether every corner of a box lies beyond one side of the view: then
// nothing in it can show.
function outsideView(m, corners) {
  const clip = corners.map(([x, y, z]) => [0, 1, 2, 3].map((row) => m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row]));
  for (let axis = 0; axis < 3; ++axis) {
    if (clip.every((c) => c[axis] > c[3])) return true;
    if (clip.every((c) => c[axis] < -c[3])) return true;
  }
  return false;
}

// ---- the map's voxels, for walking and picking ---------------------------

// masks: per column (y * 512 + x) two 32-bit words of the file's solid mask,
// bit z the voxel z counted from the top layer.
export function voxelReader(masks) {
  return (x, y, h) => {
    if (x < 0 || y < 0 || x >= 512 || y >= 512 || h < 0 || h >= 64) return false;
    const z = 63 - h;
    const word = masks[(y * 512 + x) * 2 + (z >> 5)];
    return ((word >>> (z & 31)) & 1) === 1;
  };
}

// The feet's height standing in column (x, y) coming from feet: on the
// highest solid voxel at most one above the feet, with room for the body above it;
// null where there is none.
export function standingHeight(solid, x, y, feet) {
  const cx = Math.floor(x);
  const cy = Math.floor(y);
  if (cx < 0 || cy < 0 || cx >= 512 || cy >= 512) return null;
  let h = Math.min(63, Math.floor(feet + 1e-6));
  while (h >= 0 && !solid(cx, cy, h)) h -= 1;
  const ground = h + 1;
  for (let k = ground; k < ground + BODY_VOXELS; ++k) if (solid(cx, cy, k)) return null;
  return ground;
}

function topOf(solid, x, y) {
  for (let h = 63; h >= 0; --h) if (solid(Math.floor(x), Math.floor(y), h)) return h + 1;
  return 0;
}

// The first solid voxel along a ray in world axes, as a world point, or null.
export function pick(solid, origin, direction) {
  const o = [origin[0], origin[2], origin[1]];  // map axes
  const d = [direction[0], direction[2], direction[1]];
  const cell = o.map(Math.floor);
  const step = d.map((v) => (v > 0 ? 1 : -1));
  const delta = d.map((v) => (v === 0 ? Infinity : Math.abs(1 / v)));
  const next = d.map((v, i) => (v === 0 ? Infinity : ((v > 0 ? cell[i] + 1 - o[i] : o[i] - cell[i]) * delta[i])));
  let t = 0;
  for (let i = 0; i < 3000; ++i) {
    if (solid(cell[0], cell[1], cell[2])) {
      const hit = add(o, scale(d, t));
      return [hit[0], hit[2], hit[1]];
    }
    const axis = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2);
    t = next[axis];
    cell[axis] += step[axis];
    next[axis] += delta[axis];
  }
  return null;
}

// ---- the view ------------------------------------------------------------

function compile(gl, vertex, fragment) {
  const program = gl.createProgram();
  for (const [type, source] of [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]]) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
    gl.attachShader(program, shader);
  }
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
  return program;
}

// The 36 corners of a box's triangles, map axes.
function boxTriangles([x0, x1, y0, y1], h0, h1) {
  const c = (i) => [i & 1 ? x1 + 1 : x0, i & 2 ? y1 + 1 : y0, i & 4 ? h1 : h0];
  const faces = [[0, 1, 3, 2], [4, 5, 7, 6], [0, 1, 5, 4], [2, 3, 7, 6], [0, 2, 6, 4], [1, 3, 7, 5]];
  return faces.flatMap(([a, b, d, e]) => [a, b, d, a, d, e].flatMap(c));
}

// elements: { canvas, status, help, mode, regions, helpButton }. map: the map
// on show, with masks (Uint32Array), places (Int32Array of 12: blue, green, fort)
// and meshChunk(region, last) -> Promise of { positions, normals, colours, indices }
// (last for the view's last region).
// Null where the browser has no WebGL2.
export function createView3d(elements, map) {
  const { canvas } = elements;
  const gl = canvas.getContext('webgl2', { antialias: false, preserveDrawingBuffer: true });
  if (!gl) return null;
  const meshProgram = compile(gl, MESH_VERTEX, MESH_FRAGMENT);
  const boxProgram = compile(gl, BOX_VERTEX, BOX_FRAGMENT);
  const solid = voxelReader(map.masks);
  const places = Array.from({ length: 3 }, (_, i) => Array.from(map.places.slice(4 * i, 4 * i + 4)));
  const centreOf = ([x0, x1, y0, y1]) => [(x0 + x1 + 1) / 2, (y0 + y1 + 1) / 2];
  const [blueX, blueY] = centreOf(places[0]);
  const [fortX, fortY] = centreOf(places[2]);
  const towardsFort = Math.atan2(fortX - blueX, fortY - blueY);

  const chunks = [];
  let triangles = 0;
  let totalChunks = 0;
  let disposed = false;
  let frames = 0;
  let drawnTriangles = 0;  // in the last frame, after leaving out the chunks beyond the view
  let firstFrameMs = null;
  const shownAt = performance.now();

  const camera = {
    mode: 'orbit',
    yaw: towardsFort,
    pitch: -0.55,
    target: [blueX, topOf(solid, blueX, blueY), blueY],  // world axes
    distance: 140,
    feet: [blueX, blueY, topOf(solid, blueX, blueY)],     // map x, y and height
  };
  let showRegions = elements.regions.checked;

  // A start region's box reaches a little over its highest ground.
  const highestGround = ([x0, x1, y0, y1]) => {
    let highest = 0;
    for (let x = x0; x <= x1; x += 2) for (let y = y0; y <= y1; y += 2) highest = Math.max(highest, topOf(solid, x, y));
    return highest;
  };
  const boxes = places.slice(0, 2).map((area, team) => {
    const vao = gl.createVertexArray();
    gl.bindVertexArray(vao);
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(boxTriangles(area, 0, Math.min(highestGround(area) + 4, 64))), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 0, 0);
    return { vao, colour: REGION_COLOURS[team], buffer };
  });

  function lookDirection() {
    return [Math.cos(camera.pitch) * Math.sin(camera.yaw), Math.sin(camera.pitch), Math.cos(camera.pitch) * Math.cos(camera.yaw)];
  }

  function eye() {
    if (camera.mode === 'walk') return [camera.feet[0], camera.feet[2] + EYE_HEIGHT, camera.feet[1]];
    return sub(camera.target, scale(lookDirection(), camera.distance));
  }

  function resize() {
    const ratio = Math.min(window.devicePixelRatio || 1, 2);
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
  }

  let drawPending = false;
  function requestDraw() {
    if (drawPending || disposed) return;
    drawPending = true;
    requestAnimationFrame(frame);
  }

  function draw() {
    resize();
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.clearColor(...SKY, 1);
    gl.depthMask(true);  // the boxes of the last frame left it off, and clear obeys it
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    const near = camera.mode === 'walk' ? 0.05 : 0.5;
    const viewProjection = multiply(perspective(canvas.width / canvas.height, near, 2000), lookFrom(eye(), lookDirection()));
    gl.enable(gl.DEPTH_TEST);
    gl.disable(gl.BLEND);
    // The mesh turns counter-clockwise in map axes; drawn in glTF's it turns the other way.
    gl.enable(gl.CULL_FACE);
    gl.frontFace(gl.CW);
    gl.useProgram(meshProgram);
    gl.uniformMatrix4fv(gl.getUniformLocation(meshProgram, 'viewProjection'), false, viewProjection);
    gl.uniform3fv(gl.getUniformLocation(meshProgram, 'light'), LIGHT);
    drawnTriangles = 0;
    for (const chunk of chunks) {
      if (!chunk.count || outsideView(viewProjection, chunk.corners)) continue;
      drawnTriangles += chunk.count / 3;
      gl.bindVertexArray(chunk.vao);
      gl.drawElements(gl.TRIANGLES, chunk.count, gl.UNSIGNED_INT, 0);
    }
    if (showRegions) {
      gl.useProgram(boxProgram);
      gl.uniformMatrix4fv(gl.getUniformLocation(boxProgram, 'viewProjection'), false, viewProjection);
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
      gl.depthMask(false);
      gl.disable(gl.CULL_FACE);
      for (const box of boxes) {
        gl.uniform4fv(gl.getUniformLocation(boxProgram, 'colour'), box.colour);
        gl.bindVertexArray(box.vao);
        gl.drawArrays(gl.TRIANGLES, 0, 36);
      }
    }
    gl.bindVertexArray(null);
    frames += 1;
    if (firstFrameMs === null && chunks.length) {
      firstFrameMs = performance.now() - shownAt;
      performance.mark('first-3d-frame');
    }
  }

  // ---- moving -------------------------------------------------------------

  const held = new Set();
  let lastFrame = 0;

  function frame(now) {
    drawPending = false;
    if (disposed) return;
    const seconds = lastFrame ? Math.min((now - lastFrame) / 1000, 0.25) : 0;
    lastFrame = held.size ? now : 0;
    if (held.size) applyHeldKeys(seconds);
    draw();
    if (held.size) requestDraw();
  }

  function walkTo(x, y) {
    const feet = standingHeight(solid, x, y, camera.feet[2]);
    if (feet === null) return false;
    camera.feet = [x, y, feet];
    return true;
  }

  // Each axis on its own, so that a wall slides the walker along it.
  function walk(forward, sideways, seconds) {
    const distance = WALK_SPEED * seconds * (held.has('Shift') ? 2 : 1);
    const f = [Math.sin(camera.yaw), Math.cos(camera.yaw)];
    const right = [-Math.cos(camera.yaw), Math.sin(camera.yaw)];
    const dx = (f[0] * forward + right[0] * sideways) * distance;
    const dy = (f[1] * forward + right[1] * sideways) * distance;
    const inside = (v) => Math.min(Math.max(v, 0.01), 511.99);
    walkTo(inside(camera.feet[0] + dx), camera.feet[1]);
    walkTo(camera.feet[0], inside(camera.feet[1] + dy));
  }

  function applyHeldKeys(seconds) {
    const on = (...keys) => keys.some((key) => held.has(key));
    const forward = (on('w', 'ArrowUp') ? 1 : 0) - (on('s', 'ArrowDown') ? 1 : 0);
    if (camera.mode === 'walk') {
      const sideways = (on('d', 'ArrowRight') ? 1 : 0) - (on('a', 'ArrowLeft') ? 1 : 0);
      if (forward || sideways) walk(forward, sideways, seconds);
      camera.yaw += ((on('q') ? 1 : 0) - (on('e') ? 1 : 0)) * 1.8 * seconds;
    } else {
      camera.yaw += ((on('a', 'ArrowLeft') ? 1 : 0) - (on('d', 'ArrowRight') ? 1 : 0)) * 1.5 * seconds;
      camera.pitch = clampPitch(camera.pitch - forward * 1.0 * seconds);
      const zoom = (on('-', '_') ? 1 : 0) - (on('+', '=') ? 1 : 0);
      camera.distance = clampDistance(camera.distance * Math.exp(zoom * 1.5 * seconds));
    }
  }

  const clampPitch = (pitch) => Math.min(Math.max(pitch, camera.mode === 'walk' ? -1.5 : -1.55), camera.mode === 'walk' ? 1.5 : 0.3);
  const clampDistance = (distance) => Math.min(Math.max(distance, 4), 1200);

  function setMode(mode) {
    if (mode === camera.mode) return;
    if (mode === 'walk') {
      // Into the blue start region, facing the fort.
      camera.yaw = towardsFort;
      camera.pitch = -0.1;
      camera.feet = [blueX, blueY, topOf(solid, blueX, blueY)];
    } else {
      camera.target = [camera.feet[0], camera.feet[2], camera.feet[1]];
      camera.pitch = -0.55;
      camera.distance = 60;
      if (document.pointerLockElement === canvas) document.exitPointerLock();
    }
    camera.mode = mode;
    camera.pitch = clampPitch(camera.pitch);
    elements.mode.textContent = mode === 'walk' ? 'Orbit (V)' : 'Walk (V)';
    elements.mode.setAttribute('aria-pressed', String(mode === 'walk'));
    requestDraw();
  }

  function toggleHelp(show = elements.help.hidden) {
    elements.help.hidden = !show;
    elements.helpButton.setAttribute('aria-expanded', String(show));
  }

  const handledKeys = new Set(['w', 'a', 's', 'd', 'q', 'e', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', '+', '=', '-', '_', 'Shift']);
  function keyName(event) {
    return event.key.length === 1 ? event.key.toLowerCase() : event.key;
  }

  const listeners = [];
  function listen(target, type, handler, options) {
    target.addEventListener(type, handler, options);
    listeners.push(() => target.removeEventListener(type, handler, options));
  }

  listen(canvas, 'keydown', (event) => {
    // Ctrl, Alt or Cmd with a key is the browser's shortcut (reload, save, zoom), not the view's.
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const key = keyName(event);
    if (key === 'v') setMode(camera.mode === 'walk' ? 'orbit' : 'walk');
    else if (key === 'r') { elements.regions.checked = !elements.regions.checked; setRegions(); }
    else if (key === 'h' || key === '?') toggleHelp();
    else if (key === 'Escape') toggleHelp(false);
    else if (handledKeys.has(key)) {
      held.add(key);
      requestDraw();
    } else return;
    event.preventDefault();
  });
  listen(canvas, 'keyup', (event) => held.delete(keyName(event)));
  listen(canvas, 'blur', () => held.clear());

  function setRegions() {
    showRegions = elements.regions.checked;
    requestDraw();
  }
  listen(elements.regions, 'change', setRegions);
  listen(elements.mode, 'click', () => setMode(camera.mode === 'walk' ? 'orbit' : 'walk'));
  listen(elements.helpButton, 'click', () => toggleHelp());

  // Pointers: one to turn (or pan with the right button or Shift), two to pinch and pan.
  const pointers = new Map();
  let pinch = null;
  listen(canvas, 'contextmenu', (event) => event.preventDefault());
  listen(canvas, 'pointerdown', (event) => {
    canvas.focus();
    if (camera.mode === 'walk') {
      if (document.pointerLockElement !== canvas) canvas.requestPointerLock?.();
      return;
    }
    canvas.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY, pan: event.button === 2 || event.shiftKey });
    pinch = null;
  });
  listen(canvas, 'pointerup', (event) => { pointers.delete(event.pointerId); pinch = null; });
  listen(canvas, 'pointercancel', (event) => { pointers.delete(event.pointerId); pinch = null; });
  listen(canvas, 'pointermove', (event) => {
    if (camera.mode === 'walk') {
      if (document.pointerLockElement !== canvas) return;
      camera.yaw -= event.movementX * 0.0025;
      camera.pitch = clampPitch(camera.pitch - event.movementY * 0.0025);
      requestDraw();
      return;
    }
    const pointer = pointers.get(event.pointerId);
    if (!pointer) return;
    const dx = event.clientX - pointer.x;
    const dy = event.clientY - pointer.y;
    pointer.x = event.clientX;
    pointer.y = event.clientY;
    if (pointers.size === 2) {
      const [a, b] = [...pointers.values()];
      const spread = Math.hypot(a.x - b.x, a.y - b.y);
      if (pinch) camera.distance = clampDistance(camera.distance * pinch / Math.max(spread, 1));
      pinch = spread;
      pan(dx / 2, dy / 2);
    } else if (pointer.pan) {
      pan(dx, dy);
    } else {
      camera.yaw -= dx * 0.006;
      camera.pitch = clampPitch(camera.pitch - dy * 0.006);
    }
    requestDraw();
  });

  function pan(dx, dy) {
    const s = camera.distance * 0.0018;
    const right = [-Math.cos(camera.yaw), 0, Math.sin(camera.yaw)];
    const ahead = [Math.sin(camera.yaw), 0, Math.cos(camera.yaw)];
    camera.target = add(camera.target, add(scale(right, -dx * s), scale(ahead, dy * s)));
  }

  listen(canvas, 'wheel', (event) => {
    if (camera.mode !== 'orbit') return;
    event.preventDefault();
    camera.distance = clampDistance(camera.distance * Math.exp(event.deltaY * 0.0012));
    requestDraw();
  }, { passive: false });

  listen(canvas, 'dblclick', (event) => {
    if (camera.mode !== 'orbit') return;
    const bounds = canvas.getBoundingClientRect();
    const x = ((event.clientX - bounds.left) / bounds.width) * 2 - 1;
    const y = 1 - ((event.clientY - bounds.top) / bounds.height) * 2;
    const { right, up, forward } = basis(lookDirection());
    const tangent = Math.tan(FOV / 2);
    const ray = normalise(add(forward, add(scale(right, x * tangent * bounds.width / bounds.height), scale(up, y * tangent))));
    const origin = eye();
    const hit = pick(solid, origin, ray);
    if (!hit) return;
    camera.distance = clampDistance(Math.hypot(...sub(hit, origin)));
    camera.target = hit;
    requestDraw();
  });

  listen(window, 'resize', requestDraw);

  // ---- the chunks, nearest the start first ---------------------------------

  // The eight corners of a chunk's columns, full height, in world axes.
  function cornersOf([x0, y0, x1, y1]) {
    const corners = [];
    for (const x of [x0, x1]) for (const y of [y0, y1]) for (const h of [0, 64]) corners.push([x, h, y]);
    return corners;
  }

  function upload({ positions, normals, colours, indices }, region) {
    const vao = gl.createVertexArray();
    gl.bindVertexArray(vao);
    const buffers = [];
    const attribute = (location, data, size, type, normalized) => {
      const buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ARRAY_BUFFER, data, gl.STATIC_DRAW);
      gl.enableVertexAttribArray(location);
      gl.vertexAttribPointer(location, size, type, normalized, 0, 0);
      buffers.push(buffer);
    };
    attribute(0, positions, 3, gl.UNSIGNED_SHORT, false);
    attribute(1, normals, 4, gl.BYTE, false);
    attribute(2, colours, 4, gl.UNSIGNED_BYTE, true);
    const indexBuffer = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
    buffers.push(indexBuffer);
    gl.bindVertexArray(null);
    return { vao, buffers, count: indices.length, corners: cornersOf(region) };
  }

  function showStatus() {
    elements.status.textContent = `${chunks.length === totalChunks ? '' : `Meshing ${chunks.length}/${totalChunks} chunks · `}`
      + `${triangles.toLocaleString('en')} triangles`;
  }

  async function loadChunks() {
    const regions = [];
    for (let y = 0; y < 512; y += CHUNK) for (let x = 0; x < 512; x += CHUNK) regions.push([x, y, x + CHUNK, y + CHUNK]);
    const distance = ([x0, y0]) => Math.hypot(x0 + CHUNK / 2 - blueX, y0 + CHUNK / 2 - blueY);
    regions.sort((a, b) => distance(a) - distance(b));
    totalChunks = regions.length;
    for (const [index, region] of regions.entries()) {
      const mesh = await map.meshChunk(region, index === regions.length - 1);
      if (disposed) return;
      if (mesh.indices.length) chunks.push(upload(mesh, region));
      else chunks.push({ vao: null, buffers: [], count: 0 });
      triangles += mesh.indices.length / 3;
      showStatus();
      requestDraw();
    }
  }

  const loaded = loadChunks().catch((error) => {
    if (!disposed) elements.status.textContent = `The 3D view stopped: ${error.message}`;
  });
  requestDraw();

  // What the page's tests and benchmark ask and do.
  const hooks = {
    loaded,
    state: () => ({
      mode: camera.mode, chunks: chunks.length, totalChunks, triangles, frames, firstFrameMs,
      eye: (([x, h, y]) => [x, y, h])(eye()), feet: [...camera.feet], yaw: camera.yaw, pitch: camera.pitch,
      target: (([x, h, y]) => [x, y, h])(camera.target), distance: camera.distance,
    }),
    solidAt: (x, y, h) => solid(x, y, h),
    // Orbit about a map point (x, y, height), looking down at pitch from distance.
    lookAt(x, y, h, { yaw = camera.yaw, pitch = -1.2, distance = 120 } = {}) {
      setMode('orbit');
      Object.assign(camera, { target: [x, h, y], yaw, pitch, distance });
      draw();
    },
    fortCentre: () => [fortX, fortY],
    blueCentre: () => [blueX, blueY],
    // Frames a second while turning about the target for ms, and the
    // triangles drawn a frame on average.
    async orbitFps(ms) {
      setMode('orbit');
      const started = performance.now();
      let count = 0;
      let drawn = 0;
      while (performance.now() - started < ms) {
        camera.yaw += 0.02;
        draw();
        gl.finish();
        count += 1;
        drawn += drawnTriangles;
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
      return { fps: count / ((performance.now() - started) / 1000), triangles: drawn / count };
    },
  };

  return {
    hooks,
    dispose() {
      disposed = true;
      listeners.forEach((remove) => remove());
      for (const chunk of chunks) {
        chunk.buffers.forEach((buffer) => gl.deleteBuffer(buffer));
        if (chunk.vao) gl.deleteVertexArray(chunk.vao);
      }
      for (const box of boxes) {
        gl.deleteBuffer(box.buffer);
        gl.deleteVertexArray(box.vao);
      }
      gl.deleteProgram(meshProgram);
      gl.deleteProgram(boxProgram);
    },
  };
}
