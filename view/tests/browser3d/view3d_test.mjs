// The 3-D view of pellatro-view's puzzle pages in Debian's chromium, driven
// by puppeteer-core: for the Soma cube and for a frame puzzle that comes
// apart (its frame is the box), the view draws, a mouse drag turns it, the
// slider and the play button move it, a piece can be hidden, the SVG
// drawings stay, the page and index links lead where they should, and
// nothing is asked of any machine but this one. And the list of all
// solutions finds one by its code or number, and the index printed keeps
// each entry whole on one page. Skips (status 77) where
// chromium or the test's node_modules is missing.
//
//   node view3d_test.mjs PELLATRO PELLATRO_VIEW PUZZLES_DIR DATA_DIR
//
// SCREENSHOT_DIR, when set, gets screenshots of the pages at 1024 and 390 px.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const SKIP = 77;
const here = path.dirname(fileURLToPath(import.meta.url));
const [pellatro, viewer, puzzles, data] = process.argv.slice(2);
if (!data) {
  console.error('usage: node view3d_test.mjs PELLATRO PELLATRO_VIEW PUZZLES_DIR DATA_DIR');
  process.exit(2);
}
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromium)) {
  console.log(`skipped: no chromium at ${chromium} (Debian's package chromium)`);
  process.exit(SKIP);
}
if (!fs.existsSync(path.join(here, 'node_modules', 'puppeteer-core'))) {
  console.log(`skipped: no puppeteer-core in ${here}/node_modules (run npm ci there)`);
  process.exit(SKIP);
}
const { default: puppeteer } = await import('puppeteer-core');

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pellatro-view3d-'));
function record(name, puzzle, extra) {
  const file = path.join(work, `${name}.txt`);
  execFileSync(pellatro, ['--puzzle', puzzle, '--quiet', '--solutions', file, ...extra], { stdio: 'pipe' });
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  execFileSync(viewer, ['--output', dir, file], { stdio: 'pipe' });
  return dir;
}
const soma = record('soma', path.join(puzzles, 'soma-cube.toml'), []);
const frame = record('frame', path.join(data, 'dominoes-in-a-frame.toml'), ['--disassemble']);
check(fs.readdirSync(soma).filter((f) => f.endsWith('.js')).length === 1,
  'one script beside the pages, not one per page');

const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${path.join(work, 'profile')}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: path.join(work, 'profile') });

// What the canvas shows: how many pixels carry colour, and the image itself
// kept in the page for the next comparison, which says what share of the
// pixels changed.
async function canvasState(page) {
  return page.evaluate(() => {
    const gl = document.querySelector('#view3d-stage canvas');
    const c = document.createElement('canvas');
    c.width = gl.width;
    c.height = gl.height;
    const g = c.getContext('2d');
    g.drawImage(gl, 0, 0);
    const pixels = g.getImageData(0, 0, c.width, c.height).data;
    let coloured = 0;
    let changed = 0;
    const before = window.lastPixels;
    for (let i = 0; i < pixels.length; i += 4) {
      const r = pixels[i], gr = pixels[i + 1], b = pixels[i + 2];
      if (Math.max(r, gr, b) - Math.min(r, gr, b) > 40) coloured += 1;
      if (before && Math.abs(before[i] - r) + Math.abs(before[i + 1] - gr) + Math.abs(before[i + 2] - b) > 30) changed += 1;
    }
    window.lastPixels = pixels;
    const all = pixels.length / 4;
    return { coloured: coloured / all, changed: before ? changed / all : 0, step: window.pellatroView3d.step };
  });
}

