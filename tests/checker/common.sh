# Shared by the checker's end-to-end scripts (cases.sh, safety.sh), which
# source it with their arguments: <build dir> <source dir> <case>.
# Each case works in a scratch root of its own, removed at the end (kept when
# CHECKER_KEEP_SCRATCH is set, to look into).
# A Windows build runs under an emulator: RV_LAUNCH is the command that starts
# a Windows program (see tests/CMakeLists.txt); paths then read Z:\tmp\...
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
case_name=$3
root=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Commands run at the end, last first, before the scratch root goes (a mount
# must be undone before its folder is removed).
cleanups=()
at_exit() { cleanups+=("$1"); }
clean_up() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" > /dev/null 2>&1; done
  if [ -n "${CHECKER_KEEP_SCRATCH:-}" ]; then
    echo "scratch root kept: $root"
    return
  fi
  chmod -R u+rwX "$root" 2> /dev/null
  rm -rf "$root"
}
trap clean_up EXIT

windows=
launch=()
exe=
if [ -n "${RV_LAUNCH:-}" ]; then
  windows=yes
  exe=.exe
  read -r -a launch <<< "$RV_LAUNCH"
fi
# Runs the checker found at $1 (oske-check or, on Windows, oske-check.exe)
# with the other arguments; a Windows console's CR LF become LF. Each call
# keeps the emulator's output apart, so that runs may overlap.
run_checker() {
  local program=$1
  shift
  if [ -z "$windows" ]; then
    "$program" "$@"
    return
  fi
  local status=0 out err
  out=$(mktemp "$root/.stdout.XXXXXX")
  err=$(mktemp "$root/.stderr.XXXXXX")
  "${launch[@]}" "$program.exe" oske-check "$@" > "$out" 2> "$err" || status=$?
  sed 's/\r$//' "$out"
  sed 's/\r$//' "$err" >&2
  rm -f "$out" "$err"
  return $status
}
oske_check() { run_checker "$build/oske-check" "$@"; }
# A path as the checker shows it, and as its JSON writes it.
shown_path() { if [ -n "$windows" ]; then printf 'Z:%s' "$1" | tr / '\\'; else printf '%s' "$1"; fi; }
json_path() { shown_path "$1" | sed 's/\\/\\\\/g; s/"/\\"/g'; }
# A path the checker showed, as this shell reaches it.
unix_path() { if [ -n "$windows" ]; then printf '%s' "${1#Z:}" | tr '\\' /; else printf '%s' "$1"; fi; }

# The reference files of all three kits, with the built message files.
refs_into() {
  mkdir -p "$1"
  for kit in person contract grade; do
    for f in "$src/examples/$kit"/*; do
      case "$(basename "$f")" in *data*|*msg.txt|expected) ;; *) cp "$f" "$1/" ;; esac
    done
    cp "$build/examples/$kit/"*.bin "$1/"
  done
}
# The three comma-separated examples (each has faults), without the references.
example_data_into() {
  mkdir -p "$1"
  for code in 47013:person 47014:contract 47015:grade; do
    cp "$src/examples/${code#*:}/${code%:*}data.csv" "$1/"
  done
}
# A return made of the three examples and the references.
example_return() {
  refs_into "$1"
  example_data_into "$1"
}
# A file name of 255 bytes, the most a file system takes and one more than a
# program takes as its data file's: PREFIX, x to fill, SUFFIX. Its run stops
# with an internal error ("Data file name too long").
long_name() {
  local fill=$((255 - ${#1} - ${#2}))
  printf '%s%s%s' "$1" "$(printf 'x%.0s' $(seq 1 "$fill"))" "$2"
}
generate() {
  if [ -n "$windows" ]; then
    "${launch[@]}" "$build/generate_records.exe" generate_records --kit "$1" --format csv --records "$2" \
      --seed "${3:-1}" 2>/dev/null | tr -d '\r'
  else
    "$build/generate_records" --kit "$1" --format csv --records "$2" --seed "${3:-1}" 2>/dev/null
  fi
}
# A return that is ready for England: N (default 30) generated records of
# each kind for institution 0001, the contracts' STAFFIDs those of the staff
# persons, the fields that English rules want X set so, in the agency's file
# names. Check it with --country england.
ready_return() {
  local n=${2:-30}
  refs_into "$1"
  generate person "$n" | awk -F, -v OFS=, '{$2="0001"; if ($7=="13"||$7=="14") $7="10"; $8="X"; $9="X"; $18="X"; print}' \
    > "$1/0001_013.csv"
  generate contract "$n" | awk -F, -v OFS=, 'NR==FNR{id[FNR]=$3;next}{$2="0001"; $4=id[FNR]; $10="X"; print}' \
    "$1/0001_013.csv" - > "$1/0001_014.csv"
  generate grade "$n" | awk -F, -v OFS=, '{$2="0001"; print}' > "$1/0001_015.csv"
}
# The JSON line of a file, and one number of it.
file_line() { grep -F "{\"file\":\"$2\"," "$1"; }
json_number() { grep -o "\"$2\":[0-9a-z]*" <<<"$1" | head -1 | cut -d: -f2; }
inf_value() { grep -i "^$2=" "$1" | tail -1 | cut -d= -f2 | tr -d '\r'; }
expect_status() { # expected, actual, what
  [ "$1" = "$2" ] || fail "$3: exit status $2, expected $1"
}

# The run folders that runs made in a parent folder, oldest name first.
run_folders() {
  local f
  for f in "$1"/oske-check-*; do
    [[ -d $f && $(basename "$f") =~ ^oske-check-[0-9]{8}-[0-9]{6}-[0-9]+$ ]] && printf '%s\n' "$f"
  done | sort -V
}
# The folder of one data file's run: run_dir <parent> <return name> <file name>,
# found in the one run folder of the parent.
run_dir() {
  local folders
  folders=$(run_folders "$1")
  [ "$(grep -c . <<<"$folders")" = 1 ] || { echo "$1/(not one run folder: $(tr '\n' ' ' <<<"$folders"))/$2/$3"; return; }
  printf '%s/%s/%s' "$folders" "$2" "$3"
}
