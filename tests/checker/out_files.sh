#!/usr/bin/env bash
# The files a run keeps under --out are those its program writes alone:
# out_files.sh <build dir> <source dir> <case>.
# For every end-to-end case of the programs (tests/e2e/<program>/<case>/) its
# data file and reference files are set up as run_case.sh sets them up; the
# checker runs the file as a return of its own, and the program runs natively
# in a fresh folder over the same file, with the switches the checker gives it.
# Every file the program writes (error report, INF file), its console and its
# exit status must be the run folder's, byte for byte.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
set -euo pipefail

# The programs are run here as the system starts them; under an emulator the
# checker's runs and the programs' would not be started alike.
if [ -n "$windows" ]; then
  echo "skipped: the programs of a cross build run under an emulator"
  exit 77
fi
windows_host=
case "$(uname -s)" in MINGW* | MSYS* | CYGWIN*) windows_host=yes ;; esac

e2e=$src/tests/e2e
compared=0
skipped=0
renamed=""  # the cases checked under a name with their program's code
declare -A skips=()  # why -> the cases skipped for it
skip() {
  skips[$1]+=" $2"
  skipped=$((skipped + 1))
}

# Timings differ from run to run, and nothing else does: the figures of the
# completion line, and the INF keys that hold them. (The INF's date is that of
# the rules, and its program name the bare one both runs are started by.)
mask_console() { sed -E 's/^[0-9]+ seconds elapsed\. [0-9]+ records\/second\.$/<n> seconds elapsed. <n> records\/second./' "$1"; }
mask_inf() { sed -E 's/^(SecondsElapsed|SecondsPerRecord)=.*/\1=<n>/' "$1"; }
masked() { # file: its text with the timings masked
  case "$1" in
    *.INF) mask_inf "$1" ;;
    *) cat "$1" ;;
  esac
}
# A file the program wrote and the run folder's file of the same name.
same_file_text() { # what, program's file, run folder's file, command that shows a file masked
  local what=$1 ours=$2 kept=$3 mask=$4
  if ! cmp -s <("$mask" "$ours") <("$mask" "$kept"); then
    fail "$what differs (program alone, checker's run folder):"
    diff <("$mask" "$ours") <("$mask" "$kept") | head -40 || true
  fi
}

# The names the checker takes for reference files: copied to the reference
# folder and beside the program, never into the return.
is_reference() {
  case "$1" in
    jacscode.csv | postcode.csv | 4701[345]va.csv | 4701[345].bin | 4701[345]rl.csv | 4701[345]msg.txt) return 0 ;;
  esac
  return 1
}
# The reference files without which the checker runs no file of the program
# (the grade structure program reads no postcodes).
required_references() {
  printf '%s\n' "${1}va.csv" jacscode.csv
  [ "$1" = 47015 ] || printf '%s\n' postcode.csv
}
country_of() {
  case "$1" in
    -g1) echo england ;;
    -g2) echo scotland ;;
    -g3) echo wales ;;
    -g4) echo northern-ireland ;;
  esac
}