async function tryPage(dir, file, title, expectations) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 900 });
  const errors = [];
  const outside = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    const url = r.url();
    if (/^(file|data|blob|about):/.test(url)) return r.continue();
    outside.push(url);
    return r.abort();
  });
  await page.goto(pathToFileURL(path.join(dir, file)).href, { waitUntil: 'load' });
  await page.waitForFunction(() => window.pellatroView3d && (window.pellatroView3d.ready || window.pellatroView3d.failed), { timeout: 20000 });
  const failed = await page.evaluate(() => window.pellatroView3d.failed || '');
  check(failed === '', `${title}: the 3-D view starts${failed ? ` (${failed})` : ''}`);
  await page.$eval('#view3d', (s) => s.scrollIntoView());
  const first = await canvasState(page);
  check(first.coloured > 0.02, `${title}: the view draws the pieces (${(first.coloured * 100).toFixed(1)} % of the canvas in colour)`);

  const box = await (await page.$('#view3d-stage canvas')).boundingBox();
  const cameraBefore = await page.evaluate(() => window.pellatroView3d.camera.join(','));
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 160, box.y + box.height / 2 + 50, { steps: 12 });
  await page.mouse.up();
  const turned = await canvasState(page);
  const cameraAfter = await page.evaluate(() => window.pellatroView3d.camera.join(','));
  check(cameraAfter !== cameraBefore && turned.changed > 0.01,
    `${title}: a drag turns the view (${(turned.changed * 100).toFixed(1)} % of the pixels changed)`);

  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel({ deltaY: -400 });
  const zoomed = await canvasState(page);
  check(zoomed.changed > 0.01, `${title}: the wheel zooms (${(zoomed.changed * 100).toFixed(1)} % changed)`);

  const last = await page.$eval('#view3d-step', (s) => Number(s.max));
  const opened = await page.$eval('#view3d-step', (s) => Number(s.value));
  check(opened === expectations.opensAt && last === expectations.lastStep,
    `${title}: the slider opens at step ${opened} of 0 to ${last} (expected ${expectations.opensAt} of 0 to ${expectations.lastStep})`);
  const captionBefore = await page.$eval('#view3d-caption', (c) => c.textContent);
  await page.focus('#view3d-step');
  await page.keyboard.press('Home');
  const atStart = await canvasState(page);
  const captionStart = await page.$eval('#view3d-caption', (c) => c.textContent);
  check(atStart.step === 0 && atStart.changed > 0.01 && captionStart !== captionBefore,
    `${title}: the slider moves the view to its first step ("${captionStart}", ${(atStart.changed * 100).toFixed(1)} % changed)`);
  if (expectations.emptyAtStart) {
    check(atStart.coloured < 0.002, `${title}: the first step shows the empty box only (${(atStart.coloured * 100).toFixed(2)} % in colour)`);
  }
  await page.keyboard.press('ArrowRight');
  const second = await canvasState(page);
  check(second.step === 1 && second.changed > 0.001, `${title}: one step on, one more piece in its place`);

  await page.click('#view3d-play');
  await new Promise((r) => setTimeout(r, 1500));
  const played = await canvasState(page);
  const playedValue = await page.$eval('#view3d-step', (s) => Number(s.value));
  check(played.step > 1.5 && playedValue >= 1 && played.changed > 0.001,
    `${title}: play moves the slider on (step ${played.step.toFixed(2)})`);
  await page.click('#view3d-play');

  await page.focus('#view3d-step');
  await page.keyboard.press('End');
  const whole = await canvasState(page);
  await page.click('#view3d-pieces input[data-copy="0"]');
  const hidden = await canvasState(page);
  check(hidden.changed > 0.001, `${title}: unticking a piece hides it (${(hidden.changed * 100).toFixed(2)} % changed)`);
  check(whole.step === last, `${title}: End goes to the last step`);

  const drawings = await page.evaluate(() => ({
    box: !!document.querySelector('svg#box'),
    steps: document.querySelectorAll('.step svg').length,
  }));
  check(drawings.box && drawings.steps > 0, `${title}: the SVG drawings stay (${drawings.steps} step drawings)`);
  for (const [href, what] of expectations.links) {
    const found = await page.evaluate((h) => [...document.querySelectorAll('a')].some((a) => a.getAttribute('href') === h), href);
    check(found, `${title}: links to ${href} (${what})`);
  }
  const scroll = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  check(scroll <= 0, `${title}: no sideways scrolling at 1024 px`);
  if (process.env.SCREENSHOT_DIR) {
    await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, `${expectations.shot}-1024.png`) });
  }
  await page.setViewport({ width: 390, height: 844 });
  await page.$eval('#view3d', (s) => s.scrollIntoView());
  await new Promise((r) => setTimeout(r, 200));
  const narrow = await canvasState(page);
  const narrowScroll = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  check(narrow.coloured > 0.01 && narrowScroll <= 0, `${title}: at 390 px the view still draws, with no sideways scrolling`);
  if (process.env.SCREENSHOT_DIR) {
    await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, `${expectations.shot}-390.png`) });
  }
  check(errors.length === 0, `${title}: no page error${errors.length ? `: ${errors.join(' | ')}` : ''}`);
  check(outside.length === 0, `${title}: nothing asked of another machine${outside.length ? `: ${outside.join(' ')}` : ''}`);
  await page.close();
}

