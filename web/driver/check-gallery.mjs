// Checks an atlas gallery in a real browser. Usage:
//   node check-gallery.mjs CASES.json
// CASES.json: { "served": "FOLDER", "gallery": "gallery/", "categories": { "most-water": [seed, ...], ... } }
// FOLDER holds the gallery and the map maker page it links to; it is served
// from 127.0.0.1. Each category must show its seeds in the given order (the
// database's), each with its thumbnail, and its first link must open the page
// on that seed and make its map. Prints one line per check, exits 1 on a failure.
import { readFileSync } from 'node:fs';
import { waitForOutcome, withBrowser } from './browser.mjs';
import { serve } from './serve.mjs';

const cases = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const server = await serve(cases.served);
let failures = 0;

function report(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? `: ${detail}` : ''}`);
  if (!ok) failures += 1;
}

try {
  await withBrowser(async (browser) => {
    const page = await browser.newPage();
    page.on('pageerror', (error) => report(false, 'no script error in the gallery', error.message));
    await page.goto(`${server.base}/${cases.gallery}`, { waitUntil: 'load' });
    for (const [category, seeds] of Object.entries(cases.categories)) {
      const shown = await page.$$eval(`[data-category="${category}"] .card`, (cards) => cards.map((card) => ({
        seed: Number(card.dataset.seed),
        thumbnail: card.querySelector('img').complete && card.querySelector('img').naturalWidth > 0,
        href: card.querySelector('a').href,
      })));
      report(JSON.stringify(shown.map((card) => card.seed)) === JSON.stringify(seeds),
        `gallery: "${category}" shows its seeds in the database's order`, JSON.stringify(shown.map((c) => c.seed)));
      report(shown.length > 0 && shown.every((card) => card.thumbnail), `gallery: "${category}" has every thumbnail`);
    }
    // Every category's first card, clicked: the page opens on that seed and makes it.
    for (const category of Object.keys(cases.categories)) {
      await page.goto(`${server.base}/${cases.gallery}`, { waitUntil: 'load' });
      const seed = await page.$eval(`[data-category="${category}"] .card`, (card) => card.dataset.seed);
      await Promise.all([page.waitForNavigation({ waitUntil: 'domcontentloaded' }),
        page.click(`[data-category="${category}"] .card a`)]);
      const outcome = await waitForOutcome(page);
      const typed = await page.$eval('#seed', (input) => input.value);
      report(typed === seed && outcome.sha256 !== '' && outcome.error === '',
        `gallery: "${category}"'s first link opens the page on seed ${seed}`, JSON.stringify({ typed, ...outcome }));
    }
  });
} finally {
  server.stop();
}
process.exit(failures === 0 ? 0 : 1);
