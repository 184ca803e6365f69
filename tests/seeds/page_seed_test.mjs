// The page's seed reader against the table the library's reader is tested on,
// plus what only the page does: trimming the spaces typed around a seed.
// Usage: node page_seed_test.mjs SEED_JS TABLE
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [seedScript, tablePath] = process.argv.slice(2);
const { parseSeed } = await import(pathToFileURL(seedScript).href);

const failures = [];
function check(text, expected) {
  const parsed = parseSeed(text);
  const got = parsed.error === undefined ? String(parsed.seed) : 'refused';
  if (got !== expected) failures.push(`${JSON.stringify(text)}: expected ${expected}, got ${got} ${parsed.error ?? ''}`);
}

for (const line of readFileSync(tablePath, 'utf8').split('\n')) {
  if (line === '' || line.startsWith('#')) continue;
  const [text, expected] = line.split('\t');
  check(text, expected);
  check(`  ${text}\t`, expected);
}
check('', 'refused');
check('   ', 'refused');

if (failures.length > 0) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log('the page reads every seed of the table as the library does');
