#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The share of files' page cache held in large folios (compound pages), from /proc/kpageflags.

Usage: folios.py FILE...   (the files are read in full first, so that they are all cached)

How fast the kernel copies a file out of the page cache depends on it: the same pages took half
as long again to cat with a third of their cache in large folios as with three quarters. A
ratio to cat is only comparable with one measured at a like share. Needs root (without it the
kernel hides the frame numbers); prints why where it cannot tell.
"""
import mmap
import os
import struct
import sys

COMPOUND_HEAD = 1 << 15
COMPOUND_TAIL = 1 << 16
PFN_MASK = (1 << 55) - 1
PRESENT = 1 << 63


def share(names):
    page = os.sysconf("SC_PAGE_SIZE")
    total = large = 0
    with open("/proc/self/pagemap", "rb") as pagemap, open("/proc/kpageflags", "rb") as flags:
        for name in names:
            size = os.path.getsize(name)
            if size == 0:
                continue
            with open(name, "rb") as f:
                view = mmap.mmap(f.fileno(), size, prot=mmap.PROT_READ)
                for offset in range(0, size, page):  # touch every page: all are mapped now
                    view[offset]
                start = int(open("/proc/self/maps").read().split(name)[0].splitlines()[-1].split("-")[0], 16)
                pages = (size + page - 1) // page
                pagemap.seek(start // page * 8)
                for entry in struct.unpack(f"{pages}Q", pagemap.read(8 * pages)):
                    pfn = entry & PFN_MASK
                    if not entry & PRESENT or pfn == 0:
                        raise PermissionError("the frame numbers are hidden (not root?)")
                    flags.seek(pfn * 8)
                    (bits,) = struct.unpack("Q", flags.read(8))
                    total += 1
                    large += bool(bits & (COMPOUND_HEAD | COMPOUND_TAIL))
                view.close()
    return 100.0 * large / total if total else 0.0


if __name__ == "__main__":
    try:
        print(f"{share(sys.argv[1:]):.0f} % of the page cache in large folios")
    except (OSError, ValueError, IndexError) as error:
        print(f"the page cache's large folios cannot be told here: {error}")
