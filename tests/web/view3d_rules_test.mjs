// The 3D view's rules for walking and picking, on small worlds built here:
// where a walker may stand coming from a height, and which voxel a ray hits.
// Reads the page's own module (it touches no browser objects until a view is made).
//   node view3d_rules_test.mjs PAGE_FOLDER
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';

const { pick, standingHeight, voxelReader } = await import(pathToFileURL(join(process.argv[2], 'view3d.js')));

// A world of columns: solidColumns maps "x,y" to the heights that are solid.
function world(solidColumns) {
  const masks = new Uint32Array(512 * 512 * 2);
  for (const [column, heights] of Object.entries(solidColumns)) {
    const [x, y] = column.split(',').map(Number);
    for (const h of heights) {
      const z = 63 - h;  // the file counts from the top layer
      masks[(y * 512 + x) * 2 + (z >> 5)] |= 1 << (z & 31);
    }
  }
  return voxelReader(masks);
}
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, k) => from + k);

const cases = [
  { name: 'flat ground keeps the height', columns: { '5,5': range(0, 9) }, at: [5.5, 5.5], feet: 10, expect: 10 },
  { name: 'one voxel up is a step', columns: { '5,5': range(0, 10) }, at: [5.5, 5.5], feet: 10, expect: 11 },
  { name: 'two voxels up is a wall', columns: { '5,5': range(0, 11) }, at: [5.5, 5.5], feet: 10, expect: null },
  { name: 'lower ground is a drop', columns: { '5,5': range(0, 3) }, at: [5.5, 5.5], feet: 10, expect: 4 },
  { name: 'a ceiling at head height blocks', columns: { '5,5': [...range(0, 9), 12] }, at: [5.5, 5.5], feet: 10, expect: null },
  { name: 'room for the body under an arch', columns: { '5,5': [...range(0, 9), 13] }, at: [5.5, 5.5], feet: 10, expect: 10 },
  { name: 'under a floating block, the ground below', columns: { '5,5': [...range(0, 2), 20, 21] }, at: [5.5, 5.5], feet: 10, expect: 3 },
  { name: 'outside the map nobody stands', columns: {}, at: [-0.5, 5.5], feet: 10, expect: null },
  { name: 'a column of air stands on nothing', columns: {}, at: [5.5, 5.5], feet: 10, expect: 0 },
];
let failures = 0;
for (const { name, columns, at, feet, expect } of cases) {
  try {
    assert.equal(standingHeight(world(columns), at[0], at[1], feet), expect);
    console.log(`ok   ${name}`);
  } catch (error) {
    failures += 1;
    console.log(`FAIL ${name}: ${error.message}`);
  }
}

// Rays in world axes (x, height, y): straight down onto a column's top, and
// sideways into a wall's near face.
const tower = world({ '10,20': range(0, 30) });
const down = pick(tower, [10.5, 50, 20.5], [0, -1, 0]);
const sideways = pick(tower, [2.5, 15.5, 20.5], [1, 0, 0]);
const miss = pick(tower, [2.5, 40.5, 20.5], [1, 0, 0]);
for (const [name, ok] of [
  ['a ray down hits the top of the column', down && Math.abs(down[1] - 31) < 1e-9 && down[0] === 10.5],
  ['a ray sideways hits the near face', sideways && Math.abs(sideways[0] - 10) < 1e-9 && sideways[1] === 15.5],
  ['a ray over the top hits nothing', miss === null],
]) {
  if (!ok) failures += 1;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}`);
}
process.exit(failures ? 1 : 0);
