// bench/web.sh's runs: the native checker and the page, alternating.
//   node bench/web_bench.mjs BUILD DATA ROUNDS
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';

const [build, data, rounds, country = ''] = process.argv.slice(2);
const country_args = country ? ['--country', country] : [];
const require = createRequire(path.resolve('tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const ret = path.join(data, 'return');
const files = fs.readdirSync(ret).map((f) => path.join(ret, f));
const bytes = fs.statSync(path.join(ret, '47014data.csv')).size;

function native() {
  const out = path.join(data, 'native-runs');
  fs.rmSync(out, {recursive: true, force: true});
  const start = process.hrtime.bigint();
  try {
    execFileSync(path.join(build, 'oske-check'),
                 ['--jobs', '1', ...country_args, '--json', path.join(data, 'native.json'), '--html',
                  path.join(data, 'native.html'), '--csv', path.join(data, 'native.csv'), '--out', out, ret]);
  } catch (e) {
    if (e.status !== 1) throw e;
  }
  return Number(process.hrtime.bigint() - start) / 1e9;
}

const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                                        args: ['--no-sandbox', '--disable-gpu']});
const page = await browser.newPage();
await page.goto('file://' + path.resolve(build, 'web', 'index.html'));
await page.evaluate(() => {
  const input = document.createElement('input');
  input.type = 'file';
  input.multiple = true;
  input.id = 'bench';
  document.body.append(input);
});
await (await page.$('#bench')).uploadFile(...files);

async function inPage() {
  return page.evaluate(async (country) => {
    const start = performance.now();
    const r = await window.oskeCheck({files: [...document.getElementById('bench').files], country});
    return {seconds: (performance.now() - start) / 1000, memory: r.memory, json: r.json.length};
  }, country);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const nat = [], web = [];
let memory = 0;
for (let i = 0; i < Number(rounds); i++) {
  nat.push(native());
  const w = await inPage();
  web.push(w.seconds);
  memory = Math.max(memory, w.memory);
}
const metrics = await page.metrics();
await browser.close();
const mb = (n) => (n / 1048576).toFixed(0) + ' MiB';
console.log(`file: ${(bytes / 1e6).toFixed(0)} MB of contract records; country: ${country || 'none'}`);
console.log(`native oske-check --jobs 1: ${nat.map((s) => s.toFixed(2)).join(', ')} s; median ${median(nat).toFixed(2)} s`);
console.log(`page in Chromium:           ${web.map((s) => s.toFixed(2)).join(', ')} s; median ${median(web).toFixed(2)} s`);
console.log(`page / native: ${(median(web) / median(nat)).toFixed(2)}`);
console.log(`the page's worker took at most ${mb(memory)}; the page's own script heap ${mb(metrics.JSHeapUsedSize)}`);