// A page of links only: that it leads to every href in `hrefs`.
async function linksOf(dir, file) {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(dir, file)).href, { waitUntil: 'load' });
  const hrefs = await page.evaluate(() => [...document.querySelectorAll('a')].map((a) => a.getAttribute('href')));
  await page.close();
  return hrefs;
}

// The list of all solutions: its search finds a solution by its code and by
// its number, with no page error.
async function tryList(dir, title, total) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(path.join(dir, 'pellatro-solutions.html')).href, { waitUntil: 'load' });
  const lines = await page.$$eval('#all>li', (l) => l.length);
  check(lines === total, `${title}: the list holds all ${total} solutions (${lines})`);
  const code = await page.$eval('#n300 code', (c) => c.textContent);
  const shown = async (q) => {
    await page.click('#find', { clickCount: 3 });
    await page.type('#find', q);
    await page.waitForFunction((n) => document.querySelectorAll('#all>li:not([hidden])').length === n ||
      document.getElementById('found').textContent !== '', { timeout: 5000 }, 1);
    await new Promise((r) => setTimeout(r, 300));
    return page.$$eval('#all>li:not([hidden])', (l) => l.map((li) => li.id));
  };
  const byCode = await shown(code.toLowerCase());
  check(byCode.length === 1 && byCode[0] === 'n300', `${title}: the search finds solution 300 by its code ${code} (${byCode.join(' ')})`);
  const byNumber = await shown('250');
  check(byNumber.length === 1 && byNumber[0] === 'n250', `${title}: the search finds solution 250 by its number`);
  check(errors.length === 0, `${title}: no page error on the list${errors.length ? `: ${errors.join(' | ')}` : ''}`);
  await page.close();
}

// The first index page printed on A4: each entry's number and its code,
// the first and last of its text, on one page.
async function tryPrintedIndex(dir, title) {
  const pdftotext = ['/usr/bin/pdftotext', '/usr/local/bin/pdftotext'].find((p) => fs.existsSync(p));
  if (!pdftotext) {
    console.log(`skipped: ${title}: the printed index (no pdftotext, Debian's poppler-utils)`);
    return;
  }
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(dir, 'pellatro-index.html')).href, { waitUntil: 'load' });
  const codes = await page.$$eval('.solutions>li', (l) => l.map((li) => li.querySelector('.code').textContent));
  const pdf = path.join(work, 'index.pdf');
  await page.pdf({ path: pdf, format: 'A4', printBackground: true });
  await page.close();
  const bbox = execFileSync(pdftotext, ['-bbox', pdf, '-'], { encoding: 'utf8', maxBuffer: 1 << 26 });
  const words = [];
  bbox.split('<page ').slice(1).forEach((text, p) => {
    for (const m of text.matchAll(/<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)<\/word>/g)) {
      words.push({ page: p + 1, text: m[3] });
    }
  });
  const pages = new Set(words.map((w) => w.page)).size;
  let split = 0;
  codes.forEach((code, i) => {
    const at = words.findIndex((w, k) => w.text === 'Solution' && words[k + 1] && words[k + 1].text === String(i + 1));
    const codeAt = words.findIndex((w) => w.text === code);
    if (at < 0 || codeAt < 0 || words[at].page !== words[codeAt].page) split += 1;
  });
  check(pages > 1 && split === 0, `${title}: printed on ${pages} A4 pages, none of its ${codes.length} entries split (${split} split)`);
}

try {
  await tryList(soma, 'Soma cube', 480);
  await tryPrintedIndex(soma, 'Soma cube\'s index');
  await tryPage(soma, 'pellatro-solution-2.html', 'Soma cube, solution 2', {
    opensAt: 7, lastStep: 7, emptyAtStart: true, shot: 'soma-2',
    links: [['pellatro-solution-1.html', 'the previous solution'], ['pellatro-solution-3.html', 'the next solution'],
      ['pellatro-index.html', 'the index']],
  });
  await tryPage(frame, 'pellatro-solution-1.html', 'Dominoes in a frame, solution 1 (comes apart)', {
    opensAt: 4, lastStep: 8, emptyAtStart: false, shot: 'frame-1',
    links: [['pellatro-solution-2.html', 'the next solution'], ['pellatro-index.html', 'the index']],
  });
  const levels = await linksOf(frame, 'pellatro-levels.html');
  check(levels.includes('pellatro-index.html'), 'the levels page leads back to the index');
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.error(`${failures.length} checks failed`);
  process.exit(1);
}
console.log('all checks passed');
