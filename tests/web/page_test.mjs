// The checker's page in Debian's Chromium, opened from its folder (file://):
// for a return made from the examples it gives the JSON of oske-check --json
// (the return's folder aside) and each program's error report and INF file
// byte for byte as the native checker's runs (the INF's times aside); without
// reference files it says the example lists were used and no return is ready;
// a check can be cancelled; and from the page's load on, no request leaves
// the page but its own files and the worker it starts from its own text.
//
//   node tests/web/page_test.mjs BUILD SOURCE WORK
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [build, source, work] = process.argv.slice(2).map((p) => path.resolve(p));
const page_dir = path.join(build, 'web');
const artefacts = path.join(build, 'artefacts');
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
}

// A return of the three example files and the reference files beside them.
fs.rmSync(work, {recursive: true, force: true});
const ret = path.join(work, 'return-1');
const bare = path.join(work, 'bare', 'return-1');
fs.mkdirSync(ret, {recursive: true});
fs.mkdirSync(bare, {recursive: true});
const data = [['person', '47013'], ['contract', '47014'], ['grade', '47015']];
for (const [kit, code] of data) {
  fs.copyFileSync(path.join(source, 'examples', kit, `${code}data.csv`), path.join(ret, `${code}data.csv`));
  fs.copyFileSync(path.join(source, 'examples', kit, `${code}data.csv`), path.join(bare, `${code}data.csv`));
}
const refs = path.join(build, 'web-refs');
execFileSync('sh', [path.join(source, 'tools', 'web_refs.sh'), build, refs], {cwd: source});
for (const f of fs.readdirSync(refs)) fs.copyFileSync(path.join(refs, f), path.join(ret, f));

// The native checker over the same return, one job, as the page runs it.
const native_runs = path.join(work, 'native-runs');
function native(args) {
  try {
    execFileSync(path.join(build, 'oske-check'), args, {stdio: 'pipe'});
  } catch (e) {
    if (e.status !== 1) throw e;  // 1: not ready, as the examples are
  }
}
native(['--jobs', '1', '--country', 'england', '--json', path.join(work, 'native.json'), '--out', native_runs, ret]);
native(['--jobs', '1', '--country', 'england', '--refs', refs, '--example-lists', '--json',
        path.join(work, 'native-bare.json'), bare]);
const native_fixes = path.join(work, 'native-fixes');
native(['--jobs', '1', '--country', 'england', '--refs', refs, '--example-lists', '--fix', native_fixes, bare]);

// The paths of the return's folder and files are the one thing the two name differently.
const folderless = (json) => json.replace(/"(directory|path)":"[^"]*"/g, '"$1":"<path>"');
// The INF's times differ from run to run.
const timeless = (bytes) =>
  Buffer.from(bytes).toString('latin1').replace(/^(SecondsElapsed|SecondsPerRecord)=.*$/gm, '$1=<n>');

