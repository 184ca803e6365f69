// Seed text as zorvtool reads a seed: an optional sign and decimal digits,
// from -2147483648 to 4294967295, wrapped around to 32 bits as zorvgen's -s
// wraps it, so 3000000000 is the seed -1294967296. Stricter than zorvgen,
// which reads "abc" as 0 and "12abc" as 12: here text that is not a seed is
// refused, so a typo never makes an unexpected map. Only the spaces typed
// around the seed are dropped.

import { shown } from './settings.js';

const DECIMAL = /^[+-]?[0-9]+$/;
const LOWEST = -2147483648n;
const HIGHEST = 4294967295n;

// { seed } for a seed, { error } with the reason otherwise.
export function parseSeed(text) {
  const trimmed = String(text).trim();
  if (trimmed === '') return { error: 'Enter a seed: a whole number such as 1 or -5.' };
  if (!DECIMAL.test(trimmed)) return { error: `“${shown(trimmed)}” is not a whole number.` };
  const value = BigInt(trimmed);
  if (value < LOWEST || value > HIGHEST) {
    return { error: `“${shown(trimmed)}” is out of range: seeds run from -2147483648 to 4294967295.` };
  }
  return { seed: Number(BigInt.asIntN(32, value)) };
}

export function randomSeed() {
  return crypto.getRandomValues(new Int32Array(1))[0];
}
