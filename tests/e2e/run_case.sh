#!/usr/bin/env bash
# Runs one end-to-end case: run_case.sh <build dir> <source dir> <case dir>.
# See README.md beside this script for the layout of a case.
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
case_dir=$(cd "$3" && pwd)
program=$(basename "$(dirname "$case_dir")")

case "$program" in
  47013) kit=person ;;
  47014) kit=contract ;;
  47015) kit=grade ;;
  *) echo "unknown program folder: $program" >&2; exit 2 ;;
esac

root=$(mktemp -d)
trap 'chmod -R u+w "$root" 2>/dev/null; rm -rf "$root"' EXIT
work="$root/work"
mkdir -p "$work"

reference=$kit
[ -f "$case_dir/reference" ] && reference=$(tr -d '\n' < "$case_dir/reference")
if [ "$reference" != none ]; then
  for f in "$source_dir/examples/$reference"/*; do
    case "$(basename "$f")" in
      *msg.txt|*data*|expected*) ;;
      *) cp "$f" "$work/" ;;
    esac
  done
  cp "$build/examples/$reference"/*.bin "$work/" 2>/dev/null
fi
# Example data files the case runs on, taken from the shipped examples so that
# the examples and their expected reports cannot drift apart.
if [ -f "$case_dir/examples" ]; then
  while IFS= read -r name; do [ -n "$name" ] && cp "$source_dir/examples/$kit/$name" "$work/"; done < "$case_dir/examples"
fi
if [ -f "$case_dir/omit" ]; then
  while IFS= read -r name; do [ -n "$name" ] && rm -f "$work/$name"; done < "$case_dir/omit"
fi
[ -d "$case_dir/work" ] && cp -R "$case_dir/work/." "$work/"
[ -d "$case_dir/parent" ] && cp -R "$case_dir/parent/." "$root/"
# A case that holds `own-reference` looks for lists beyond the working folder
# (the reference directory, -p): a set loaded beforehand from one folder has
# no such places.
if [ -f "$case_dir/own-reference" ] && [[ "${RV_LIBRARY_LAUNCH:-}" == *--refs* ]]; then
  echo "skipped: $(tr -d '\n' < "$case_dir/own-reference")"
  exit 77
fi
# A case that holds `posix` meets what only a POSIX build can be given.
if [ -f "$case_dir/posix" ] && [ -n "${RV_LAUNCH:-}" ]; then
  echo "skipped: $(tr -d '\n' < "$case_dir/posix")"
  exit 77
fi
# A case that holds `user` runs the program as that user (a number), to whom the
# directories are given first: as root, permissions would not stop a read or a
# write, so only another user can meet an unreadable file or a read-only directory.
run_as=()
if [ -f "$case_dir/user" ] && [ -n "${RV_LAUNCH:-}" ]; then
  echo "skipped: the rights of another user are a POSIX matter, not one of a Windows build"
  exit 77
fi
if [ -f "$case_dir/user" ] && [ "$(id -u)" -ne 0 ]; then
  echo "skipped: running as another user needs the superuser"
  exit 77
fi
if [ -f "$case_dir/user" ]; then
  uid=$(tr -d '\n' < "$case_dir/user")
  chmod 755 "$root"
  chown -R "$uid:$uid" "$root"
  run_as=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
fi
# Inputs too large or too odd to keep as files are made by the case's own script.
[ -f "$case_dir/setup" ] && (cd "$work" && bash "$case_dir/setup")

# What the work directory held before the run, to find what the run wrote.
before="$root.before"
mkdir -p "$before"
cp -R "$work/." "$before/"
trap 'chmod -R u+w "$root" "$before" 2>/dev/null; rm -rf "$root" "$before"' EXIT

args=()
if [ -f "$case_dir/args" ]; then
  while IFS= read -r a || [ -n "$a" ]; do args+=("$a"); done < "$case_dir/args"
fi
stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin="$case_dir/stdin"

actual="$root.actual"
mkdir -p "$actual/files"
trap 'chmod -R u+w "$root" "$before" 2>/dev/null; rm -rf "$root" "$before" "$actual"' EXIT
# A Windows build runs under an emulator: RV_LAUNCH is the command that starts
# a program there as a console would (see tests/support/windows_launch.cpp).
launch=("$program")
# RV_LIBRARY_LAUNCH runs the program through the library instead, as a program
# of one's own would (examples/api), with the same console and files.
if [ -n "${RV_LIBRARY_LAUNCH:-}" ]; then
  read -r -a launch <<< "$RV_LIBRARY_LAUNCH"
  launch+=("$program")
fi
if [ -n "${RV_LAUNCH:-}" ]; then
  read -r -a launch <<< "$RV_LAUNCH"
  launch+=("$build/$program.exe" "$program")
fi
(cd "$work" && PATH="$build:$PATH" timeout 60 ${run_as[@]+"${run_as[@]}"} "${launch[@]}" "${args[@]+"${args[@]}"}" \
  <"$stdin" >"$actual/stdout" 2>"$actual/stderr")
echo $? > "$actual/status"

# Windows text files end their lines with CR LF where the same program writes
# LF elsewhere: a Windows build's text is compared as lines.
from_windows_text() { if [ -n "${RV_LAUNCH:-}" ]; then sed 's/\r$//'; else cat; fi; }
for f in stdout stderr; do from_windows_text < "$actual/$f" > "$actual/$f.lines" && mv "$actual/$f.lines" "$actual/$f"; done

mask_console() { sed -E 's/^[0-9]+ seconds elapsed\. [0-9]+ records\/second\.$/<n> seconds elapsed. <n> records\/second./'; }
mask_inf() { sed -E 's/^(SecondsElapsed|SecondsPerRecord)=.*/\1=<n>/'; }