function nativeRunFile(file, name) {
  const [stamp] = fs.readdirSync(native_runs);
  return fs.readFileSync(path.join(native_runs, stamp, 'return-1', file, name));
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1200, height: 1400});
  const requests = [];
  let loaded = false;
  page.on('request', (r) => requests.push({url: r.url(), after_load: loaded}));
  page.on('pageerror', (e) => check(false, `no error on the page (${e.message})`));
  await page.goto('file://' + path.join(page_dir, 'index.html'), {waitUntil: 'load'});
  loaded = true;
  // Offline from here: the check needs nothing beyond the page's own files.
  await page.setOfflineMode(true);

  // Files are given to the page as a browser gives them: through file inputs.
  async function give(id, files) {
    const input = await page.$(id);
    await input.uploadFile(...files);
  }
  await page.evaluate(() => {
    for (const id of ['t-files', 't-bare']) {
      const input = document.createElement('input');
      input.type = 'file';
      input.multiple = true;
      input.id = id;
      input.hidden = true;
      document.body.append(input);
    }
  });
  await give('#t-files', fs.readdirSync(ret).map((f) => path.join(ret, f)));
  await give('#t-bare', fs.readdirSync(bare).map((f) => path.join(bare, f)));

  // 1. The same answers as the native checker, through window.oskeCheck.
  const result = await page.evaluate(async () => {
    const files = [...document.getElementById('t-files').files];
    const r = await window.oskeCheck({files, country: 'england'});
    const list = (bytes) => (bytes ? Array.from(bytes) : null);
    return {json: r.json, html: r.html.length, csv: r.csv && r.csv.length, exampleLists: r.exampleLists,
            runs: r.runs.map((x) => ({file: x.file, program: x.program, err: list(x.err), inf: list(x.inf)}))};
  });
  const native_json = fs.readFileSync(path.join(work, 'native.json'), 'utf8');
  check(folderless(result.json) === folderless(native_json), 'the JSON is that of oske-check --json');
  if (folderless(result.json) !== folderless(native_json)) {
    fs.writeFileSync(path.join(work, 'page.json'), result.json);
    console.log(`  compare ${path.join(work, 'page.json')} with ${path.join(work, 'native.json')}`);
  }
  check(!result.exampleLists, 'the return\'s own reference files are used');
  check(result.html > 1000 && result.csv > 100, 'the page and the spreadsheet are made');
  check(result.runs.length === 3, 'each of the three files has its run');
  for (const run of result.runs) {
    const err = nativeRunFile(run.file, `${run.program}.err`);
    const inf = nativeRunFile(run.file, `${run.program}.INF`);
    check(Buffer.from(run.err).equals(err), `${run.file}: the error report is the native program's, byte for byte`);
    check(timeless(run.inf) === timeless(inf), `${run.file}: the INF file is the native program's (times aside)`);
  }

  // 2. Without reference files of the officer's own: the example lists, said so.
  const bare_result = await page.evaluate(async () => {
    const r = await window.oskeCheck({files: [...document.getElementById('t-bare').files], country: 'england'});
    return {json: r.json, exampleLists: r.exampleLists};
  });
  check(bare_result.exampleLists, 'without reference files the example lists are used');
  const bare_report = JSON.parse(bare_result.json);
  check(bare_report.returns.every((r) => r.verdict !== 'ready' && r.reasons.some((x) => x.code === 'example-lists')),
        'and no return is ready: the verdict says the example lists were used');
  check(folderless(bare_result.json) === folderless(fs.readFileSync(path.join(work, 'native-bare.json'), 'utf8')),
        'the JSON is that of oske-check --example-lists over the built-in lists');

  // The repaired copies of --fix, as the native checker makes them.
  const fixed = await page.evaluate(async () => {
    const r = await window.oskeCheck({files: [...document.getElementById('t-bare').files], country: 'england', fix: true});
    return r.fixes.map((f) => ({name: f.name, bytes: Array.from(f.bytes)}));
  });
  const expected_fixes = fs.readdirSync(native_fixes, {recursive: true})
    .filter((f) => fs.statSync(path.join(native_fixes, f)).isFile()).sort();
  check(fixed.length > 0 && fixed.map((f) => f.name).sort().join() === expected_fixes.join(),
        `the repaired copies are those of oske-check --fix (${expected_fixes.join(', ')})`);
  for (const f of fixed)
    check(expected_fixes.includes(f.name) && Buffer.from(f.bytes).equals(fs.readFileSync(path.join(native_fixes, f.name))),
          `${f.name} is the native repaired copy, byte for byte`);

  // 3. The buttons: the banner, a bar per file, the verdict and the report.
  await give('#pick-files', fs.readdirSync(bare).map((f) => path.join(bare, f)));
  check(await page.$eval('#example-banner', (b) => !b.hidden), 'the page shows the banner of the example lists');
  await page.select('#country', 'england');
  await page.click('#check');
  await page.waitForSelector('#result:not([hidden])', {timeout: 60000});
  check(await page.$$eval('#progress progress', (bars) => bars.length === 3 && bars.every((b) => b.value === b.max)),
        'a full bar for each file');
  check((await page.$eval('#verdict', (v) => v.textContent)).includes('not-ready'), 'the verdict is shown');
  check(await page.$eval('#downloads', (d) => d.querySelectorAll('a').length >= 9), 'every file can be downloaded');
  fs.mkdirSync(artefacts, {recursive: true});
  await page.screenshot({path: path.join(artefacts, 'web-page.png'), fullPage: true});

  // 4. Cancel ends the check going on.
  await page.click('#check');
  await page.click('#cancel');
  await page.waitForFunction(() => document.getElementById('failed').textContent.includes('cancelled'), {timeout: 10000});
  check(true, 'Cancel ends the check');

  // 5. Nothing but the page's own files, and the worker made from its own text.
  const own = new Set(['index.html', 'app.js', 'oske-worker-source.js'].map((f) => 'file://' + path.join(page_dir, f)));
  const strangers = requests.filter((r) => !own.has(r.url) && !(r.after_load && r.url.startsWith('blob:')));
  check(strangers.length === 0, `no request but the page's own files (${strangers.map((r) => r.url).join(', ')})`);
  check(requests.filter((r) => r.after_load && !r.url.startsWith('blob:')).length === 0,
        'no request at all once the page is loaded');

  // 6. The same folder served as it is by a static web server.
  const server = http.createServer((req, res) => {
    const name = path.basename(new URL(req.url, 'http://localhost').pathname) || 'index.html';
    const file = path.join(page_dir, name);
    if (!fs.existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    const type = name.endsWith('.html') ? 'text/html' : 'text/javascript';
    res.writeHead(200, {'Content-Type': type}).end(fs.readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  try {
    const served = await browser.newPage();
    const asked = [];
    served.on('request', (r) => asked.push(r.url()));
    const base = `http://127.0.0.1:${server.address().port}/`;
    await served.goto(base + 'index.html', {waitUntil: 'load'});
    await served.evaluate(() => {
      const input = document.createElement('input');
      input.type = 'file';
      input.multiple = true;
      input.id = 't-served';
      document.body.append(input);
    });
    await (await served.$('#t-served')).uploadFile(...fs.readdirSync(bare).map((f) => path.join(bare, f)));
    const r = await served.evaluate(async () => {
      const res = await window.oskeCheck({files: [...document.getElementById('t-served').files], country: 'england'});
      return res.json;
    });
    check(folderless(r) === folderless(fs.readFileSync(path.join(work, 'native-bare.json'), 'utf8')),
          'served by a web server, the page gives the same JSON');
    check(asked.every((u) => u.startsWith(base) || u.startsWith('blob:')), 'and asks the server for its own files alone');
  } finally {
    server.close();
  }
} finally {
  await browser.close();
}
console.log(failures === 0 ? 'all passed' : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
