// vwks.html in headless Chromium, opened from disk and from a server on
// 127.0.0.1: every sample dropped on it and converted to every format gives
// the bytes `vwks convert` gives; bad files fail with the command's code and
// words and leave the page working for the next file; the benchmark sheets
// convert one after another in every format; and the page makes no network
// request at all. A screenshot is kept in the artifacts folder.
//
//   node page_test.mjs --page vwks.html --vwks NATIVE_VWKS --samples DIR
//        --sheet-writer NATIVE_STREAM_DIGESTS --artifacts DIR --playwright DIR
//        [--chromium PATH]
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { resolve as resolvePath } from 'node:path';
const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['page', 'vwks', 'samples', 'sheet-writer', 'artifacts', 'playwright']) if (args[key]) args[key] = resolvePath(args[key]);

const SKIP = 77;
const chromiumPath = args.chromium || findOnPath(['chromium', 'chromium-browser']);
if (!chromiumPath) {
  console.log('SKIP: no chromium on PATH');
  process.exit(SKIP);
}
const { chromium } = createRequire(join(args.playwright, 'package.json'))('playwright-core');

const scratch = mkdtempSync(join(tmpdir(), 'vwks-page-'));
// The page and the command show the same day in a date field.
const epoch = Math.floor(Date.now() / 1000);
const failures = [];
const check = (ok, what) => {
  if (!ok) failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
};

function findOnPath(names) {
  for (const dir of (process.env.PATH || '/usr/bin').split(':')) {
    for (const name of names) if (existsSync(join(dir, name))) return join(dir, name);
  }
  return '';
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The formats the command knows (NDJSON where it has it) and their extensions.
const helpText = execFileSync(args.vwks, ['convert', '--help'], { encoding: 'utf8' });
const FORMATS = [['html', 'html'], ['csv', 'csv'], ['json', 'json'], ['text', 'txt']];
if (/ndjson/.test(helpText)) FORMATS.splice(2, 0, ['ndjson', 'ndjson']);

// The code pages the command supports, as its refusal of another lists them.
const refusal = spawnSync(args.vwks, ['convert', '--codepage', '1', args.page], { encoding: 'utf8' }).stderr;
const supportedCodePages = (refusal.match(/supported: ([0-9, ]+)/) || ['', '?'])[1].trim();

// What `vwks convert` makes of a file: exit code, output digest, message.
function native(path, format, ext, codePage = 437, extra = []) {
  const out = join(scratch, `native.${ext}`);
  rmSync(out, { force: true });
  const r = spawnSync(args.vwks, ['convert', path, '-o', out, '--to', format, '--codepage', String(codePage), ...extra], {
    env: { ...process.env, SOURCE_DATE_EPOCH: String(epoch) },
    encoding: 'utf8',
  });
  const message = r.stderr.trim().replace(/^vwks: [^:]*: /, '');
  return { code: r.status, digest: r.status === 0 ? sha256(readFileSync(out)) : '', message };
}

// ---- the page ------------------------------------------------------------------

async function openPage(browser, url, requests) {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  page.on('request', (r) => requests.push(r.url()));
  page.on('websocket', (w) => requests.push(w.url()));
  context.on('request', (r) => requests.push(r.url()));
  page.on('pageerror', (e) => failures.push(`page error: ${e.message}`));
  await page.addInitScript((seconds) => {
    const fixed = seconds * 1000;
    Date.now = () => fixed;
  }, epoch);
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('codepage').options.length > 0);
  return { context, page };
}

const tasksDone = (page) => page.evaluate(() => Number(document.body.dataset.tasks || 0));

// Waits until the page has finished a task after `before` and is not busy.
async function settled(page, before, timeout = 180000) {
  await page.waitForFunction(
    (n) => Number(document.body.dataset.tasks || 0) > n && document.body.dataset.state !== 'working', before, { timeout });
  return page.evaluate(() => ({ state: document.body.dataset.state, status: document.getElementById('status').textContent }));
}

// Drops a file on the page as a user would, then waits for its conversion.
async function dropFile(page, name, bytes) {
  const before = await tasksDone(page);
  await page.evaluate(({ name, data }) => {
    const binary = atob(data);
    const array = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) array[i] = binary.charCodeAt(i);
    const transfer = new DataTransfer();
    transfer.items.add(new File([array], name));
    document.getElementById('drop').dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, { name, data: Buffer.from(bytes).toString('base64') });
  return settled(page, before);
}

async function chooseFile(page, path) {
  const before = await tasksDone(page);
  await page.setInputFiles('#file', path);
  return settled(page, before);
}

