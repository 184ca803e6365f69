// Checks a .glb with tools independent of zorvtool and prints what the tests
// compare as JSON: the Khronos validator's report (counts and the first
// messages), and what three.js's GLTFLoader makes of the file: its triangles,
// the meshes' nodes and the scene's bounding box.
//   node check_glb.mjs FILE
import { readFileSync } from "node:fs";
import validator from "gltf-validator";
import { Box3 } from "three";
import { GLTFLoader } from "three/addons/loaders/GLTFLoader.js";

const file = process.argv[2];
const bytes = new Uint8Array(readFileSync(file));

const report = await validator.validateBytes(bytes, { maxIssues: 20 });

const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
const gltf = await new Promise((resolve, reject) => new GLTFLoader().parse(buffer, "", resolve, reject));
let triangles = 0;
let meshes = 0;
gltf.scene.traverse((object) => {
  if (!object.isMesh) return;
  meshes += 1;
  const geometry = object.geometry;
  triangles += (geometry.index ? geometry.index.count : geometry.attributes.position.count) / 3;
  for (const name of ["position", "normal", "color"])
    if (!geometry.attributes[name]) throw new Error(`a mesh without ${name}`);
});
const box = new Box3().setFromObject(gltf.scene);

console.log(
  JSON.stringify({
    errors: report.issues.numErrors,
    warnings: report.issues.numWarnings,
    messages: report.issues.messages.slice(0, 5).map((m) => `${m.code} ${m.message} ${m.pointer ?? ""}`),
    triangles,
    meshes,
    min: box.min.toArray(),
    max: box.max.toArray(),
  }),
);
