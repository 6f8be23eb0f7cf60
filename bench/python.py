#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The Python module's benchmark, on the dense pages of the corpus (bench/corpus/manual, from
# make-corpus.sh) read as numpy arrays once, before any timing:
#   - glyphrank.glyphs over the pages, and glyphrank.rank(pages, 100, 4), against the command
#     on the same files less cat of them (the command's time without the reading), at K = 100
#     and at a K past the last glyph, where the command too builds every glyph;
#   - glyphrank.glyphs with every glyph made a Python object and its text a str;
#   - glyphrank.rank of the files themselves against the command, both reading them;
#   - numpy's min of the arrays: their bytes read from memory once, the floor of any work on
#     them (the command's bytes come through read(), in what cat takes);
#   - a pool of THREADS threads over 96 pages (the pages four times, each a copy of its own)
#     against one thread;
#   - OpenCV's connectedComponentsWithStats (8-connected, on the pages with ink made the
#     nonzero value beforehand) on the same arrays, on one thread and on OpenCV's own.
# Every measure is taken in rounds that take turns, so that a slow spell of a shared machine
# falls on all of them alike; the figures are medians over the rounds.
#
#     PYTHONPATH=build/release/python python3 bench/python.py build/release/glyphrank
import concurrent.futures
import os
import pathlib
import statistics
import subprocess
import sys
import time

import numpy

import glyphrank

# The example's reader of raw PGM pages, with numpy alone.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "examples"))
from glyphs import read_pgm  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "15"))
THREADS = int(os.environ.get("THREADS", "8"))


def seconds(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else "build/release/glyphrank"
    corpus = pathlib.Path(__file__).resolve().parent / "corpus" / "manual"
    listing = corpus / "list.txt"
    names = listing.read_text().split()
    pages = [read_pgm(name) for name in names]
    many = [page.copy() for _ in range(4) for page in pages]
    try:
        import cv2

        inverted = [numpy.where(page == 0, 255, 0).astype(numpy.uint8) for page in pages]
        default_threads = cv2.getNumThreads()
    except ImportError:
        cv2 = None

    every = str(sum(len(glyphrank.glyphs(page, 4)) for page in pages))

    def run_command(k="100"):
        subprocess.run([command, str(listing), k, "4"], check=True, stdout=subprocess.DEVNULL)

    def run_cat():
        subprocess.run(["cat", *names], check=True, stdout=subprocess.DEVNULL)

    # The floor of any work on the arrays: their bytes read from memory once.
    def touch_arrays():
        for page in pages:
            page.min()

    def module_glyphs():
        for page in pages:
            glyphrank.glyphs(page, 4)

    def module_glyph_objects():
        for page in pages:
            for glyph in glyphrank.glyphs(page, 4):
                glyph.text

    def module_rank():
        glyphrank.rank(pages, 100, 4)

    def module_rank_of_files():
        glyphrank.rank(names, 100, 4)

    # Each page's glyphs counted and let go, on one thread as on many: a pool that kept them
    # all would time the memory of 96 pages of glyphs instead.
    def pool_of_threads():
        with concurrent.futures.ThreadPoolExecutor(THREADS) as pool:
            sum(pool.map(lambda page: len(glyphrank.glyphs(page, 4)), many))

    def one_thread():
        sum(len(glyphrank.glyphs(page, 4)) for page in many)

    def opencv(threads):
        def run():
            cv2.setNumThreads(threads)
            for page in inverted:
                cv2.connectedComponentsWithStats(page, connectivity=8)

        return run

    measures = {
        "glyphrank command": run_command,
        f"glyphrank command, K = {every}": lambda: run_command(every),
        "cat": run_cat,
        "numpy min of the arrays": touch_arrays,
        "glyphrank.glyphs": module_glyphs,
        "glyphrank.glyphs, every .text": module_glyph_objects,
        "glyphrank.rank": module_rank,
        "glyphrank.rank of the files": module_rank_of_files,
        f"pool of {THREADS} threads, 96 pages": pool_of_threads,
        "one thread, 96 pages": one_thread,
    }
    if cv2 is not None:
        measures["OpenCV, one thread"] = opencv(1)
        measures[f"OpenCV, its {default_threads} threads"] = opencv(default_threads)
    for work in measures.values():  # warm the page cache and the code
        work()
    times = {name: [] for name in measures}
    for _ in range(ROUNDS):
        for name, work in measures.items():
            times[name].append(seconds(work))
    median = {name: statistics.median(values) * 1000 for name, values in times.items()}

    pixels = sum(page.size for page in pages)
    print(f"{len(pages)} dense pages, {pixels / 1e6:.0f} Mpixels, {os.cpu_count()} cores, "
          f"medians of {ROUNDS} rounds")
    for name, ms in median.items():
        print(f"  {name:<34} {ms:8.1f} ms")
    work = median["glyphrank command"] - median["cat"]
    every_work = median[f"glyphrank command, K = {every}"] - median["cat"]
    print(f"command without the reading: {work:.1f} ms at K = 100, {every_work:.1f} ms at K = {every}")
    # The module reads the arrays from memory, which the command does inside read(), in what
    # cat takes: its own work is what it takes beyond that.
    floor = median["numpy min of the arrays"]
    print(f"glyphrank.rank / the command at K = 100: {median['glyphrank.rank'] / work:.2f}, "
          f"less the arrays' read {(median['glyphrank.rank'] - floor) / work:.2f}")
    print(f"glyphrank.rank of the files / the command: "
          f"{median['glyphrank.rank of the files'] / median['glyphrank command']:.2f}")
    print(f"glyphrank.glyphs / the command at K = {every}: "
          f"{median['glyphrank.glyphs'] / every_work:.2f}, "
          f"less the arrays' read {(median['glyphrank.glyphs'] - floor) / every_work:.2f}"
          "  (goal at most 1.1)")
    pool = median[f"pool of {THREADS} threads, 96 pages"]
    print(f"one thread / pool of {THREADS}: {median['one thread, 96 pages'] / pool:.2f}x"
          f"  (goal at least 6x on 8 cores or more)")
    if cv2 is not None:
        print(f"OpenCV one thread / glyphrank.glyphs: "
              f"{median['OpenCV, one thread'] / median['glyphrank.glyphs']:.2f}")


if __name__ == "__main__":
    main()
