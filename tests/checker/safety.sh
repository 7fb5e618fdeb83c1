#!/usr/bin/env bash
# End-to-end cases of what the return checker must never do to an officer's
# files: safety.sh <build dir> <source dir> <case>.
# Every case lists the returns, the reference files and the folders that hold
# the outputs before the checker runs (guard), and at the end holds them to
# that listing: each file byte for byte, with its rights, size, time and inode,
# every link and folder, and nothing new but what the case names as the
# checker's (made) and the run folders themselves. Outputs are read back whole.
# A case that cannot run here exits 77 after saying why.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v python3 > /dev/null || { echo "FAIL: these cases read listings and JSON with python3"; exit 1; }

skip_case() { echo "skipped: $case_name ($*)"; exit 77; }
not_on_windows() { [ -z "$windows" ] || skip_case "$1: not on Windows"; }
am_root() { [ "$(id -u)" -eq 0 ]; }

# --- What the checker may not change ---------------------------------------

# Snapshots of paths and what lies below them, links not followed, and their
# comparison. An entry's line holds its kind, rights and, for a file, size,
# time of last change, inode and content, so that a file written again with
# the same bytes, or replaced, shows too. Run folders are passed over (the
# case looks into those it means to), and so is whatever the case names as
# the checker's own.
guard_py='
import hashlib, json, os, re, stat, sys
run_folder = re.compile(r"oske-check-[0-9]{8}-[0-9]{6}-[0-9]+")
def entry(path):
    st = os.lstat(path)
    mode = "%o" % stat.S_IMODE(st.st_mode)
    if stat.S_ISLNK(st.st_mode):
        return "link to " + ascii(os.readlink(path))
    if stat.S_ISDIR(st.st_mode):
        return "folder " + mode
    if not stat.S_ISREG(st.st_mode):
        return "special %s %o" % (mode, stat.S_IFMT(st.st_mode))
    content = "not read (big)"
    if st.st_size <= 64 << 20:
        try:
            with open(path, "rb") as f:
                content = hashlib.sha256(f.read()).hexdigest()
        except OSError:
            content = "unreadable"
    return "file %s, %d bytes, time %d, inode %d, %s" % (mode, st.st_size, st.st_mtime_ns, st.st_ino, content)
def snapshot(tops):
    entries = {}
    for top in tops:
        if not os.path.lexists(top):
            entries[top] = "nothing"
            continue
        entries[top] = entry(top)
        if os.path.islink(top) or not os.path.isdir(top):
            continue
        for folder, folders, files in os.walk(top):
            folders[:] = [d for d in folders if not run_folder.fullmatch(d)]
            for name in files + folders:
                path = os.path.join(folder, name)
                entries[path] = entry(path)
    return entries
if sys.argv[1] == "snap":
    with open(sys.argv[2], "w") as out:
        json.dump({"tops": sys.argv[3:], "entries": snapshot(sys.argv[3:])}, out)
    sys.exit(0)
# compare SNAPSHOT MADE...: the differences, one a line; status 1 when any.
with open(sys.argv[2]) as f:
    before = json.load(f)
made = sys.argv[3:]
def kept(path):
    return not any(path == m or path.startswith(m.rstrip("/") + "/") for m in made)
after = snapshot(before["tops"])
old = {p: e for p, e in before["entries"].items() if kept(p)}
new = {p: e for p, e in after.items() if kept(p)}
differences = 0
for path in sorted(set(old) | set(new)):
    if old.get(path) != new.get(path):
        differences += 1
        if differences <= 10:
            print("  %s: was %s, now %s" % (ascii(path), old.get(path, "not there"), new.get(path, "gone")))
if differences > 10:
    print("  and %d more" % (differences - 10))
