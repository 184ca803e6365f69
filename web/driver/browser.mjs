// The system's Chromium, headless, with a profile of its own that is removed
// afterwards; nothing here downloads a browser.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';

export async function withBrowser(use) {
  const profile = mkdtempSync(join(tmpdir(), 'zorv-chromium-'));
  // No GPU here: WebGL2 through SwiftShader, which Chromium no longer picks by itself.
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
  try {
    return await use(browser);
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// Waits until the page has made its map or given up with a visible error.
export async function waitForOutcome(page, timeout = 60_000) {
  await page.waitForFunction(
    () => ['done', 'idle'].includes(document.documentElement.dataset.state) && !document.getElementById('generate').disabled
      || !document.getElementById('error').hidden,
    { timeout, polling: 50 });
  return page.evaluate(() => ({
    state: document.documentElement.dataset.state,
    sha256: document.getElementById('vxl-sha256').textContent,
    error: document.getElementById('error').hidden ? '' : document.getElementById('error').textContent,
    seedMessage: document.getElementById('seed-message').textContent,
    settingMessages: Object.fromEntries(['fort', 'relief', 'sea', 'trees', 'start-regions', 'no-fort'].map(
      (name) => [name, document.getElementById(`${name}-message`)?.textContent ?? ""])),
    search: location.search,
    generationMs: document.getElementById('generation-time').textContent,
    firstMapMs: performance.getEntriesByName('first-map')[0]?.startTime ?? null,
  }));
}

// Lets the browser save downloads into folder, each under its own id, and
// returns catch(click): performs click, waits for the one download it starts
// and gives its suggested file name and bytes.
export async function catchDownloads(browser, folder, timeout = 60_000) {
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  return async (click) => {
    const finished = new Promise((resolve, reject) => {
      let name = null;
      const timer = setTimeout(() => { stop(); reject(new Error('no download finished')); }, timeout);
      const began = (event) => { name ??= { guid: event.guid, suggested: event.suggestedFilename }; };
      const progressed = (event) => {
        if (event.guid !== name?.guid || event.state === 'inProgress') return;
        stop();
        if (event.state === 'completed') resolve({ name: name.suggested, bytes: readFileSync(join(folder, event.guid)) });
        else reject(new Error(`the download was ${event.state}`));
      };
      const stop = () => {
        clearTimeout(timer);
        session.off('Browser.downloadWillBegin', began);
        session.off('Browser.downloadProgress', progressed);
      };
      session.on('Browser.downloadWillBegin', began);
      session.on('Browser.downloadProgress', progressed);
    });
    finished.catch(() => {});  // the caller sees the failure through the returned promise
    await click();
    return finished;
  };
}
