#!/usr/bin/env bash
# Usage: check-web-plugin-symbols.sh PROGRAM PLUGIN
# Fails, naming them, when the plugin needs symbols that neither the program exports nor the
# libraries the plugin links provide: loading it in that program would fail.
set -euo pipefail
program=$1
plugin=$2
names() { sed 's/@.*//' | sort -u; }
needed=$(nm -D --undefined-only "$plugin" | awk '$1 == "U" { print $2 }' | names)
libraries=$(ldd "$plugin" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
# shellcheck disable=SC2086
provided=$(nm -D --defined-only "$program" $libraries | awk 'NF >= 3 { print $3 }' | names)
missing=$(comm -23 <(echo "$needed") <(echo "$provided"))
if [[ -n "$missing" ]]; then
  echo "$(basename "$program") lacks what $(basename "$plugin") needs:"
  echo "$missing" | c++filt
  exit 1
fi
echo "$(basename "$plugin"): all $(echo "$needed" | wc -l) symbols it needs are there"
