// Reads a .vox file with the independent reader and prints what the tests
// compare as JSON: the models' sizes, their voxel counts, the scene's
// translations, the palette and the voxels at the asked model positions.
//   node read_vox.js FILE [model:x,y,z ...]
"use strict";
const fs = require("fs");
const path = require("path");
const readVox = require(path.join(__dirname, "node_modules", "vox-reader"));

const [file, ...asked] = process.argv.slice(2);
const vox = readVox(fs.readFileSync(file));
const list = (value) => (value === undefined ? [] : Array.isArray(value) ? value : [value]);

const sizes = list(vox.size);
const models = list(vox.xyzi);
const palette = vox.rgba.values.map((c) => [c.r, c.g, c.b]);
const index = models.map((model) => {
  const at = new Map();
  for (const v of model.values) at.set(`${v.x},${v.y},${v.z}`, v.i);
  return at;
});
const samples = asked.map((word) => {
  const [model, position] = word.split(":");
  const i = index[Number(model)].get(position);
  return i === undefined ? null : palette[(i - 1) & 255];
});
console.log(
  JSON.stringify({
    sizes: sizes.map((s) => [s.x, s.y, s.z]),
    counts: models.map((m) => m.numVoxels),
    translations: list(vox.ntrn).map((n) => n.frames[0]._t || null),
    groups: list(vox.ngrp).map((g) => g.children),
    samples,
  })
);
