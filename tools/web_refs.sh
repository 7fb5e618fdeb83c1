#!/bin/sh
# Assembles the reference files the page builds in: those of the three
# example sets (the valid-entry, rule-list, JACS and postcode lists) and the
# message files a native build made from them.
#   tools/web_refs.sh BUILD TARGET
set -eu
build=$1
target=$2
rm -rf "$target"
mkdir -p "$target"
for kit in person contract grade; do
  for f in examples/$kit/*; do
    case "$f" in
      *data.*|*msg.txt|*/expected) ;;
      *) cp "$f" "$target/" ;;
    esac
  done
  cp "$build"/examples/$kit/*.bin "$target/"
done