mask_console < "$actual/stdout" > "$actual/stdout.masked" && mv "$actual/stdout.masked" "$actual/stdout"
(cd "$work" && find . -type f | sort) | while IFS= read -r f; do
  if [ ! -f "$before/$f" ] || ! cmp -s "$work/$f" "$before/$f"; then
    mkdir -p "$(dirname "$actual/files/$f")"
    case "$f" in
      *.INF) from_windows_text < "$work/$f" | mask_inf > "$actual/files/$f" ;;
      *) from_windows_text < "$work/$f" > "$actual/files/$f" ;;
    esac
  fi
done

expected="$case_dir/expected"
# `report` pairs a file the run writes with a shipped file it must equal:
# "<file in the work directory> <path from the project root>".
reports=()
[ -f "$case_dir/report" ] && mapfile -t reports < "$case_dir/report"

if [ "${E2E_UPDATE:-}" = 1 ]; then
  rm -rf "$expected"
  mkdir -p "$expected"
  cp -R "$actual/." "$expected/"
  for pair in "${reports[@]+"${reports[@]}"}"; do
    read -r produced shipped <<< "$pair"
    [ -n "$produced" ] && mkdir -p "$(dirname "$source_dir/$shipped")" && cp "$work/$produced" "$source_dir/$shipped"
  done
  echo "updated $expected"
  exit 0
fi

failed=0
for f in status stdout stderr; do
  if ! cmp -s "$expected/$f" "$actual/$f"; then
    echo "--- $f differs (expected, actual):"
    diff "$expected/$f" "$actual/$f" | head -40
    failed=1
  fi
done
mkdir -p "$expected/files"
if ! diff -r "$expected/files" "$actual/files" > "$root.diff" 2>&1; then
  echo "--- files differ (expected, actual):"
  head -60 "$root.diff"
  failed=1
fi
rm -f "$root.diff"
for pair in "${reports[@]+"${reports[@]}"}"; do
  read -r produced shipped <<< "$pair"
  [ -n "$produced" ] || continue
  if ! from_windows_text < "$work/$produced" | cmp -s - "$source_dir/$shipped"; then
    echo "--- $produced differs from $shipped (shipped, produced):"
    from_windows_text < "$work/$produced" | diff "$source_dir/$shipped" - | head -40
    failed=1
  fi
done
exit $failed
