#!/usr/bin/env bash
# Prints what an asset folder weighs to download: raw and gzip -9 bytes per kind of file, the total, and
# the files of its boot-list.txt (what a browser fetches before the first screen).
# Usage: scripts/asset-sizes.sh [DIR=build/assets-web] [--files]  (--files: every file too, largest first)
set -euo pipefail
dir=${1:-build/assets-web}
cd "$dir"
rows=$(find . -type f ! -name '*.tmp' | sed 's|^\./||' | sort | while read -r f; do
  case "$f" in
    font_*.png) kind="font pages" ;;
    font_*.fnt) kind="font metrics" ;;
    map_*.png) kind="atlas pictures" ;;
    map_*.plist) kind="atlas frames" ;;
    music/*) kind="music and sounds" ;;
    particle/*) kind="particles" ;;
    level/*) kind="levels" ;;
    *) kind="other" ;;
  esac
  printf '%s\t%s\t%s\t%s\n' "$kind" "$f" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done)
printf '| kind | files | raw MB | gzip -9 MB |\n|---|---|---|---|\n'
printf '%s\n' "$rows" | awk -F'\t' '{n[$1]++; r[$1]+=$3; g[$1]+=$4; R+=$3; G+=$4}
  END {for (k in n) printf "| %s | %d | %.2f | %.2f |\n", k, n[k], r[k]/1e6, g[k]/1e6 | "sort";
       close("sort"); printf "| all | %d | %.2f | %.2f |\n", NR, R/1e6, G/1e6}'
if [ -f boot-list.txt ]; then
  boot=$(grep -v '^#' boot-list.txt | while read -r f; do gzip -9c "$f" | wc -c; done | awk '{s+=$1} END {print s}')
  printf '\nboot-list.txt files: %.3f MB gzip -9\n' "$(echo "$boot / 1000000" | bc -l)"
fi
if [ "${2:-}" = "--files" ]; then
  printf '\n| file | raw KB | gzip -9 KB |\n|---|---|---|\n'
  printf '%s\n' "$rows" | sort -t$'\t' -k4 -n -r | awk -F'\t' '{printf "| %s | %.0f | %.0f |\n", $2, $3/1e3, $4/1e3}'
fi