sys.exit(1 if differences else 0)
'
guards=0
made_paths=()
absolute() { if [[ $1 = /* ]]; then printf '%s' "$1"; else printf '%s/%s' "$(pwd)" "$1"; fi; }
# guard PATH...: the paths as they are now, held to at the end of the case.
guard() {
  local p tops=()
  for p in "$@"; do tops+=("$(absolute "$p")"); done
  guards=$((guards + 1))
  python3 -c "$guard_py" snap "$root/.guard-$guards" "${tops[@]}"
}
# made PATH...: files and folders the checker makes, written or replaces in guarded places.
made() {
  local p
  for p in "$@"; do made_paths+=("$(absolute "$p")"); done
}
check_guards() {
  local n report
  for ((n = 1; n <= guards; n++)); do
    report=$(python3 -c "$guard_py" compare "$root/.guard-$n" ${made_paths[@]+"${made_paths[@]}"}) ||
      fail "files changed that the checker did not make:
$report"
  done
}

# --- Reading what the checker wrote ------------------------------------------

# json_eval FILE EXPRESSION [ARG...]: the expression's value over the document
# d (the arguments in a), a text as it is, anything else as JSON.
json_eval() {
  python3 -c '
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
a = sys.argv[3:]
r = eval(sys.argv[2])
print(r if isinstance(r, str) else json.dumps(r, ensure_ascii=False))' "$@"
}
json_true() { [ "$(json_eval "$@" 2> /dev/null)" = true ]; }
# An output is whole: the JSON parses and says who made it, the page ends.
json_whole() { # file, what
  json_true "$1" 'list(d)[0] == "generator" and d["generator"] == "oske-check" and isinstance(d["returns"], list)' ||
    fail "$2: $1 is not a whole JSON report"
}
page_whole() { # file, what
  { head -c 15 "$1" | grep -q '^<!DOCTYPE html>$' &&
    grep -qF '<meta name="generator" content="oske-check">' "$1" &&
    [ "$(tail -c 8 "$1")" = "</html>" ]; } 2> /dev/null || fail "$2: $1 is not a whole page"
}
# Each file's findings in a JSON report, one line a file: name, records,
# errors, warnings, status.
figures() {
  json_eval "$1" '"\n".join("%s %s %s %s %s" % (f["file"], f["records"], f["errors"], f["warnings"], f["status"])
                         for r in d["returns"] for f in r["files"])'
}
# The figures of the three examples checked as one return, in a folder of their own.
lone_figures() {
  [ -f "$root/lone/figures" ] && { cat "$root/lone/figures"; return; }
  example_return "$root/lone/ret"
  oske_check "$root/lone/ret" --json "$root/lone/r.json" --out "$root/lone/runs" > /dev/null 2>&1
  figures "$root/lone/r.json" | sort > "$root/lone/figures"
  cat "$root/lone/figures"
}
# same_figures JSON WHAT: every file of the report has the figures of its example.
same_figures() {
  local got
  got=$(figures "$1" | sort -u)
  [ -n "$got" ] && [ "$got" = "$(lone_figures)" ] || fail "$2: findings differ from the examples' own:
$got"
}
# The console's last line names the run folder.
names_run_folder() { # console, folder, what
  [ "$(tail -n 1 "$1")" = "Each run's files are kept in $(shown_path "$2")" ] ||
    fail "$3: the console's last line is not about $2: $(tail -n 1 "$1")"
}
# The run folder holds what a file's run left, and the program read the file by its bare name.
run_files_kept() { # run folder, return name, file name, program, what
  local dir="$1/$2/$3" f
  for f in stdout.txt stderr.txt "$4.err" "$4.INF"; do
    [ -f "$dir/$f" ] || fail "$5: no $f in $dir"
  done
  [ -f "$dir/$4.INF" ] && [ "$(inf_value "$dir/$4.INF" Arg001)" != "$3" ] &&
    fail "$5: the program was not given the bare name $3 but $(inf_value "$dir/$4.INF" Arg001)"
}

# --- Processes ----------------------------------------------------------------

# wait_for SECONDS WHAT COMMAND...: polls until the command succeeds.
wait_for() {
  local limit=$1 what=$2 i
  shift 2
  for ((i = 0; i < limit * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  fail "waited $limit s in vain for $what"
  return 1
}
# The processes running the program file $1.
processes_of() {
  local p
  for p in /proc/[0-9]*; do [ "$(readlink "$p/exe" 2> /dev/null)" = "$1" ] && echo "${p#/proc/}"; done
}
# A folder with copies of the checker and the programs, so that one program
# can be replaced by a stand-in and the processes are this case's own.
own_bin() {
  mkdir -p "$1"
  local p
  for p in oske-check 47013 47014 47015; do cp "$build/$p$exe" "$1/"; done
}
# A stand-in for a program that says it started (a file in the folder it runs
# in) and then waits, as a slow run does: its process runs the file slow.
slow_program() { # bin folder, program
  cp "$(command -v sleep)" "$1/slow"
  printf '#!/bin/sh\n: > started\nexec "%s/slow" 600\n' "$1" > "$1/$2"
  chmod +x "$1/$2"
  at_exit "end_processes '$1/slow'"
}
end_processes() { local p; for p in $(processes_of "$1"); do kill -9 "$p"; done; }
# Starts a command in the background with SIGINT and SIGTERM at their
# defaults (a shell's background job would ignore SIGINT); its pid in $started.
start_with_signals() {
  python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
signal.signal(signal.SIGTERM, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$@" &
  started=$!
  at_exit "kill -9 $started"
}
exists_glob() { compgen -G "$1" > /dev/null; }
# started_in PARENT: some run folder of the parent holds a program that has started.
started_in() { exists_glob "$1/oske-check-*/*/*/started"; }
# started_since PARENT FILE: the marks of the programs that started after FILE was made.
started_since() { find "$1" -path '*/oske-check-*/*/*/started' -newer "$2"; }
# held_checker NAME MARK GO: sets `held` to a command that runs the checker
# built with the fault injector (tests/fault), whose first opening of a file
# whose name holds NAME makes the file MARK and waits until GO is there: a
# check held in the middle of a run (NAME a file the run writes), for a case
# to interrupt or kill.
held_checker() {
  local checker=$build/fault-checker/oske-check
  [ -x "$checker" ] || skip_case "no checker built with the fault injector here"
  held=("$(command -v env)" RV_FAULT_FAMILY=open RV_FAULT_NTH=1 RV_FAULT_ACTION=pause "RV_FAULT_MATCH=$1"
        "RV_FAULT_PAUSED=$2" "RV_FAULT_RESUME=$3" "$checker")
}

# Runs a command without the superuser's rights: as it is when the case does
# not run as the superuser, else as nobody (can_drop_rights says whether it can).
drop_rights=(setpriv --reuid=65534 --regid=65534 --clear-groups)
unprivileged() {
  if am_root; then "${drop_rights[@]}" "$@"; else "$@"; fi
}
can_drop_rights() {
  am_root || return 0
  command -v setpriv > /dev/null && chmod 755 "$root" &&
    "${drop_rights[@]}" test -x "$build/oske-check" -a -r "$build/examples/contract/47014.bin"
}

# --- Run folders ----------------------------------------------------------------

# Each run makes one new folder of its own in the parent folder: --out (made
# when missing), else beside the page, else beside the JSON, else the system's
# temporary folder (removed at the end). Earlier run folders stay as they were.
case_run_folders() {
  example_return "$root/year/2009"
  guard "$root/year"
  local console=$root/console.txt first second
  oske_check "$root/year/2009" --out "$root/out/runs" --json "$root/r.json" > "$console" 2>&1
  expect_status 1 $? "--out"
  json_whole "$root/r.json" "--out"
  same_figures "$root/r.json" "--out"
  first=$(run_folders "$root/out/runs")
  [ "$(grep -c . <<<"$first")" = 1 ] || fail "--out: not one run folder but: $(ls -A "$root/out/runs" 2>&1)"
  [ -f "$first/oske-check.run" ] || fail "the run folder $first has no marker"
  [ "$(ls -A "$first" | tr '\n' ' ')" = "2009 oske-check.run " ] || fail "the run folder holds: $(ls -A "$first")"
  local code
  for code in 47013 47014 47015; do run_files_kept "$first" 2009 ${code}data.csv $code "--out"; done
  names_run_folder "$console" "$first" "--out"
  guard "$first"
  oske_check "$root/year/2009" --out "$root/out/runs" > "$console" 2>&1
  expect_status 1 $? "a second run"
  second=$(run_folders "$root/out/runs" | grep -vxF "$first")
  [ "$(grep -c . <<<"$second")" = 1 ] || fail "a second run: not one new run folder but: $(ls -A "$root/out/runs")"
  names_run_folder "$console" "$second" "a second run"
  run_files_kept "$second" 2009 47014data.csv 47014 "a second run"

  local n=0 what parent args folder f
  while IFS='|' read -r what parent args; do
    n=$((n + 1))
    mkdir -p "$root/p$n/pages"
    eval "set -- $args"
    (cd "$root/p$n" && oske_check "$@" "$root/year/2009") > "$console" 2>&1
    expect_status 1 $? "$what"
    folder=$(run_folders "$root/p$n/$parent")
    [ "$(grep -c . <<<"$folder")" = 1 ] || { fail "$what: not one run folder in $parent: $(find "$root/p$n")"; continue; }
    names_run_folder "$console" "$folder" "$what"
    run_files_kept "$folder" 2009 47014data.csv 47014 "$what"
    [ "$(find "$root/p$n" -name 'oske-check-*' | wc -l)" = 1 ] || fail "$what: other run folders: $(find "$root/p$n")"
    [ ! -e "$root/p$n/r.json" ] || json_whole "$root/p$n/r.json" "$what"
    for f in "$root/p$n/page.html" "$root/p$n/pages/check.html"; do [ ! -e "$f" ] || page_whole "$f" "$what"; done
  done <<CASES
beside the page|page-runs|--html page.html
beside the page in its folder, not beside the JSON|pages/check-runs|--json r.json --html pages/check.html
beside the JSON|r-runs|--json r.json
--out over the page's folder|o/new|--out o/new --html page.html
CASES

  # Without an output file the run folder is a temporary one.
  mkdir "$root/tmp"
  TMPDIR=$root/tmp oske_check "$root/year/2009" --json - > "$root/t.json" 2> "$console"
  expect_status 1 $? "the JSON on the standard output"
  json_whole "$root/t.json" "the JSON on the standard output"
  same_figures "$root/t.json" "the JSON on the standard output"
  ! grep -q "kept in" "$console" || fail "a temporary run folder said to be kept: $(grep "kept in" "$console")"
  if [ -z "$windows" ]; then
    [ -z "$(ls -A "$root/tmp")" ] || fail "the temporary run folder was left: $(ls -A "$root/tmp")"
  else
    echo "the temporary folder left empty: skipped on Windows (the emulator's own temporary folder)"
  fi

  # The return folder's own name names its folder in the run folder, however
  # the return is spelled; two of one name are told apart.
  refs_into "$root/refs"
  example_data_into "$root/names/a/2009"
  example_data_into "$root/names/b/2009"
  mkdir "$root/names/b/2009/sub"
  guard "$root/names" "$root/refs"
  local dir expected e
  while IFS='|' read -r what dir expected args; do
    n=$((n + 1))
    (cd "$root/names/$dir" && oske_check --refs "$root/refs" --out "$root/n$n" $args) > "$console" 2>&1
    expect_status 1 $? "$what"
    folder=$(run_folders "$root/n$n")
    [ "$(ls -A "$folder" | grep -v '^oske-check.run$' | sort | tr '\n' ' ')" = "$expected " ] ||
      fail "$what: the run folder holds $(ls -A "$folder" | tr '\n' ' '), not $expected"
    for e in $expected; do run_files_kept "$folder" "$e" 47014data.csv 47014 "$what"; done
  done <<CASES
the return .|a/2009|2009|.
the return ..|b/2009/sub|2009|..
two returns of one name|.|2009 2009-2|a/2009 b/2009
two returns of one name, one of them .|a/2009|2009 2009-2|. ../../b/2009
a data file for its return|.|2009|a/2009/47014data.csv
CASES

  # A folder of the next name is taken already: the run takes the first free one.
  if [ -z "$windows" ]; then
    local taken=$root/taken now s stamp tops=()
    mkdir "$taken"
    now=$(date -u +%s)
    for ((s = now; s <= now + 5; s++)); do
      stamp=$(date -u -d "@$s" +%Y%m%d-%H%M%S)
      mkdir "$taken/oske-check-$stamp-1"
      echo "someone else's" > "$taken/oske-check-$stamp-1/notes.txt"
      echo "someone else's" > "$taken/oske-check-$stamp-2"
      tops+=("$taken/oske-check-$stamp-1")
    done
    guard "$taken" "${tops[@]}"
    TZ=UTC oske_check "$root/names/a/2009" --refs "$root/refs" --out "$taken" > "$console" 2>&1
    expect_status 1 $? "names taken"
    folder=$(run_folders "$taken" | grep -v -- '-1$')
    if [ "$(grep -c . <<<"$folder")" != 1 ]; then
      fail "names taken: not one new run folder: $(ls -A "$taken")"
    else
      stamp=${folder##*/oske-check-}
      if [ -d "$taken/oske-check-${stamp%-*}-1" ]; then
        [ "${stamp##*-}" = 3 ] || fail "names taken: the run took $folder, not the first free number 3"
      fi
      [ -f "$folder/oske-check.run" ] || fail "names taken: the new run folder has no marker"
    fi
  else
    echo "names taken: skipped on Windows (the emulator's clock zone)"
  fi
}

# However the outputs and the returns are spelled, no file of a return or of
# the references changes, and each file is found as it is on its own. Each
# spelling runs twice, so that the second run meets the first's files.
case_spellings() {
  lone_figures > /dev/null
  local n=0 what dir args s run
  while IFS='|' read -r what dir args; do
    [ -n "$what" ] || continue
    n=$((n + 1))
    s=$root/s$n
    refs_into "$s/refs"
    example_data_into "$s/ret"
    mkdir "$s/ret/sub"
    example_data_into "$s/year/2009"
    example_data_into "$s/ret-runs/2009"
    example_data_into "$s/parent"
    example_data_into "$s/parent/2009"
    if [ -z "$windows" ]; then
      ln -s ret "$s/link"
    elif [[ $what = *link* ]]; then
      echo "$what: skipped on Windows (no links)"
      continue
    fi
    guard "$s"
    made "$s/r.json" "$s/ret.html" "$s/runs"
    for run in first second; do
      (cd "$s/$dir" && eval "oske_check $args") > "$root/console-$n.txt" 2>&1
      expect_status 1 $? "$what ($run run)"
      json_whole "$s/r.json" "$what"
      same_figures "$s/r.json" "$what ($run run)"
      [ ! -e "$s/ret.html" ] || page_whole "$s/ret.html" "$what"
    done
  done <<'CASES'
the return's folder's folder as --out|year|--refs ../refs --out . 2009 --json ../r.json
the return as --out|ret|--refs ../refs --out . . --json ../r.json
the return as .. and --out|ret/sub|--refs ../../refs --out . .. --json ../../r.json
the return inside the runs beside the page|.|--refs refs --html ret.html --json r.json ret-runs/2009
a return given twice|.|--refs refs --out runs --json r.json ret ret
a return and a link to it|.|--refs refs --out runs --json r.json ret link
a return and a folder inside it|.|--refs refs --out parent --json r.json parent parent/2009
CASES
}

# A data file named as a file of its run folder (the program's own files, the
# console's, the references, the marker) is never written through its link
# there; whether it is checked or refused, it stays as it was.
case_run_file_names() {
  refs_into "$root/refs"
  local name n=0 status args
  for name in stdout.txt stderr.txt 47014.err 47014.INF 47014.inf Stdout.txt 47014va.csv jacscode.csv 47014.bin \
    47014rl.csv oske-check.run; do
    n=$((n + 1))
    mkdir "$root/r$n"
    cp "$src/examples/contract/47014data.csv" "$root/r$n/$name"
    guard "$root/r$n" "$root/refs"
    for args in "$root/r$n" "$root/r$n/$name"; do
      oske_check --refs "$root/refs" "$args" --json "$root/r$n.json" --out "$root/runs" > "$root/console.txt" 2>&1
      status=$?
      [ "$status" = 1 ] || [ "$status" = 2 ] || fail "a data file named $name: exit status $status"
      json_whole "$root/r$n.json" "a data file named $name"
    done
  done
}

# --- Outputs --------------------------------------------------------------------

# An output that would overwrite a file the run reads, or the other output, is
# refused before anything is done: nothing written, no run folder made. So is
# a folder for the runs that is a data file.
case_output_clash() {
  example_return "$root/ret"
  echo "minutes of the meeting" > "$root/ret/notes.txt"
  mkdir "$root/ret/sub" "$root/other"
  refs_into "$root/refs"
  # On POSIX systems a run that waited on the FIFO would hang: it is ended.
  local checker=oske_check
  if [ -z "$windows" ]; then
    ln -s ret/47014data.csv "$root/link.csv"
    ln -s ret "$root/ret-link"
    ln -s refs/postcode.csv "$root/refs-link.csv"
    mkfifo "$root/ret/fifo.json"
    checker="timeout 120 $build/oske-check"
  fi
  guard "$root/ret" "$root/refs" "$root/other" "$root/link.csv" "$root/ret-link" "$root/refs-link.csv"
  local what name args made_now
  while IFS='|' read -r what name args; do
    [ -n "$what" ] || continue
    if [ -n "$windows" ] && [[ $what = *link* ]]; then
      echo "$what: skipped on Windows (no links)"
      continue
    fi
    [[ $what = *letters* && -z $windows ]] && continue
    [[ $what = *FIFO* && -n $windows ]] && continue
    (cd "$root" && eval "$checker $args") > "$root/out.txt" 2> "$root/err.txt"
    expect_status 2 $? "$what"
    grep -q "^oske-check: .*$name" "$root/err.txt" || fail "$what: the refusal does not name $name: $(cat "$root/err.txt")"
    ! grep -q "written to" "$root/out.txt" "$root/err.txt" || fail "$what: an output was written"
    made_now=$(cd "$root" && find . -name 'oske-check-*' -o -name '*-runs' -o -name 'o.*' -o -name '.*oske-check*')
    # Each row starts afresh; the guard still tells at the end.
    [ -z "$made_now" ] || { fail "$what: made $made_now"; (cd "$root" && xargs -d '\n' rm -rf <<<"$made_now"); }
  done <<'CASES'
the data file as --json|47014data.csv|ret --json ret/47014data.csv
the data file as --html|47013data.csv|ret --html "$root/ret/47013data.csv"
the data file through a link|47014data.csv|ret --json link.csv
the data file through a link to its folder|47014data.csv|ret --html ret-link/47014data.csv
the data file spelled with ..|47015data.csv|ret --json ret/sub/../47015data.csv
the data file spelled from another folder|47014data.csv|ret --html other/../ret/47014data.csv
the data file in other letters|47014data.csv|ret --json RET/47014DATA.CSV
the data file given as the return|47014data.csv|ret/47014data.csv --json ret/47014data.csv
a reference file of the return|47014va.csv|ret --json ret/47014va.csv
a message file of the return|47013.bin|ret --html ret/47013.bin
a reference file of --refs|jacscode.csv|--refs refs ret --json refs/jacscode.csv
a reference file of --refs through a link|postcode.csv|--refs refs ret --html refs-link.csv
another file of the return|notes.txt|ret --json ret/notes.txt
a FIFO of the return|fifo.json|ret --json ret/fifo.json
a folder of the return|sub|ret --html ret/sub
the data file as --out|47014data.csv|ret --out ret/47014data.csv
the JSON and the page in one file|o.json|ret --json o.json --html o.json
the JSON and the page in one file spelled apart|o.html|ret --json other/../o.html --html o.html
CASES
}

# An output named as a FIFO or a device outside the returns (a pipe to a
# reader, a pipe no one reads, /dev/null) is never replaced by a file of the
# checker's: it is written into or refused, and stays what it was; a pipe
# no one reads holds no run up.
case_special_outputs() {
  not_on_windows "FIFOs and devices"
  example_return "$root/ret"
  mkdir "$root/outs"
  mkfifo "$root/outs/pipe.json" "$root/outs/unread.json"
  local what target status
  am_root && mknod "$root/outs/null" c 1 3 2> /dev/null
  guard "$root/ret" "$root/outs"
  for target in "$root/outs/pipe.json" "$root/outs/unread.json" "$root/outs/null"; do
    [ -e "$target" ] || { echo "a device: skipped (no device can be made here)"; continue; }
    what=${target##*/}
    # A reader on the FIFO, so that a writer into it is not kept waiting.
    local reader=''
    if [ "$what" = pipe.json ]; then
      timeout 120 cat "$target" > "$root/read.txt" &
      reader=$!
    fi
    timeout 120 "$build/oske-check" "$root/ret" --json "$target" --out "$root/runs" > "$root/console.txt" 2>&1
    status=$?
    [ "$status" = 124 ] && fail "$what: the run hung"
    if [ -n "$reader" ]; then
      # A report written into the FIFO ends the reader at its end; one refused
      # leaves the reader waiting for a writer, and it is ended.
      if grep -q "^JSON written to" "$root/console.txt"; then
        wait "$reader" 2> /dev/null
        json_whole "$root/read.txt" "$what"
      else
        kill "$reader" 2> /dev/null
        wait "$reader" 2> /dev/null
      fi
    fi
    [ "$status" = 1 ] || [ "$status" = 2 ] || fail "$what: exit status $status"
  done
}

# An output is written whole beside its target and put in its place: when
# that fails the old file stays as it was and the run says so.
case_write_failure() {
  example_return "$root/ret"
  mkdir "$root/outs"
  oske_check "$root/ret" --json "$root/outs/check.json" --html "$root/outs/check.html" --out "$root/runs" > /dev/null 2>&1
  expect_status 1 $? "the first run"
  json_whole "$root/outs/check.json" "the first run"
  page_whole "$root/outs/check.html" "the first run"
  guard "$root/ret" "$root/outs"

  # A folder that cannot be written: its rights, or a read-only mount for the superuser.
  local how='' undo=''
  if ! am_root && [ -z "$windows" ]; then
    undo="chmod 755 '$root/outs'"
    chmod 555 "$root/outs" && how="a folder without the right to write"
  elif am_root && mount --bind "$root/outs" "$root/outs" 2> /dev/null; then
    undo="umount -l '$root/outs'"
    mount -o remount,bind,ro "$root/outs" 2> /dev/null && how="a read-only folder"
  fi
  [ -n "$undo" ] && at_exit "$undo"
  if [ -n "$how" ]; then
    expect_write_failure "$how" check.json --json "$root/outs/check.json" --html "$root/page.html"
    grep -q "^Page written to " "$root/out.txt" || fail "$how: the page that could be written was not"
    page_whole "$root/page.html" "$how"
    expect_write_failure "$how" check.html --html "$root/outs/check.html"
    eval "$undo"
  else
    echo "a folder that cannot be written: skipped (neither rights nor a read-only mount hold the checker back here)"
  fi

  # A full disk: a small file system of its own, filled.
  if am_root && mkdir "$root/full" && mount -t tmpfs -o size=1m tmpfs "$root/full" 2> /dev/null; then
    at_exit "umount -l '$root/full'"
    cp "$root/outs/check.json" "$root/outs/check.html" "$root/full/"
    dd if=/dev/zero of="$root/full/filler" bs=4k 2> /dev/null
    guard "$root/full"
    expect_write_failure "a full disk" check.json --json "$root/full/check.json"
    expect_write_failure "a full disk" check.html --html "$root/full/check.html"
  else
    echo "a full disk: skipped (no small file system can be mounted here)"
  fi
}
# expect_write_failure WHAT NAME ARGS...: the output NAME cannot be written.
expect_write_failure() {
  local what=$1 name=$2
  shift 2
  oske_check "$root/ret" --out "$root/runs" "$@" > "$root/out.txt" 2> "$root/err.txt"
  expect_status 2 $? "$what"
  grep -q "^oske-check: cannot write .*$name: [a-z]" "$root/err.txt" ||
    fail "$what: no word that $name cannot be written: $(cat "$root/err.txt")"
  local said=JSON
  [[ $name = *.html ]] && said=Page
  ! grep -q "^$said written to" "$root/out.txt" || fail "$what: $name said to be written"
}

# A report of the checker kept in the return is no data file of it on the
# next run, and may be written again; files that only look like one may not.
case_own_report() {
  example_return "$root/ret"
  printf '{"generator":"a spreadsheet","returns":[]}\n' > "$root/ret/notes.json"
  printf '<!DOCTYPE html>\n<html><head><meta name="generator" content="a spreadsheet"></head></html>\n' > "$root/ret/page.html"
  guard "$root/ret"
  made "$root/ret/check.json" "$root/ret/check.html"
  local run console=$root/console.txt
  for run in first second; do
    oske_check "$root/ret" --json "$root/ret/check.json" --html "$root/ret/check.html" --out "$root/runs" > "$console" 2>&1
    expect_status 1 $? "the $run run"
    json_whole "$root/ret/check.json" "the $run run"
    page_whole "$root/ret/check.html" "the $run run"
    same_figures "$root/ret/check.json" "the $run run"
  done
  [ "$(json_eval "$root/ret/check.json" '"; ".join(sorted(l["name"] + " (" + l["reason"] + ")" for l in d["returns"][0]["left_out"]))')" = \
    "check.html (the checker's own report); check.json (the checker's own report)" ] ||
    fail "the reports are not left out: $(json_eval "$root/ret/check.json" 'd["returns"][0]["left_out"]')"
  for run in check.json check.html; do
    grep -qxF "  Left out: $run (the checker's own report)" "$console" || fail "$run not left out on the console"
  done
  json_true "$root/ret/check.json" 'sorted(d["returns"][0]["other_files"]) == ["notes.json", "page.html"]' ||
    fail "files like reports not among the return's other files"
  for run in --json:notes.json --html:page.html; do
    oske_check "$root/ret" "${run%:*}" "$root/ret/${run#*:}" --out "$root/runs" > /dev/null 2> "$root/err.txt"
    expect_status 2 $? "${run#*:} that only looks like a report"
    grep -q "^oske-check: .*${run#*:}" "$root/err.txt" || fail "${run#*:}: no refusal: $(cat "$root/err.txt")"
  done
}

# --- Runs at once ------------------------------------------------------------------

# Two runs at once with one --out, on returns of one name: each has its own
# folder and its own findings.
case_concurrent_runs() {
  refs_into "$root/refs"
  mkdir -p "$root/big/2009" "$root/small/2009"
  generate contract 300000 > "$root/big/2009/47014data.csv"
  cp "$src/examples/contract/47014data.csv" "$root/small/2009/"
  guard "$root/big" "$root/small" "$root/refs"
  local big_alone small_alone
  oske_check --refs "$root/refs" "$root/big/2009" --json "$root/big-alone.json" --out "$root/alone" > /dev/null 2>&1
  big_alone=$?
  oske_check --refs "$root/refs" "$root/small/2009" --json "$root/small-alone.json" --out "$root/alone" > /dev/null 2>&1
  small_alone=$?
  # The big run is held in the middle of its file's run until the small run
  # has ended, so that the two overlap on any machine (where a checker built
  # with the fault injector is at hand; elsewhere they overlap as it comes).
  local checker=(run_checker "$build/oske-check")
  if [ -z "$windows" ] && [ -x "$build/fault-checker/oske-check" ]; then
    held_checker 47014.err "$root/held" "$root/go"
    checker=("${held[@]}")
  fi
  "${checker[@]}" --refs "$root/refs" "$root/big/2009" --json "$root/big.json" --out "$root/runs" > "$root/big.txt" 2>&1 &
  local big=$! status
  if [ "${checker[0]}" != run_checker ]; then
    wait_for 120 "the big run to be held" test -e "$root/held"
  else
    wait_for 120 "the big run's folder" exists_glob "$root/runs/oske-check-*/2009"
  fi
  oske_check --refs "$root/refs" "$root/small/2009" --json "$root/small.json" --out "$root/runs" > "$root/small.txt" 2>&1
  expect_status "$small_alone" $? "the small run"
  : > "$root/go"
  wait "$big"
  expect_status "$big_alone" $? "the big run"
  json_whole "$root/big.json" "the big run"
  json_whole "$root/small.json" "the small run"
  [ "$(figures "$root/big.json")" = "$(figures "$root/big-alone.json")" ] ||
    fail "the big run found $(figures "$root/big.json"), alone $(figures "$root/big-alone.json")"
  [ "$(figures "$root/small.json")" = "$(figures "$root/small-alone.json")" ] ||
    fail "the small run found $(figures "$root/small.json"), alone $(figures "$root/small-alone.json")"
  local folders records
  folders=$(run_folders "$root/runs")
  [ "$(grep -c . <<<"$folders")" = 2 ] || fail "not two run folders: $(ls -A "$root/runs")"
  records=$(for f in $folders; do inf_value "$f/2009/47014data.csv/47014.INF" NumberOfRecords; done | sort -n | tr '\n' ' ')
  [ "$records" = "10 300000 " ] || fail "the two runs' INF files count $records"
}

# --- What the checker shows -------------------------------------------------------

# Control bytes in a record value and in file names reach the console escaped,
# so that nothing can clear the screen or forge a row of the table; the JSON
# and the page escape them in their own ways.
case_console_escapes() {
  local ret=$root/ret
  refs_into "$ret"
  # One STAFFID, with an escape sequence, DEL and a byte that stays a C1
  # control in Windows-1252, on two staff person records.
  generate person 4 | LC_ALL=C sed -E '1,2s/^(47013,[^,]*,)[^,]*/\1\x1b[2J\x7f\x9dX/' > "$ret/47013data.csv"
  cp "$src/examples/grade/47015data.csv" "$ret/"
  local contract=47014data.csv grade=47015data.csv
  if [ -z "$windows" ]; then
    contract=$'47014\n\e[2J  forged.csv  47014  csv  10  0  0  passed'
    grade=$'47015 \xc2\x9b2J \x7f \xff \t\r\x01.csv'
    mv "$ret/47015data.csv" "$ret/$grade"
  else
    echo "names with control bytes: skipped on Windows (names cannot hold them)"
  fi
  cp "$src/examples/contract/47014data.csv" "$ret/$contract"
  guard "$ret"
  local console=$root/console.txt
  oske_check "$ret" --json "$root/r.json" --html "$root/r.html" --out "$root/runs" > "$console" 2>&1
  expect_status 1 $? "control bytes"
  json_whole "$root/r.json" "control bytes"
  page_whole "$root/r.html" "control bytes"
  local file what
  for file in "$console" "$root/r.html"; do
    what=${file##*/}
    ! grep -q $'\e' "$file" || fail "$what: a raw ESC byte"
    ! grep -q $'\x7f' "$file" || fail "$what: a raw DEL byte"
    ! grep -q $'[\x01\r]' "$file" || fail "$what: a raw control byte"
    ! LC_ALL=C grep -qP '\xc2[\x80-\x9f]' "$file" || fail "$what: a raw C1 control"
  done
  ! grep -q $'\e' "$root/r.json" || fail "r.json: a raw ESC byte"
  ! grep -q $'\t' "$console" || fail "console.txt: a raw tab"
  if [ -z "$windows" ]; then
    # A return and an output whose names hold escape sequences, and a
    # refusal that names the file with a line feed.
    local odd=$root/$'ret \e[2J'
    cp -R "$ret" "$odd"
    guard "$odd"
    oske_check "$odd" --json "$root/"$'r \e]0;title\a.json' --out "$root/runs" > "$root/odd.txt" 2>&1
    expect_status 1 $? "a return's name with an escape sequence"
    oske_check "$ret" --json "$ret/$contract" > "$root/refused.txt" 2>&1
    expect_status 2 $? "an output named as the file with a line feed"
    for file in "$root/odd.txt" "$root/refused.txt"; do
      ! grep -q $'[\e\a]' "$file" || fail "${file##*/}: a raw control byte: $(cat -v "$file")"
    done
    grep -qF 'Return '"$root"'/ret \x1b[2J' "$root/odd.txt" || fail "the return's name is not shown escaped"
    grep -qF "JSON written to $root"'/r \x1b]0;title\x07.json' "$root/odd.txt" || fail "the output's name is not shown escaped"
    grep -q '^oske-check: .*47014\\n\\x1b\[2J  forged.csv' "$root/refused.txt" ||
      fail "the refusal does not name the file escaped: $(cat "$root/refused.txt")"
  fi
  # The program stops at the value's first control byte, and says so in its own words.
  grep -qF 'structure stop: Illegal character (\x1b) in Data File, Line 1 at position' "$console" ||
    fail "the value is not shown escaped: $(grep 'structure stop' "$console")"
  json_true "$root/r.json" 'any(f["structure_error"] and "Illegal character (\x1b)" in f["structure_error"]
                             for f in d["returns"][0]["files"])' || fail "the JSON lost the value"
  if [ -z "$windows" ]; then
    ! grep -q '^  forged\.csv' "$console" || fail "a name forged a row of the table"
    grep -qF '  47014\n\x1b[2J  forged.csv  47014  csv  10  0  0  passed ' "$console" ||
      fail "the name with a line feed is not shown escaped"
    grep -qF '  47015 \u009b2J \x7f \xff \t\r\x01.csv ' "$console" ||
      fail "the name with a C1 control, control bytes and a stray byte is not shown escaped"
    json_true "$root/r.json" '[(f["records"], f["errors"]) for f in d["returns"][0]["files"] if f["file"] == a[0]] == [(10, 17)]' \
      "$contract" || fail "the file with a line feed in its name was not checked as the example is"
    grep -qF 'forged.csv' "$root/r.html" || fail "the page lacks the name"
  fi
}

# Names are the system's text (UTF-8 here), never taken as Windows-1252;
# record values are Windows-1252 and shown as UTF-8.
case_utf8_names() {
  local ret="$root/utf8-é"
  example_return "$ret"
  mv "$ret/47014data.csv" "$ret/47014-café.csv"
  # A STAFFID with Windows-1252's pound sign on two staff person records.
  LC_ALL=C sed -i -E '1,2s/^(47013,[^,]*,)[^,]*/\1\xa3123456789012/' "$ret/47013data.csv"
  guard "$ret"
  local console=$root/console.txt
  oske_check "$ret" --json "$root/r.json" --html "$root/r.html" --out "$root/runs" > "$console" 2>&1
  expect_status 1 $? "UTF-8 names"
  json_whole "$root/r.json" "UTF-8 names"
  page_whole "$root/r.html" "UTF-8 names"
  local path
  path=$(json_eval "$root/r.json" '[f["path"] for f in d["returns"][0]["files"] if f["file"] == "47014-café.csv"]')
  [ "$path" = "[\"$(json_path "$ret/47014-café.csv")\"]" ] || fail "the JSON's path of 47014-café.csv: $path"
  path=$(json_eval "$root/r.json" '[f["path"] for f in d["returns"][0]["files"] if f["file"] == "47014-café.csv"][0]')
  [ -f "$(unix_path "$path")" ] || fail "the JSON's path names no file: $path"
  [ "$(json_eval "$root/r.json" 'd["returns"][0]["directory"]')" = "$(shown_path "$ret")" ] || fail "the JSON's directory"
  # The pound sign stops the staff person file; the program's own words name it.
  json_true "$root/r.json" 'any(f["structure_error"] and "Illegal character (£)" in f["structure_error"] for f in d["returns"][0]["files"])' ||
    fail "the pound sign of a record value is not U+00A3 in the JSON"
  grep -qE '^  47014-café\.csv +47014 +csv +10 +17 +2 +errors$' "$console" || fail "no console row for 47014-café.csv"
  grep -qxF "Return $ret" "$console" || fail "the return's name is not shown as given"
  grep -qF 'structure stop: Illegal character (£)' "$console" || fail "the pound sign is not shown on the console"
  grep -qF '47014-café.csv' "$root/r.html" || fail "the page lacks 47014-café.csv"
  grep -qF 'Illegal character (£)' "$root/r.html" || fail "the page lacks the pound sign"
  local file
  for file in "$console" "$root/r.html" "$root/r.json"; do
    ! grep -qF 'cafÃ©' "$file" || fail "${file##*/}: a name taken as Windows-1252"
    ! LC_ALL=C grep -qP '(?<!\xc2)\xa3' "$file" || fail "${file##*/}: a raw Windows-1252 byte"
  done
  local run
  run=$(run_dir "$root/runs" "utf8-é" "47014-café.csv")
  [ -f "$run/47014.INF" ] || fail "no run folder $run"
  if [ -z "$windows" ]; then
    [ "$(inf_value "$run/47014.INF" Arg001)" = "47014-café.csv" ] || fail "the program was given $(inf_value "$run/47014.INF" Arg001)"
  fi
}

# --- Entries that are no data file ------------------------------------------------

# Every entry of a return is accounted for: what cannot or should not be read
# is left out with its reason, and the other files are checked as ever.
case_left_out() {
  local ret=$root/ret expected runner=() checker=$build/oske-check
  example_return "$ret"
  mkdir "$ret/47014x.csv"
  cp "$src/examples/contract/47014data.csv" "$ret/47014x.csv/"
  expected="47014x.csv (a folder)"
  if [ -z "$windows" ]; then
    ln -s nowhere.csv "$ret/47014gone.csv"
    ln -s 47014loop.csv "$ret/47014loop.csv"
    mkfifo "$ret/47014fifo.csv"
    expected+=$'\n47014gone.csv (broken link)\n47014loop.csv (looping link)\n47014fifo.csv (not a regular file)'
    # A writer waits on the FIFO: were it opened for reading, the writer would go on and say so.
    (exec 3> "$ret/47014fifo.csv" && : > "$root/fifo-opened") &
    at_exit "kill $!"
    if can_drop_rights; then
      cp "$ret/47013data.csv" "$ret/47013locked.csv"
      chmod 000 "$ret/47013locked.csv"
      expected+=$'\n47013locked.csv (cannot be read: permission denied)'
      am_root && runner=("${drop_rights[@]}")
    else
      echo "a file that cannot be read: skipped (run as the superuser without a way to drop its rights)"
    fi
  else
    echo "links, a FIFO and a file that cannot be read: skipped on Windows"
  fi
  mkdir -m 777 "$root/out"
  guard "$ret"
  local console=$root/console.txt status
  if [ -z "$windows" ]; then
    timeout 300 ${runner[@]+"${runner[@]}"} "$checker" "$ret" --json "$root/out/r.json" --out "$root/out/runs" > "$console" 2>&1
  else
    oske_check "$ret" --json "$root/out/r.json" --out "$root/out/runs" > "$console" 2>&1
  fi
  status=$?
  [ "$status" != 124 ] || fail "the run hung"
  expect_status 1 $status "entries left out"
  json_whole "$root/out/r.json" "entries left out"
  same_figures "$root/out/r.json" "entries left out"
  local got
  got=$(json_eval "$root/out/r.json" '"\n".join(sorted(l["name"] + " (" + l["reason"] + ")" for l in d["returns"][0]["left_out"]))')
  [ "$got" = "$(sort <<<"$expected")" ] || fail "left out in the JSON:
$got"
  while read -r got; do
    grep -qxF "  Left out: $got" "$console" || fail "not on the console: Left out: $got"
  done <<<"$expected"
  [ -z "$windows" ] && [ -e "$root/fifo-opened" ] && fail "the FIFO was opened"
}

# --- Depth and length ----------------------------------------------------------------

# A return deep in folders, its path over 300 characters, is checked as a
# shallow one is, and its runs' files are kept as deep down.
case_deep_path() {
  local deep=$root i
  for i in 1 2 3 4 5 6 7; do deep+="/folder $i of the returns kept deep in the archive"; done
  example_return "$deep/ret"
  guard "$deep/ret"
  local console=$root/console.txt
  oske_check "$deep/ret" --json "$deep/r.json" --html "$deep/r.html" --out "$deep/runs" > "$console" 2>&1
  expect_status 1 $? "a deep return"
  json_whole "$deep/r.json" "a deep return"
  page_whole "$deep/r.html" "a deep return"
  same_figures "$deep/r.json" "a deep return"
  local folder code path
  folder=$(run_folders "$deep/runs")
  [ "${#folder}" -gt 300 ] || fail "the run folder's path is short: $folder"
  for code in 47013 47014 47015; do
    run_files_kept "$folder" ret ${code}data.csv $code "a deep return"
    path=$(json_eval "$deep/r.json" '[f["path"] for f in d["returns"][0]["files"] if f["file"] == a[0]][0]' ${code}data.csv)
    [ "$path" = "$(shown_path "$deep/ret/${code}data.csv")" ] || fail "the JSON's path of ${code}data.csv: $path"
  done
  names_run_folder "$console" "$folder" "a deep return"
}

# A run that stops with an internal error: its file is not checked, and the
# reason its program gives, a long one, is said whole on the console, in the
# JSON and on the page.
case_internal_error() {
  not_on_windows "a file name of 255 bytes in a deep folder"
  refs_into "$root/ret"
  local name reason
  name=$(long_name 47014data .csv)
  cp "$src/examples/contract/47014data.csv" "$root/ret/$name"
  guard "$root/ret"
  reason="Data file name too long (at most 254 characters): $name"
  oske_check "$root/ret" --json "$root/r.json" --html "$root/r.html" --out "$root/runs" > "$root/console.txt" 2>&1
  expect_status 2 $? "a name too long"
  json_whole "$root/r.json" "a name too long"
  page_whole "$root/r.html" "a name too long"
  grep -qF "$reason" "$root/console.txt" || fail "the reason is not on the console: $(cat "$root/console.txt")"
  json_true "$root/r.json" 'a[0] in d["returns"][0]["files"][0]["problem"]' "$reason" ||
    fail "the reason is not the JSON's problem: $(json_eval "$root/r.json" 'd["returns"][0]["files"][0]["problem"]')"
  grep -qF "$reason" "$root/r.html" || fail "the reason is not on the page"
}

# --- Memory ------------------------------------------------------------------------

sanitized() { grep -q '^RV_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2> /dev/null; }

# A file of any size costs the checker the same memory: a sparse 40 GB file
# under a 1 GiB limit ends in a message, never an abort, and the others are
# checked; a 200 MB file stays within 64 MiB and 16 bytes a record.
case_memory() {
  not_on_windows "limits on memory"
  sanitized && skip_case "a sanitized build reserves memory of its own"
  example_return "$root/ret"
  local console=$root/console.txt status
  if truncate -s 40G "$root/ret/47014huge.csv" 2> /dev/null && [ "$(stat -c %b "$root/ret/47014huge.csv")" -lt 1024 ]; then
    guard "$root/ret"
    (ulimit -v 1048576 && exec timeout 900 "$build/oske-check" "$root/ret" --json "$root/r.json" --out "$root/runs") > "$console" 2>&1
    status=$?
    [ "$status" = 1 ] || [ "$status" = 2 ] || fail "a 40 GB file under a 1 GiB limit: exit status $status: $(tail -5 "$console")"
    json_whole "$root/r.json" "a 40 GB file"
    [ "$(figures "$root/r.json" | grep -v '^47014huge.csv ' | sort)" = "$(lone_figures)" ] ||
      fail "the other files beside a 40 GB file: $(figures "$root/r.json")"
    json_true "$root/r.json" 'any(f["file"] == "47014huge.csv" and (f["problem"] or f["structure_error"] or f["hints"])
                                 for f in d["returns"][0]["files"])' || fail "no word on the 40 GB file"
    grep -q '47014huge\.csv' "$console" || fail "the console says nothing of the 40 GB file"
    # Notes from the part of a file that was read would be wrong.
    json_true "$root/r.json" '([n["code"] for n in d["returns"][0]["notes"]] == ["notes-not-made"] and
                               "47014huge.csv" in d["returns"][0]["notes"][0]["text"])' ||
      fail "notes beside a file not read in full: $(json_eval "$root/r.json" 'd["returns"][0]["notes"]')"
  else
    rm -f "$root/ret/47014huge.csv"
    echo "a sparse 40 GB file: skipped (the file system here cannot hold one)"
  fi

  if /usr/bin/time -v true > /dev/null 2>&1; then
    local records=1300000 avail rss limit
    avail=$(df -Pk "$root" | awk 'NR == 2 { print $4 }')
    [ "$avail" -gt 1048576 ] || skip_case "less than 1 GB free for a 200 MB file"
    refs_into "$root/big"
    generate contract $records > "$root/big/47014data.csv"
    guard "$root/big"
    /usr/bin/time -v -o "$root/time.txt" "$build/oske-check" "$root/big" --json "$root/big.json" --out "$root/bigruns" \
      > /dev/null 2>&1
    status=$?
    [ "$status" = 0 ] || [ "$status" = 1 ] || fail "a 200 MB file: exit status $status"
    json_whole "$root/big.json" "a 200 MB file"
    [ "$(json_eval "$root/big.json" 'd["returns"][0]["files"][0]["records"]')" = $records ] || fail "a 200 MB file: records"
    rss=$(awk -F: '/Maximum resident set size/ { print $2 + 0 }' "$root/time.txt")
    limit=$((64 * 1024 + 16 * records / 1024))
    echo "a 200 MB file of $records records: the checker's peak is $rss kB ($limit kB allowed)"
    [ "$rss" -lt "$limit" ] || fail "a 200 MB file of $records records: the checker's peak is $rss kB, over $limit kB"
  else
    echo "peak memory: skipped (no /usr/bin/time -v)"
  fi
}

# --- Notes ------------------------------------------------------------------------

# The notes across a return's files come only from files read to their end: a
# staff person file that cannot be read gives no contract without a person,
# but one note that says the notes were not made.
case_unread_person_file() {
  not_on_windows "rights on files"
  can_drop_rights || skip_case "run as the superuser without a way to drop its rights"
  local ret=$root/ret
  ready_return "$ret" 4
  mkdir -m 777 "$root/out"
  oske_check --country england "$ret" --json "$root/read.json" --out "$root/read-runs" > /dev/null 2>&1
  expect_status 0 $? "a consistent return"
  json_true "$root/read.json" 'd["returns"][0]["notes"] == []' || fail "notes on a consistent return"
  chmod 000 "$ret/0001_013.csv"
  guard "$ret"
  unprivileged "$build/oske-check" --country england "$ret" --json "$root/out/r.json" --out "$root/out/runs" > "$root/console.txt" 2>&1
  # The return then has no staff person file it could read: not ready, but checked.
  expect_status 1 $? "the staff person file cannot be read"
  json_whole "$root/out/r.json" "the staff person file cannot be read"
  local notes
  notes=$(json_eval "$root/out/r.json" '[n["code"] for n in d["returns"][0]["notes"]]')
  [ "$notes" = '["notes-not-made"]' ] || fail "notes from a return whose staff person file cannot be read: $notes"
  json_true "$root/out/r.json" '"0001_013.csv" in d["returns"][0]["notes"][0]["text"]' ||
    fail "the note does not name the file: $(json_eval "$root/out/r.json" 'd["returns"][0]["notes"]')"
  grep -q '^    notes-not-made: .*0001_013\.csv' "$root/console.txt" || fail "the note is not on the console"
}

# --- Interrupts -------------------------------------------------------------------

# SIGINT or SIGTERM while a file is checked: the runs are ended, this run's
# folder is removed, earlier outputs stay as they were, and the exit status is 130.
case_interrupts() {
  not_on_windows "signals"
  example_return "$root/ret"
  generate person 300000 > "$root/ret/47013big.csv"
  mkdir "$root/out"
  oske_check "$root/ret" --json "$root/out/r.json" --html "$root/out/r.html" --out "$root/runs" > /dev/null 2>&1
  expect_status 1 $? "the earlier run"
  json_whole "$root/out/r.json" "the earlier run"
  local earlier sig pid status
  earlier=$(run_folders "$root/runs")
  guard "$root/ret" "$root/out" "$root/runs" "$earlier"
  for sig in INT TERM; do
    rm -f "$root/held" "$root/go"
    held_checker 47014.err "$root/held" "$root/go"
    start_with_signals "${held[@]}" "$root/ret" --json "$root/out/r.json" --html "$root/out/r.html" \
      --out "$root/runs" > "$root/console-$sig.txt" 2>&1
    pid=$started
    if wait_for 120 "the check to be held" test -e "$root/held"; then
      kill -s "$sig" "$pid"
      : > "$root/go"
      wait "$pid"
      status=$?
      expect_status 130 "$status" "SIG$sig"
      [ "$(run_folders "$root/runs")" = "$earlier" ] || fail "SIG$sig: the run's folder stayed: $(ls -A "$root/runs")"
    fi
    : > "$root/go"
    kill -9 "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
}

# A run folder that a killed run left is removed by the next run with the same
# parent; a folder of a run still going on, and any other folder, stay.
case_leftover_folders() {
  not_on_windows "ending a run by a signal"
  example_return "$root/ret"
  local someone=$root/runs/oske-check-20000101-000000-1
  mkdir -p "$someone"
  echo "someone else's" > "$someone/notes.txt"
  oske_check "$root/ret" --out "$root/runs" > /dev/null 2>&1
  expect_status 1 $? "the earlier run"
  local finished killed live killed_folder live_folder
  finished=$(run_folders "$root/runs" | grep -vxF "$someone")
  guard "$root/ret" "$finished" "$someone"
  # A run killed while a file is checked: its folder stays, marked as running.
  held_checker 47014.err "$root/held-killed" "$root/go"
  start_with_signals "${held[@]}" "$root/ret" --out "$root/runs" > /dev/null 2>&1
  killed=$started
  wait_for 120 "the killed run to be held" test -e "$root/held-killed" || return
  kill -9 "$killed"
  wait "$killed" 2> /dev/null
  killed_folder=$(run_folders "$root/runs" | grep -vxF -e "$someone" -e "$finished")
  [ -n "$killed_folder" ] && [ -f "$killed_folder/oske-check.run" ] || fail "the killed run left no marked folder"
  # A run going on while the next one starts. It may take the killed run's
  # name once that run's folder is gone: what either holds is told apart by
  # the time it was made.
  sleep 1
  : > "$root/killed"
  held_checker 47014.err "$root/held-live" "$root/go"
  start_with_signals "${held[@]}" "$root/ret" --out "$root/runs" > /dev/null 2>&1
  live=$started
  wait_for 120 "the live run to be held" test -e "$root/held-live" || return
  live_folder=$(find "$root/runs" -mindepth 1 -maxdepth 1 -name 'oske-check-*' -newer "$root/killed")
  oske_check "$root/ret" --out "$root/runs" > /dev/null 2>&1
  expect_status 1 $? "the next run"
  [ -z "$(find "$killed_folder" ! -newer "$root/killed" 2> /dev/null)" ] || fail "the killed run's folder was not removed"
  [ -n "$live_folder" ] && [ -d "$live_folder" ] && [ -f "$live_folder/oske-check.run" ] ||
    fail "the folder of a run going on was removed"
  kill -s TERM "$live"
  : > "$root/go"
  wait "$live" 2> /dev/null
  [ "$(run_folders "$root/runs" | grep -c .)" = 3 ] || fail "run folders left: $(ls -A "$root/runs")"
}

"case_${case_name//-/_}"
check_guards
[ "$failures" -eq 0 ] && echo "passed: $case_name"
exit $((failures > 0))