async function convertAs(page, format) {
  const before = await tasksDone(page);
  await page.selectOption('#format', format);
  await page.click('#convert');
  return settled(page, before);
}

async function savedDigest(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const path = await download.path();
  const digest = sha256(readFileSync(path));
  await download.delete();
  return { digest, name: download.suggestedFilename() };
}

// Converts the chosen file to every format and compares with the command.
async function compareEveryFormat(page, path, label) {
  for (const [format, ext] of FORMATS) {
    const shown = await convertAs(page, format);
    // The page always names its CSV page (1 unless changed).
    const want = native(path, format, ext, 437, format === 'csv' ? ['--page', '1'] : []);
    if (want.code !== 0) {
      check(shown.state === 'failed' && shown.status.includes(`(exit code ${want.code},`) &&
            shown.status.includes(want.message),
            `${label} ${format}: fails as the command does (${want.code}: ${want.message}; page: ${shown.status})`);
      continue;
    }
    if (shown.state !== 'done') {
      check(false, `${label} ${format}: ${shown.status}`);
      continue;
    }
    const saved = await savedDigest(page);
    check(saved.digest === want.digest, `${label} ${format}: saved output is the command's`);
    check(saved.name === basename(path).replace(/\.[^.]*$/, '') + '.' + ext, `${label} ${format}: saved as ${saved.name}`);
  }
}

