#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the example pages: short passages of printed text, set in DejaVu Serif without
# anti-aliasing so that every ink pixel is exactly 0, written as 8-bit raw PGM (P5).
# Needs ImageMagick and fonts-dejavu-core. Run from anywhere; writes next to this script.
set -euo pipefail
cd "$(dirname "$0")"

render() {  # render NAME WIDTH HEIGHT POINTSIZE LINE...
    local name=$1 width=$2 height=$3 size=$4
    shift 4
    local args=() y=$((size + 4))
    for line in "$@"; do
        args+=(-annotate "+6+$y" "$line")
        y=$((y + size + 5))
    done
    convert -size "${width}x${height}" xc:white +antialias -font DejaVu-Serif \
        -pointsize "$size" -fill black "${args[@]}" -depth 8 "pgm:$name"
}

render letter.pgm 240 64 12 \
    "Dear Sir, in reply to your letter of" \
    "the 4th, we enclose the signed copy" \
    "of the agreement for your records."
render notice.pgm 200 52 14 \
    "NOTICE: the office" \
    "closes at 5 p.m."
render invoice.pgm 220 60 11 \
    "Invoice No. 2041   Total: 318.40" \
    "Payment due within 30 days of" \
    "the date shown above. Thank you."
printf '%s\n' letter.pgm notice.pgm invoice.pgm > pages.txt
