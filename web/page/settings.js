// The map settings as the page's fields and its address give them: read and
// refused as the command-line tools read and refuse them (the same ranges, the
// same words), and named again for the address and the file names. Values at
// their defaults are left out of both, so the usual map keeps its usual link
// and name.

export const FORT_SIDES = ['east', 'west', 'north', 'south'];  // ZORV_FORT_EAST, _WEST, ... of zorv.h
export const DEFAULT_SETTINGS = Object.freeze({ fort: 'east', relief: 1, sea: 0, trees: 1, noFort: false });
export const RANGES = Object.freeze({ relief: [0.25, 4], sea: [0, 32], trees: [0, 3] });
// The settings that take whole numbers only.
const WHOLE = new Set(['sea']);

// A decimal number as the tools read one: an optional sign, digits with an
// optional point, an optional exponent; no spaces, no "inf" or "nan".
const DECIMAL = /^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$/;

// Text as a message repeats it: whole when short, else its start, so that a
// very long value in a link does not stretch the page.
export function shown(text) {
  const characters = [...String(text)];
  return characters.length <= 40 ? String(text) : `${characters.slice(0, 40).join('')}…`;
}

// { value } for a side, { error } otherwise.
export function readFort(text) {
  if (FORT_SIDES.includes(text)) return { value: text };
  return { error: `fort must be east, west, north or south, not '${shown(text)}'` };
}

// A switch in a link (d, no-fort): { value } for 1 or 0 (true or false, as
// the library's setting reads them; absent is off), { error } otherwise.
export function readSwitch(name, text) {
  if (text === null || text === '0' || text === 'false') return { value: false };
  if (text === '1' || text === 'true') return { value: true };
  return { error: `${name} must be 1 or 0 in a link, not '${shown(text)}'` };
}

// { value } for a number in the setting's range, { error } naming the range otherwise.
export function readNumber(name, text) {
  const [low, high] = RANGES[name];
  const value = DECIMAL.test(text) ? Number(text) : NaN;
  if (value >= low && value <= high) return { value };
  return { error: `${name} must be a number from ${low} to ${high}, not '${shown(text)}'` };
}

// { value } for a whole number (decimal digits, an optional minus sign) in
// the setting's range, { error } naming the range otherwise.
export function readWhole(name, text) {
  const [low, high] = RANGES[name];
  const value = /^-?[0-9]+$/.test(text) ? Number(text) : NaN;
  if (value >= low && value <= high) return { value };
  return { error: `${name} must be a whole number from ${low} to ${high}, not '${shown(text)}'` };
}

// relief, sea or trees, each read as the tools read it.
export function readSetting(name, text) {
  return WHOLE.has(name) ? readWhole(name, text) : readNumber(name, text);
}

// The settings that differ from their defaults, as address parameters, in
// the order the page writes them: [['fort', 'north'], ['relief', '2'], ...].
export function settingsQuery(settings) {
  const entries = [];
  if (settings.fort !== DEFAULT_SETTINGS.fort) entries.push(['fort', settings.fort]);
  if (settings.relief !== DEFAULT_SETTINGS.relief) entries.push(['relief', String(settings.relief)]);
  if (settings.sea !== DEFAULT_SETTINGS.sea) entries.push(['sea', String(settings.sea)]);
  if (settings.trees !== DEFAULT_SETTINGS.trees) entries.push(['trees', String(settings.trees)]);
  if (settings.noFort) entries.push(['no-fort', '1']);
  return entries;
}

// The same for a file name: "-north-relief2-sea6-trees0.5-nofort", empty at the defaults.
export function settingsSuffix(settings) {
  return settingsQuery(settings)
    .map(([name, value]) => (name === 'fort' ? `-${value}` : name === 'no-fort' ? '-nofort' : `-${name}${value}`))
    .join('');
}

// The same as the tools' options: "--fort north --relief 2 --sea 6 --no-fort".
export function settingsArguments(settings) {
  return settingsQuery(settings)
    .map(([name, value]) => (name === 'no-fort' ? '--no-fort' : `--${name} ${value}`))
    .join(' ');
}