function serve(dir) {
  return new Promise((resolve) => {
    const server = createServer((req, res) => {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
      if (name !== 'vwks.html') {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(readFileSync(join(dir, name)));
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// ---- the run -------------------------------------------------------------------

const samples = readdirSync(args.samples).filter((n) => n.endsWith('.wks')).sort().map((n) => join(args.samples, n));
const good = samples[0];
const goodBytes = readFileSync(good);
// Bad files, each with the code and words the command gives it.
const badFiles = [
  ['truncated.wks', goodBytes.subarray(0, Math.floor(goodBytes.length / 2))],
  ['not-a-sheet.wks', Buffer.from('This is a letter, not a worksheet.\n')],
  ['empty.wks', Buffer.alloc(0)],
];

// The benchmark sheets, written by the native digest program.
let sheetDir = '';
if (args['sheet-writer']) {
  sheetDir = join(scratch, 'sheets');
  mkdirSync(sheetDir);
  execFileSync(args['sheet-writer'], ['--write', sheetDir]);
}

const server = await serve(join(args.page, '..'));
const pageName = basename(args.page);
const origins = [
  ['from disk', pathToFileURL(args.page).href],
  ['from 127.0.0.1', `http://127.0.0.1:${server.address().port}/${pageName}`],
];
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
mkdirSync(args.artifacts, { recursive: true });
try {
  for (const [label, url] of origins) {
    const requests = [];
    const { context, page } = await openPage(browser, url, requests);

    for (const path of samples) {
      const shown = await dropFile(page, basename(path), readFileSync(path));
      check(shown.state === 'done', `${label}: ${basename(path)} dropped and converted (${shown.status})`);
      await compareEveryFormat(page, path, `${label}: ${basename(path)}`);

      // Each named range the page offers converts as --range gives it.
      const ranges = await page.evaluate(() => [...document.getElementById('range').options].map((o) => o.value));
      check(ranges.length > 1, `${label}: ${basename(path)} offers its named ranges (${ranges.length - 1})`);
      for (const index of ranges.filter((v) => v !== '')) {
        await page.selectOption('#range', index);
        for (const [format, ext] of [['csv', 'csv'], ['json', 'json']]) {
          const shown = await convertAs(page, format);
          const want = native(path, format, ext, 437, ['--range', index]);
          const saved = shown.state === 'done' ? await savedDigest(page) : { digest: '' };
          check(want.code === 0 && saved.digest === want.digest,
                `${label}: ${basename(path)} range ${index} as ${format} is the command's`);
        }
      }
      await page.selectOption('#range', '');

      // CSV pages: each page of the sheet, and one past its last.
      for (const n of ['2', '3', '9']) {
        await page.fill('#page', n);
        const shown = await convertAs(page, 'csv');
        const want = native(path, 'csv', 'csv', 437, ['--page', n]);
        const saved = shown.state === 'done' ? await savedDigest(page) : { digest: '' };
        check(want.code === 0 ? saved.digest === want.digest
                              : shown.status.includes(want.message) && shown.status.includes(`(exit code ${want.code},`),
              `${label}: ${basename(path)} CSV page ${n} as the command gives it (${want.code})`);
      }
      await page.fill('#page', '1');
    }

    // The output bound: past it, the command's code and words.
    if (sheetDir) {
      const big = join(sheetDir, 'numbers-64x8192.wks');
      await chooseFile(page, big);
      await page.fill('#max-output', '1');
      const shown = await convertAs(page, 'html');
      const want = native(big, 'html', 'html', 437, ['--max-output', '1048576']);
      check(want.code === 10 && shown.state === 'failed' && shown.status.includes(want.message) &&
            shown.status.includes('(exit code 10,'), `${label}: past the largest output, the command's failure (${shown.status})`);
      await page.fill('#max-output', '256');
    }

    // The code pages offered are the command's.
    const offered = await page.evaluate(() => [...document.getElementById('codepage').options].map((o) => o.value).join(', '));
    check(offered === supportedCodePages, `${label}: the code pages offered are the command's (${offered})`);

    // Texts and a range name through single- and double-byte code pages.
    const codePageSheet = sheetDir ? join(sheetDir, 'code-pages.wks') : samples[0];
    await chooseFile(page, codePageSheet);
    for (const codePage of [437, 850, 866, 874, 1252, 1258, 932, 936, 949, 950]) {
      await page.selectOption('#codepage', String(codePage));
      for (const [format, ext] of [['json', 'json'], ['html', 'html']]) {
        await convertAs(page, format);
        const saved = await savedDigest(page);
        check(saved.digest === native(codePageSheet, format, ext, codePage).digest,
              `${label}: ${basename(codePageSheet)} as ${format} through code page ${codePage} is the command's`);
      }
    }
    await page.selectOption('#codepage', '437');

    for (const [name, bytes] of badFiles) {
      const path = join(scratch, name);
      writeFileSync(path, bytes);
      const want = native(path, 'html', 'html');
      const shown = await dropFile(page, name, bytes);
      check(want.code !== 0 && shown.state === 'failed' && shown.status === `vwks: ${name}: ${want.message} ` +
            shown.status.slice(shown.status.lastIndexOf('(')), `${label}: ${name} fails in the command's words`);
      check(shown.status.includes(`(exit code ${want.code},`), `${label}: ${name} has the command's code ${want.code}`);
      const next = await dropFile(page, basename(good), goodBytes);
      check(next.state === 'done', `${label}: a good file converts after ${name}`);
    }

    if (label === 'from disk') {
      await dropFile(page, basename(samples[samples.length - 1]), readFileSync(samples[samples.length - 1]));
      await convertAs(page, 'html');
      await page.waitForTimeout(500);
      await page.screenshot({ path: join(args.artifacts, 'vwks-page.png'), fullPage: true });
    }

    if (sheetDir && label === 'from disk') {
      // While the largest sheet converts, the page answers at once and its
      // progress bar moves.
      await page.selectOption('#format', 'html');
      const before = await tasksDone(page);
      await page.setInputFiles('#file', join(sheetDir, 'styles-8x64x2048.wks'));
      let slowest = 0;
      const fractions = new Set();
      while (true) {
        const asked = Date.now();
        const seen = await page.evaluate(() => ({
          busy: document.body.dataset.state === 'working',
          tasks: Number(document.body.dataset.tasks || 0),
          fraction: document.getElementById('progress').hasAttribute('value') ? document.getElementById('progress').value : -1,
        }));
        slowest = Math.max(slowest, Date.now() - asked);
        if (seen.fraction > 0 && seen.fraction < 1) fractions.add(seen.fraction);
        if (!seen.busy && seen.tasks > before) break;
        await page.waitForTimeout(50);
      }
      check(fractions.size >= 2, `the progress bar moved while the largest sheet converted (${fractions.size} steps seen)`);
      check(slowest < 1000, `the page answered within ${slowest} ms while the largest sheet converted`);

      for (const name of readdirSync(sheetDir).filter((n) => n.endsWith('.wks')).sort()) {
        const path = join(sheetDir, name);
        const started = Date.now();
        await chooseFile(page, path);
        await compareEveryFormat(page, path, `sheet ${name}`);
        console.log(`     ${name}: every format in ${((Date.now() - started) / 1000).toFixed(1)} s`);
      }
    }

    check(requests.includes(url), `${label}: the request log saw the page itself`);
    const foreign = requests.filter((u) => u !== url && !u.startsWith('blob:'));
    check(foreign.length === 0, `${label}: no network request (${foreign.slice(0, 3).join(' ') || 'none'})`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}

if (failures.length > 0) {
  console.log(`\n${failures.length} failure(s):\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('\nall checks passed');
