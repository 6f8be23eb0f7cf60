# SPDX-License-Identifier: MIT
# The glyphrank module against the glyphrank command: the same line on the example pages and on
# generated ones, given as files and as arrays of any strides; glyphs with their boxes; arrays
# of the wrong kind refused clearly; many threads at once giving the same answers.
import concurrent.futures
import gc
import os
import pathlib
import random
import subprocess
import sys
import tempfile

import numpy
import pytest

import glyphrank

EXAMPLES = pathlib.Path(os.environ.get("GLYPHRANK_EXAMPLES", pathlib.Path(__file__).parents[2] / "examples"))
COMMAND = os.environ.get("GLYPHRANK_BINARY", "glyphrank")

# The example's reader of raw PGM pages, with numpy alone: the test reads its pages as it does.
sys.path.insert(0, str(EXAMPLES))
from glyphs import read_pgm  # noqa: E402


def write_pgm(path, page):
    with open(path, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (page.shape[1], page.shape[0]))
        out.write(numpy.ascontiguousarray(page).tobytes())


def command(names, k, min_area):
    """What glyphrank prints for these files, without the newline, or None for status 1."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as listing:
        listing.write("\n".join(str(n) for n in names) + "\n")
    try:
        run = subprocess.run([COMMAND, listing.name, str(k), str(min_area)], capture_output=True, text=True)
    finally:
        os.unlink(listing.name)
    if run.returncode == 1:
        return None
    assert run.returncode == 0, run.stderr
    return run.stdout.rstrip("\n")


def example_pages():
    return [EXAMPLES / name for name in (EXAMPLES / "pages.txt").read_text().split()]


def generated_page(rng, height, width, density):
    page = numpy.full((height, width), 255, dtype=numpy.uint8)
    page[rng.random((height, width)) < density] = 0
    return page


@pytest.mark.parametrize("k", [1, 10, 100, 177, 178])
def test_rank_is_the_commands_on_the_examples_as_files_and_arrays(k):
    names = example_pages()
    expected = command(names, k, 4)
    assert glyphrank.rank(names, k, 4) == expected
    assert glyphrank.rank([read_pgm(n) for n in names], k, 4) == expected
    assert glyphrank.rank([str(n) for n in names], k, 4) == expected


def test_rank_on_generated_pages_of_any_strides(tmp_path):
    rng = numpy.random.default_rng(7)
    for round in range(12):
        pages = [generated_page(rng, int(rng.integers(1, 90)), int(rng.integers(1, 200)), [0.05, 0.4, 0.8][round % 3]) for _ in range(3)]
        names = []
        for i, page in enumerate(pages):
            names.append(tmp_path / f"page-{round}-{i}.pgm")
            write_pgm(names[-1], page)
        # The same pages as views: every other column of a wider array, upside down twice, and
        # a transposed copy's transpose.
        wide = []
        for page in pages:
            holder = numpy.full((page.shape[0], 2 * page.shape[1]), 7, dtype=numpy.uint8)
            holder[:, ::2] = page
            wide.append(holder[:, ::2])
        flipped = [page[::-1][::-1] for page in pages]
        transposed = [numpy.ascontiguousarray(page.T).T for page in pages]
        for k in (1, 5, 40):
            expected = command(names, k, 0)
            for kind, given in (("files", names), ("columns", wide), ("flipped", flipped), ("transposed", transposed)):
                assert glyphrank.rank(given, k, 0) == expected, (round, k, kind)


def test_ranks_are_ranks_one_at_a_time():
    names = example_pages()
    many = glyphrank.ranks(names, 5, 30, 4)
    assert many == [glyphrank.rank(names, k, 4) for k in range(5, 31)]
    # As many as there are, past the last.
    assert len(glyphrank.ranks(names, 170, 200, 4)) == 8


def test_glyphs_have_their_boxes_areas_and_texts():
    page = numpy.full((6, 8), 255, dtype=numpy.uint8)
    page[1, 1] = 0  # a dot
    page[3:5, 4:7] = 0  # a block of 2 x 3
    page[0, 7] = 0  # row 0, column 7
    found = glyphrank.glyphs(page)
    assert {(g.x, g.y, g.width, g.height, g.area, g.text) for g in found} == {
        (1, 1, 1, 1, 1, "0"),
        (4, 3, 3, 2, 6, "000000"),
        (7, 0, 1, 1, 1, "0"),
    }
    by_text = glyphrank.glyphs(page, 0, "text")
    assert [g.text for g in by_text] == ["0", "0", "000000"]
    assert [(g.x, g.y) for g in by_text[:2]] == [(7, 0), (1, 1)]  # equal texts by first pixel
    assert [g.area for g in glyphrank.glyphs(page, 1)] == [6]
    assert "area=6" in repr(by_text[2])


def test_glyphs_are_a_sequence_with_their_boxes_and_areas_as_arrays():
    page = numpy.full((20, 30), 255, dtype=numpy.uint8)
    page[2:5, 3:9] = 0
    page[10, 20] = 0
    page[12:18, 1] = 0
    found = glyphrank.glyphs(page)
    items = list(found)
    assert len(found) == len(items) == 3
    assert [g.text for g in found[-3:]] == [g.text for g in items]
    assert found[-1].text == items[2].text and found[0].area == items[0].area
    assert [g.area for g in found[::2]] == [items[0].area, items[2].area]
    with pytest.raises(IndexError):
        found[3]
    with pytest.raises(IndexError):
        found[-4]
    assert found.boxes.dtype == numpy.int32 and found.areas.dtype == numpy.int64
    assert found.boxes.tolist() == [[g.x, g.y, g.width, g.height] for g in items]
    assert found.areas.tolist() == [g.area for g in items]
    assert repr(found) == "<3 glyphs>"
    # A glyph taken from the sequence outlives the name that held it.
    first = glyphrank.glyphs(page)[0]
    gc.collect()
    assert first.text == items[0].text


def test_glyphs_of_edges_empty_and_page_sized():
    assert len(glyphrank.glyphs(numpy.zeros((0, 5), dtype=numpy.uint8))) == 0
    assert list(glyphrank.glyphs(numpy.full((3, 3), 255, dtype=numpy.uint8))) == []
    row = numpy.zeros((1, 1000), dtype=numpy.uint8)
    assert [g.text for g in glyphrank.glyphs(row)] == ["0" * 1000]
    column = numpy.zeros((1000, 1), dtype=numpy.uint8)
    assert [g.area for g in glyphrank.glyphs(column)] == [1000]
    solid = numpy.zeros((300, 400), dtype=numpy.uint8)
    (whole,) = glyphrank.glyphs(solid)
    assert (whole.width, whole.height, whole.area) == (400, 300, 120000)


def test_arrays_of_the_wrong_kind_are_refused_clearly():
    with pytest.raises(TypeError, match="uint8"):
        glyphrank.glyphs(numpy.zeros((3, 3), dtype=numpy.float64))
    with pytest.raises(TypeError, match="numpy array"):
        glyphrank.glyphs([[0, 255], [255, 0]])
    with pytest.raises(ValueError, match="2-D"):
        glyphrank.glyphs(numpy.zeros((2, 3, 3), dtype=numpy.uint8))
    with pytest.raises(ValueError, match="order"):
        glyphrank.glyphs(numpy.zeros((2, 2), dtype=numpy.uint8), 0, "size")
    with pytest.raises(TypeError, match="uint8"):
        glyphrank.rank([numpy.zeros((3, 3), dtype=numpy.int16)], 1)


def test_a_file_that_cannot_be_read_raises_oserror_with_its_name(tmp_path):
    missing = tmp_path / "missing.pgm"
    with pytest.raises(OSError) as raised:
        glyphrank.rank([missing], 1)
    assert raised.value.filename == str(missing)
    assert isinstance(raised.value, FileNotFoundError)


def test_many_threads_at_once_give_the_same_answers():
    rng = numpy.random.default_rng(11)
    pages = [generated_page(rng, 300, 300, 0.3) for _ in range(16)]
    alone = [[(g.x, g.y, g.text) for g in glyphrank.glyphs(page, 2)] for page in pages]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(lambda page: [(g.x, g.y, g.text) for g in glyphrank.glyphs(page, 2)], pages * 3))
    assert together == alone * 3
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        ranked = list(pool.map(lambda k: glyphrank.rank(pages, k, 2), range(1, 33)))
    assert ranked == [glyphrank.rank(pages, k, 2) for k in range(1, 33)]


def test_version_is_the_packages():
    assert glyphrank.__version__.count(".") == 2
