#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the benchmark corpus into bench/corpus/ (skipped where it already exists):
#   dpi150/, dpi300/, dpi600/  the same PAGES pages of prose at each resolution, US letter,
#                              rendered by Ghostscript from page.ps, header comment removed;
#   sparse/                    the 300 dpi pages with only their top half set, as letters are;
#   manual/                    dense text: the first PAGES pages of bash(1) set by groff and
#                              rendered by Ghostscript at 300 dpi on A4, header comment removed;
#   bordered/                  the 300 dpi pages with a dark ragged border, from the border
#                              tool, as a scanned book page has;
#   pathological/              the expensive valid shapes, from the pathological tool.
# Each directory gets list.txt naming its images. Needs ghostscript, groff, bash's manual page
# and netpbm.
set -euo pipefail
here=$(realpath "$(dirname "$0")")
corpus="$here/corpus"
pages=${PAGES:-24}
tools=${1:?usage: make-corpus.sh DIRECTORY_OF_THE_BENCH_TOOLS}

# Writes DIRECTORY/list.txt naming its pages in page order.
list_pages() {  # list_pages DIRECTORY
    find "$1" -maxdepth 1 -name 'page*.pgm' | sort -V >"$1/list.txt"
}

render_pages() {  # render_pages DPI [DIRECTORY GS_OPTION]
    local dpi=$1 dir="$corpus/${2:-dpi$1}" option=${3:--dNOSPARSE}
    if [ -f "$dir/list.txt" ]; then return 0; fi
    mkdir -p "$dir"
    local width=$((dpi * 17 / 2)) height=$((dpi * 11))
    for page in $(seq 1 "$pages"); do
        # Ghostscript writes a comment line into the header; pgmtopgm rewrites it without.
        gs -q -dSAFER -dBATCH -dNOPAUSE -dPAGE="$page" "$option" -r"$dpi" -g"${width}x${height}" \
            -sDEVICE=pgmraw -sOutputFile=- "$here/page.ps" | pgmtopgm >"$dir/page$page.pgm"
    done
    list_pages "$dir"
}

for dpi in 150 300 600; do render_pages "$dpi"; done
render_pages 300 sparse -dSPARSE

if [ ! -f "$corpus/manual/list.txt" ]; then
    mkdir -p "$corpus/manual"
    zcat /usr/share/man/man1/bash.1.gz | groff -man -Tps -P-pa4 >"$corpus/manual/bash.ps"
    for page in $(seq 1 "$pages"); do
        gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage="$page" -dLastPage="$page" -r300 \
            -sPAPERSIZE=a4 -dFIXEDMEDIA -sDEVICE=pgmraw -sOutputFile=- "$corpus/manual/bash.ps" |
            pgmtopgm >"$corpus/manual/page$page.pgm"
    done
    rm "$corpus/manual/bash.ps"
    list_pages "$corpus/manual"
fi

if [ ! -f "$corpus/bordered/list.txt" ]; then
    mkdir -p "$corpus/bordered"
    for page in $(seq 1 "$pages"); do
        "$tools/border" "$page" <"$corpus/dpi300/page$page.pgm" >"$corpus/bordered/page$page.pgm"
    done
    list_pages "$corpus/bordered"
fi

if [ ! -f "$corpus/pathological/list.txt" ]; then
    mkdir -p "$corpus/pathological"
    "$tools/pathological" "$corpus/pathological"
fi
