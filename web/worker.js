// The Web Worker's side of the page, put before the checker's WebAssembly:
// it takes one check from the page, mounts the officer's files (read in
// slices from the browser's File objects, never copied whole), runs
// oske-check's command line over them and hands back what it wrote. The page
// starts a new worker for every check and ends it to cancel one.
var Module = typeof Module !== 'undefined' ? Module : {};
var oskeStatus = null;  // the command line's exit status, set by entry.cpp
var oskeConsole = [];
var oskeAsked = null;
var oskeReady = false;

Module.noInitialRun = true;
Module.print = function (text) { oskeConsole.push(text); };
Module.printErr = function (text) { oskeConsole.push(text); };
// Each read of a File is a trip to the browser for its bytes: a file is read
// 16 MiB at a time and handed to the checker's reads from there.
var oskeSlice = 16 << 20;
function oskeReadAhead(workerfs) {
  workerfs.stream_ops.read = function (stream, buffer, offset, length, position) {
    var node = stream.node;
    if (position >= node.size) return 0;
    var want = Math.min(length, node.size - position);
    var held = node.oskeHeld;
    if (!held || position < held.start || position + want > held.start + held.bytes.length) {
      var end = Math.min(node.size, position + Math.max(length, oskeSlice));
      held = node.oskeHeld = {
        start: position,
        bytes: new Uint8Array(workerfs.reader.readAsArrayBuffer(node.contents.slice(position, end)))
      };
    }
    var from = position - held.start;
    buffer.set(held.bytes.subarray(from, from + want), offset);
    return want;
  };
}

// The checker's reports grow a few KiB at a time, and the memory file
// system's own growth copies a large file again every eighth of its size:
// here a file's room doubles.
function oskeDoublingGrowth(memfs) {
  memfs.expandFileStorage = function (node, wanted) {
    var room = node.contents ? node.contents.length : 0;
    if (room >= wanted) return;
    var old = node.contents;
    node.contents = new Uint8Array(Math.max(wanted, room * 2, 256));
    if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
  };
}

Module.onRuntimeInitialized = function () {
  oskeReadAhead(FS.filesystems.WORKERFS);
  oskeDoublingGrowth(MEMFS);
  oskeReady = true;
  if (oskeAsked) oskeRun(oskeAsked);
};

self.onmessage = function (event) {
  oskeAsked = event.data;
  if (oskeReady) oskeRun(oskeAsked);
};

// Every file below a folder of the worker's file system, by its path from there.
function oskeFilesBelow(folder) {
  var found = [];
  var walk = function (dir, prefix) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name;
      try {
        if (FS.isDir(FS.stat(path).mode)) walk(path, prefix + name + '/');
        else found.push({path: prefix + name, bytes: FS.readFile(path)});
      } catch (e) {
        throw new Error('cannot read ' + path + ': ' + (e.message || e));
      }
    });
  };
  if (FS.analyzePath(folder).exists) walk(folder, '');
  return found;
}

function oskeText(path) {
  return FS.analyzePath(path).exists ? FS.readFile(path, {encoding: 'utf8'}) : null;
}

// ask: {returns: [{name, files: [{path, file}]}], refs: [File], exampleRefs, country, fix}
function oskeRun(ask) {
  try {
    var workerfs = FS.filesystems.WORKERFS;
    FS.mkdir('/in');
    ask.returns.forEach(function (ret) {
      var at = '/in/' + ret.name;
      FS.mkdir(at);
      FS.mount(workerfs, {blobs: ret.files.map(function (f) { return {name: f.path, data: f.file}; })}, at);
    });
    var args = ['--jobs', '1'];
    if (ask.refs.length > 0) {
      FS.mkdir('/refs');
      FS.mount(workerfs, {blobs: ask.refs.map(function (f) { return {name: f.name, data: f}; })}, '/refs');
      args.push('--refs', '/refs');
    } else if (ask.exampleRefs) {
      args.push('--refs', '/example-refs', '--example-lists');
    }
    if (ask.country) args.push('--country', ask.country);
    FS.mkdir('/out');
    args.push('--json', '/out/check.json', '--html', '/out/check.html', '--csv', '/out/check.csv',
              '--out', '/out/runs');
    if (ask.fix) args.push('--fix', '/out/fix');
    ask.returns.forEach(function (ret) { args.push('/in/' + ret.name); });
    callMain(args);

    // Each run's own files: runs/oske-check-<date>-<n>/<return>/<file>/<program's files>.
    var runs = [];
    oskeFilesBelow('/out/runs').forEach(function (f) {
      var parts = f.path.split('/');
      if (parts.length !== 4) return;
      var name = parts[3];
      var code = name.replace(/\.(err|INF)$/, '');
      if (!/^4701[345]$/.test(code)) return;
      var key = parts[1] + '/' + parts[2];
      var run = runs.find(function (r) { return r.key === key; });
      if (!run) {
        run = {key: key, ret: parts[1], file: parts[2], program: code, err: null, inf: null};
        runs.push(run);
      }
      if (name.endsWith('.err')) run.err = f.bytes;
      else run.inf = f.bytes;
    });
    var csv = FS.analyzePath('/out/check.csv').exists ? FS.readFile('/out/check.csv') : null;
    var fixes = oskeFilesBelow('/out/fix').map(function (f) { return {name: f.path, bytes: f.bytes}; });
    var message = {
      type: 'done',
      status: oskeStatus,
      console: oskeConsole.join('\n'),
      // The worker's memory only grows: its size now is the most it took.
      memory: HEAP8.buffer.byteLength,
      json: oskeText('/out/check.json'),
      html: oskeText('/out/check.html'),
      csv: csv,
      runs: runs.map(function (r) {
        return {ret: r.ret, file: r.file, program: r.program, err: r.err, inf: r.inf};
      }),
      fixes: fixes
    };
    // The files are handed over, not copied.
    var buffers = [];
    var hand = function (bytes) { if (bytes) buffers.push(bytes.buffer); };
    hand(csv);
    runs.forEach(function (r) { hand(r.err); hand(r.inf); });
    fixes.forEach(function (f) { hand(f.bytes); });
    self.postMessage(message, buffers);
  } catch (e) {
    self.postMessage({type: 'failed', message: String(e && e.message || e), console: oskeConsole.join('\n')});
  }
}