# The case's work folder, as run_case.sh makes it, into $1.
set_up() { # work folder, case folder, program's kit
  local work=$1 case_dir=$2 kit=$3 reference name f
  mkdir -p "$work"
  reference=$kit
  [ -f "$case_dir/reference" ] && reference=$(tr -d '\n' < "$case_dir/reference")
  if [ "$reference" != none ]; then
    for f in "$src/examples/$reference"/*; do
      case "$(basename "$f")" in *msg.txt | *data* | expected*) ;; *) cp "$f" "$work/" ;; esac
    done
    cp "$build/examples/$reference"/*.bin "$work/" 2> /dev/null || true
  fi
  if [ -f "$case_dir/examples" ]; then
    while IFS= read -r name; do if [ -n "$name" ]; then cp "$src/examples/$kit/$name" "$work/"; fi; done < "$case_dir/examples"
  fi
  if [ -f "$case_dir/omit" ]; then
    while IFS= read -r name; do if [ -n "$name" ]; then rm -f "$work/$name"; fi; done < "$case_dir/omit"
  fi
  [ -d "$case_dir/work" ] && cp -R "$case_dir/work/." "$work/"
  # The case's parent/ is left out: the checker reads a return's reference
  # files from one folder, never from the folder above it.
  if [ -f "$case_dir/setup" ] && ! (cd "$work" && bash "$case_dir/setup" > "$work.setup" 2>&1); then
    echo "FAIL: the setup of $case_dir failed:"
    cat "$work.setup"
    exit 1
  fi
  return 0
}

# The checker over a return of one data file, which it gets under the name
# NAME: sets ret, out and json (named after the try), line to the file's JSON
# line when the checker runs it by the case's program (else empty), and
# broken when the checker itself failed.
check_return() { # data file, name, which try
  checked_name=$2
  ret=$here/ret-$3
  out=$here/out-$3
  json=$here/check-$3.json
  mkdir -p "$ret"
  cp -p "$1" "$ret/$2"
  local status=0
  timeout 60 "$build/oske-check" --out "$out" --refs "$refs" "${country_option[@]+"${country_option[@]}"}" \
    --json "$json" "$ret" > "$here/check-$3.console" 2>&1 || status=$?
  # 1: the return is not ready; 2: its file was not checked, which its JSON line says.
  if [ "$status" -gt 2 ]; then
    fail "$id: the checker ended with status $status"
    cat "$here/check-$3.console"
    broken=yes
  fi
  line=$(file_line "$json" "$2" || true)
  grep -qF "\"program\":\"$program\"," <<<"$line" || line=
  return 0
}

run_case() { # case folder
  local case_dir=$1 program kit id data= a args=() country= country_switch=
  program=$(basename "$(dirname "$case_dir")")
  id=$program/$(basename "$case_dir")
  case "$program" in
    47013) kit=person ;;
    47014) kit=contract ;;
    47015) kit=grade ;;
    *) return 0 ;;
  esac
  # A case run as another user meets that user's rights on its own folder;
  # the checker's return and run folders are the officer's, with none taken away.
  if [ -f "$case_dir/user" ]; then skip "run as another user, to meet rights the checker's folders do not have:" "$id"; return 0; fi
  if [ -f "$case_dir/posix" ] && [ -n "$windows_host" ]; then skip "POSIX only:" "$id"; return 0; fi
  if [ -f "$case_dir/args" ]; then
    while IFS= read -r a || [ -n "$a" ]; do args+=("$a"); done < "$case_dir/args"
  fi
  for a in "${args[@]+"${args[@]}"}"; do
    case "$a" in
      -g[1-4]) country_switch=$a country=$(country_of "$a") ;;
      -*) ;;
      *) [ -n "$data" ] || data=$a ;;
    esac
  done
  if [ -z "$data" ]; then skip "no data file named (the program's usage):" "$id"; return 0; fi
  # The checker gives a program its data file's bare name, in the file's run folder.
  if [[ $data == */* ]]; then skip "its data file is named with a folder:" "$id"; return 0; fi

  local here=$root/${id/\//-}
  local work=$here/work
  set_up "$work" "$case_dir" "$kit"
  if [ ! -e "$work/$data" ] && [ ! -L "$work/$data" ]; then skip "its data file is missing (no return to check):" "$id"; return 0; fi
  # What the checker reads must be a plain file: a folder, a link or a device
  # in its place is met in the return, not passed to a run.
  if [ ! -f "$work/$data" ] || [ -L "$work/$data" ]; then skip "its data file is no regular file:" "$id"; return 0; fi
  # The return holds the data file alone, its reference files a folder of
  # their own. The rest of the work folder (an error report or control file of
  # an earlier run, or a folder or link in its place) is the program's own
  # output beside the data file, which neither the return nor the program's
  # fresh folder holds.
  local refs=$here/refs name missing= ret out json line checked_name broken=
  mkdir -p "$refs"
  for f in "$work"/*; do
    name=$(basename "$f")
    [ "$name" != "$data" ] && is_reference "$name" || continue
    if [ ! -f "$f" ] || [ -L "$f" ]; then skip "a reference file is no regular file:" "$id"; return 0; fi
    cp -p "$f" "$refs/"
  done
  for name in $(required_references "$program"); do [ -f "$refs/$name" ] || missing=yes; done
  # The checker says which reference file is missing and runs nothing.
  if [ -n "$missing" ]; then skip "a reference file the checker needs is left out:" "$id"; return 0; fi

  local country_option=()
  [ -z "$country" ] || country_option=(--country "$country")
  check_return "$work/$data" "$data" given
  [ -z "$broken" ] || return 0
  # A file whose first record has no program's code is taken by its name
  # (47014data.csv, 1001_014.csv): such a file is checked once more under its
  # name with the program's code before it, the program alone given that name too.
  if [ -z "$line" ] && [[ $data != *"$program"* ]]; then
    check_return "$work/$data" "$program$data" renamed
    [ -z "$broken" ] || return 0
    [ -z "$line" ] || renamed+=" $id"
  fi
  if [ -z "$line" ]; then
    # Whatever starts with the program's record code is always taken for it.
    if [ "$(head -c 5 "$work/$data")" = "$program" ]; then
      fail "$id: $data starts with $program but is not run by $program"
      return 0
    fi
    skip "the checker takes its data file for another program's or none:" "$id"
    return 0
  fi
  data=$checked_name
  if ! grep -q '"problem":null' <<<"$line"; then fail "$id: $data not run: $line"; return 0; fi

  local format switches=("$data" -q -w0 -e0)
  format=$(grep -o '"format":"[a-z]*"' <<<"$line" | cut -d'"' -f4)
  [ "$format" = tab ] && switches+=(-tt)
  [ "$format" = fixed ] && switches+=(-tf)
  [ -z "$country_switch" ] || switches+=("$country_switch")
  [ -f "$refs/$program.bin" ] && switches+=(-x)

  # The program alone, by its bare name as the checker names it, in a folder
  # whose parent holds no reference file to fall back on.
  local alone=$here/alone/run native_status=0
  mkdir -p "$alone"
  cp -p "$ret/$data" "$refs"/* "$alone/"
  mkdir "$here/before"
  cp -p "$alone"/* "$here/before/"
  (cd "$alone" && PATH="$build:$PATH" timeout 60 "$program" "${switches[@]}" < /dev/null \
    > "$here/alone/stdout" 2> "$here/alone/stderr") || native_status=$?

  local kept
  kept=$(find "$out" -mindepth 3 -maxdepth 3 -path "$out/oske-check-*/$(basename "$ret")/$data" -type d)
  if [ -z "$kept" ] || [ "$(grep -c . <<<"$kept")" != 1 ]; then fail "$id: no one run folder for $data under $out"; return 0; fi
  # Every file the program wrote or changed is kept, and the run folder holds
  # nothing else but the console.
  local written=() f
  for f in "$alone"/*; do
    name=$(basename "$f")
    if [ ! -e "$here/before/$name" ] || ! cmp -s "$f" "$here/before/$name"; then written+=("$name"); fi
  done
  [ "${#written[@]}" -gt 0 ] || fail "$id: the program alone wrote no file"
  for name in "${written[@]+"${written[@]}"}"; do
    if [ -f "$kept/$name" ]; then
      same_file_text "$id: $name" "$alone/$name" "$kept/$name" masked
    else
      fail "$id: $name written by the program alone, missing from the run folder"
    fi
  done
  for f in "$kept"/*; do
    name=$(basename "$f")
    case "$name" in stdout.txt | stderr.txt) continue ;; esac
    [[ " ${written[*]+"${written[*]}"} " == *" $name "* ]] || fail "$id: $name in the run folder, not written by the program alone"
  done
  same_file_text "$id: the standard output" "$here/alone/stdout" "$kept/stdout.txt" mask_console
  same_file_text "$id: the standard error" "$here/alone/stderr" "$kept/stderr.txt" cat
  local run_status
  run_status=$(json_number "$line" exit_status)
  [ "$run_status" = "$native_status" ] || fail "$id: exit status $run_status in the checker, $native_status alone"
  compared=$((compared + 1))
  return 0
}

for case_dir in "$e2e"/*/*/; do
  [ -f "$case_dir/expected/status" ] || continue
  run_case "${case_dir%/}"
done

echo "compared $compared cases, skipped $skipped"
[ -z "$renamed" ] || echo "  compared under a name with the program's code:$renamed"
for why in "${!skips[@]}"; do echo "  skipped, $why${skips[$why]}"; done | sort
[ "$compared" -gt 0 ] || fail "no case compared"
[ "$failures" -eq 0 ] && echo "passed: $case_name"
exit $((failures > 0))
