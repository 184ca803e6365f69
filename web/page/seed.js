// Seed text as zorvgen reads -s: decimal with an optional sign, wrapped
// around to 32 bits, so 3000000000 is the seed -1294967296. Stricter than
// the command line, which reads "abc" as 0 and "12abc" as 12: here text that
// is not a whole number is refused, so a typo never makes an unexpected map.

const DECIMAL = /^[+-]?[0-9]+$/;

// { seed } for a number, { error } with the reason otherwise.
export function parseSeed(text) {
  const trimmed = String(text).trim();
  if (trimmed === '') return { error: 'Enter a seed: a whole number such as 1 or -5.' };
  if (!DECIMAL.test(trimmed)) return { error: `“${trimmed}” is not a whole number.` };
  return { seed: Number(BigInt.asIntN(32, BigInt(trimmed))) };
}

export function randomSeed() {
  return crypto.getRandomValues(new Int32Array(1))[0];
}
