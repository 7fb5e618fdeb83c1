// The page's side of the checker: the officer's files are handed, as File
// objects, to a Web Worker that runs oske-check's own C++ over them (worker.js,
// entry.cpp); the page shows a bar per file while it runs and the checker's
// report once it is done, and offers what it wrote for download. Nothing is
// sent anywhere. window.oskeCheck does the same for scripts.
'use strict';

(function () {
  // The files the programs read beside the data: a folder that holds them
  // brings its own reference files.
  const referenceName = /^(4701[345]va\.csv|4701[345]rl\.csv|4701[345]\.bin|jacscode\.csv|postcode\.csv)$/i;

  const $ = (id) => document.getElementById(id);

  function nameOf(entry) { return entry.file ? entry.file.name : entry.name; }

  // A file as given: a File, whose folder (a folder picked) is in its
  // webkitRelativePath, or {file, path} (a folder dropped).
  function placed(entry) {
    if (entry instanceof File) return {file: entry, path: entry.webkitRelativePath || entry.name};
    return {file: entry.file, path: entry.path || entry.file.name};
  }

  // The returns: files in a folder belong to the return of that folder (its
  // first part); loose files make one return.
  function returnsOf(files) {
    const returns = new Map();
    for (const given of files) {
      const {file, path} = placed(given);
      const parts = path.split('/').filter((p) => p !== '' && p !== '.' && p !== '..');
      const name = parts.length > 1 ? parts[0] : 'return';
      const inside = parts.length > 1 ? parts.slice(1).join('/') : parts.join('/');
      if (!returns.has(name)) returns.set(name, []);
      returns.get(name).push({path: inside, file});
    }
    return [...returns].map(([name, list]) => ({name, files: list}));
  }

  function workerOf() {
    const url = URL.createObjectURL(new Blob([self.oskeWorkerSource], {type: 'text/javascript'}));
    const worker = new Worker(url);
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    return worker;
  }

  let running = null;  // {worker, reject} of the check going on

  // One check: resolves to {json, html, csv, runs, fixes, status, console,
  // exampleLists, memory (the most the checker's worker took, in bytes)}.
  function check({files = [], refs = [], country = '', fix = false} = {}, onProgress = null) {
    if (running) return Promise.reject(new Error('a check is going on'));
    const returns = returnsOf(files);
    if (returns.length === 0) return Promise.reject(new Error('no files given'));
    const exampleLists = refs.length === 0 && !files.some((f) => referenceName.test(nameOf(placed(f))));
    return new Promise((resolve, reject) => {
      const worker = workerOf();
      running = {worker, reject};
      const end = () => { worker.terminate(); running = null; };
      worker.onmessage = (event) => {
        const m = event.data;
        if (m.type === 'progress') {
          if (onProgress) onProgress(m);
          return;
        }
        end();
        if (m.type === 'failed') {
          reject(new Error(m.message + (m.console ? '\n' + m.console : '')));
          return;
        }
        resolve({
          json: m.json, html: m.html, csv: m.csv, status: m.status, console: m.console, exampleLists, memory: m.memory,
          runs: m.runs.map((r) => ({ret: r.ret, file: r.file, program: r.program, err: r.err, inf: r.inf})),
          fixes: m.fixes,
        });
      };
      worker.onerror = (event) => { end(); reject(new Error(event.message || 'the checker stopped')); };
      worker.postMessage({returns, refs: [...refs], exampleRefs: exampleLists, country, fix: !!fix});
    });
  }

  // Ends the check going on; its promise is rejected with "cancelled".
  function cancel() {
    if (!running) return;
    const {worker, reject} = running;
    worker.terminate();
    running = null;
    reject(new Error('cancelled'));
  }

  window.oskeCheck = (options) => check(options, showProgress);

  // --- A zip of the files, stored as they are (the browser makes no other).
  const crcTable = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();
  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }
  function zipOf(entries) {
    const enc = new TextEncoder();
    const parts = [], central = [];
    let offset = 0;
    for (const {name, bytes} of entries) {
      const nameBytes = enc.encode(name);
      const crc = crc32(bytes);
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      local.setUint16(4, 20, true);
      local.setUint16(6, 0x0800, true);  // names in UTF-8
      local.setUint32(14, crc, true);
      local.setUint32(18, bytes.length, true);
      local.setUint32(22, bytes.length, true);
      local.setUint16(26, nameBytes.length, true);
      parts.push(new Uint8Array(local.buffer), nameBytes, bytes);
      const dir = new DataView(new ArrayBuffer(46));
      dir.setUint32(0, 0x02014b50, true);
      dir.setUint16(4, 20, true);
      dir.setUint16(6, 20, true);
      dir.setUint16(8, 0x0800, true);
      dir.setUint32(16, crc, true);
      dir.setUint32(20, bytes.length, true);
      dir.setUint32(24, bytes.length, true);
      dir.setUint16(28, nameBytes.length, true);
      dir.setUint32(42, offset, true);
      central.push(new Uint8Array(dir.buffer), nameBytes);
      offset += 30 + nameBytes.length + bytes.length;
    }
    const size = central.reduce((n, p) => n + p.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, entries.length, true);
    end.setUint16(10, entries.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)], {type: 'application/zip'});
  }

  // --- The page.
  let chosen = [], chosenRefs = [];
  const bars = new Map();

  function showChosen() {
    const names = chosen.map((f) => placed(f).path);
    $('chosen').textContent = chosen.length === 0 ? 'No files chosen yet.'
      : `${chosen.length} file${chosen.length === 1 ? '' : 's'}: ${names.slice(0, 8).join(', ')}` +
        (names.length > 8 ? ` and ${names.length - 8} more` : '') +
        (chosenRefs.length ? `; ${chosenRefs.length} reference files` : '');
    $('check').disabled = chosen.length === 0 || running !== null;
    const ownRefs = chosenRefs.length > 0 || chosen.some((f) => referenceName.test(nameOf(placed(f))));
    $('example-banner').hidden = chosen.length === 0 || ownRefs;
  }

  function showProgress(m) {
    const key = m.ret + '/' + m.file;
    let bar = bars.get(key);
    if (!bar) {
      const row = document.createElement('div');
      row.className = 'bar';
      const name = document.createElement('span');
      name.textContent = m.file;
      const meter = document.createElement('progress');
      const counts = document.createElement('span');
      row.append(name, meter, counts);
      $('progress').append(row);
      bar = {meter, counts};
      bars.set(key, bar);
    }
    bar.meter.max = Math.max(m.size, 1);
    bar.meter.value = m.stage === 2 ? bar.meter.max : m.bytes;
    bar.counts.textContent = `${m.records.toLocaleString()} records, ${m.errors.toLocaleString()} errors, ` +
      `${m.warnings.toLocaleString()} warnings${m.stage === 2 ? ' (done)' : ''}`;
  }

  function link(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.textContent = name;
    return a;
  }

  function showResult(result) {
    const report = JSON.parse(result.json);
    const verdicts = report.returns.map((r) => `${r.directory.replace(/^\/in\//, '')}: ${r.verdict}`);
    const verdict = $('verdict');
    verdict.textContent = verdicts.join('; ') +
      (result.exampleLists ? ' (checked with the example lists, not the year\'s)' : '');
    verdict.className = 'verdict ' + (report.returns.length === 1 ? report.returns[0].verdict : '');
    const files = [
      {name: 'check.html', bytes: new TextEncoder().encode(result.html), type: 'text/html'},
      {name: 'check.json', bytes: new TextEncoder().encode(result.json), type: 'application/json'},
    ];
    if (result.csv) files.push({name: 'check.csv', bytes: result.csv, type: 'text/csv'});
    for (const r of result.runs) {
      if (r.err) files.push({name: `runs/${r.ret}/${r.file}/${r.program}.err`, bytes: r.err});
      if (r.inf) files.push({name: `runs/${r.ret}/${r.file}/${r.program}.INF`, bytes: r.inf});
    }
    for (const f of result.fixes) files.push({name: `fixed/${f.name}`, bytes: f.bytes});
    const downloads = $('downloads');
    downloads.replaceChildren(link('everything.zip', zipOf(files)));
    for (const f of files) downloads.append(link(f.name, new Blob([f.bytes], {type: f.type || 'application/octet-stream'})));
    $('report').srcdoc = result.html;
    $('result').hidden = false;
  }

  async function runFromPage() {
    $('failed').textContent = '';
    $('result').hidden = true;
    $('progress').replaceChildren();
    bars.clear();
    $('check').disabled = true;
    $('cancel').disabled = false;
    try {
      showResult(await check({files: chosen, refs: chosenRefs, country: $('country').value, fix: $('fix').checked},
                             showProgress));
    } catch (e) {
      $('failed').textContent = e.message === 'cancelled' ? 'The check was cancelled.' : 'The check failed: ' + e.message;
    } finally {
      $('cancel').disabled = true;
      showChosen();
    }
  }

  // A dropped folder's files, each with its path from the folder dropped.
  async function entriesOf(entry, prefix, out) {
    if (entry.isFile) {
      const file = await new Promise((ok, fail) => entry.file(ok, fail));
      out.push({file, path: prefix + file.name});
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((ok, fail) => reader.readEntries(ok, fail));
      if (batch.length === 0) break;
      for (const e of batch) await entriesOf(e, prefix + entry.name + '/', out);
    }
  }

  function wire() {
    const drop = $('drop');
    drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', async (e) => {
      e.preventDefault();
      drop.classList.remove('over');
      const found = [];
      const entries = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
      if (entries.length > 0) {
        for (const entry of entries) await entriesOf(entry, '', found);
      } else {
        for (const f of e.dataTransfer.files) found.push(f);
      }
      chosen = found;
      showChosen();
    });
    $('pick-files').addEventListener('change', (e) => { chosen = [...e.target.files]; showChosen(); });
    $('pick-folder').addEventListener('change', (e) => { chosen = [...e.target.files]; showChosen(); });
    $('pick-refs').addEventListener('change', (e) => { chosenRefs = [...e.target.files]; showChosen(); });
    $('check').addEventListener('click', runFromPage);
    $('cancel').addEventListener('click', cancel);
    showChosen();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wire);
  else wire();
})();
