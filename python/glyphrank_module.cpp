// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The Python module glyphrank, on the library's interface (glyphrank/glyphrank.h): the glyphs of
// a 2-D uint8 array, and the glyph of a rank among those of many pages, files or arrays. An
// array whose rows lie each in one piece (any row stride, also negative) is read where it is;
// another is copied row by row first. The labeling runs without the interpreter's lock, so
// that threads over pages use every core.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "glyphrank/glyphrank.h"

namespace py = pybind11;

namespace {

// The exception of a failed call, as Python code expects it.
[[noreturn]] void raise(const glyphrank::Error& error, const std::string& name = {}) {
    // The interpreter's lock must be held here, as each branch builds a Python exception. Callers
    // come here only with a set error, so None is listed just to keep the switch complete; it
    // leaves by the same break as the two kinds that end in ValueError.
    switch (error.kind) {
        case glyphrank::Error::Kind::OutOfMemory:
            throw std::bad_alloc();  // MemoryError
        case glyphrank::Error::Kind::CannotRead: {
            // Reads the thread's errno, so the caller sets it right before the call, as add_pages
            // does. Python picks the subclass from it: ENOENT gives FileNotFoundError. The throw
            // below carries this pending exception out through pybind11.
            PyErr_SetFromErrnoWithFilename(PyExc_OSError, name.c_str());
            throw py::error_already_set();
        }
        case glyphrank::Error::Kind::TooLarge:
        case glyphrank::Error::Kind::BadImage:
        case glyphrank::Error::Kind::None:
            break;
    }
    throw py::value_error(error.message);
}

// An array as an image: 2-D, of uint8, its rows in one piece each (a copy where they are not).
struct ArrayImage {
    py::array array;  // what the view reads: the caller's, or the copy
    // Points into the memory of `array`, so it may be used only while an ArrayImage holding that
    // array lives.
    glyphrank::ImageView view;
};

// Checks type, element type, dimensions and size in that order, since each step relies on the ones
// before, and only then takes the pointer. It works on Python objects, so it runs with the
// interpreter's lock held.
ArrayImage image_of(const py::handle& object) {
    if (!py::isinstance<py::array>(object)) {
        throw py::type_error("an image is a 2-D numpy array of uint8, not " +
                             std::string(py::str(py::type::of(object).attr("__name__"))));
    }
    py::array array = py::reinterpret_borrow<py::array>(object);
    // Nothing is converted: a bool or int64 array is refused, not cast to uint8.
    if (!array.dtype().is(py::dtype::of<std::uint8_t>())) {
        throw py::type_error(
            "an image is a 2-D numpy array of uint8, not of " +
            std::string(py::str(array.dtype())) +
            " (threshold it: numpy.where(page < 128, 0, 255).astype(numpy.uint8))");
    }
    // Has to come before shape(1) and strides(1): on a 1-D array those raise an IndexError about
    // the axis, and a 3-D array would pass with its last axis ignored.
    if (array.ndim() != 2) {
        throw py::value_error("an image is a 2-D array (rows, columns), not of " +
                              std::to_string(array.ndim()) + " dimensions");
    }
    // The sides are tested before their product: with both at most 2147483647, the product fits in
    // 64 bits. 65536 x 32768 is 2147483648, one too many, and is refused. The casts to int32 below
    // rely on this test.
    if (array.shape(0) > INT32_MAX || array.shape(1) > INT32_MAX ||
        array.shape(0) * array.shape(1) > INT32_MAX) {
        throw py::value_error("an image of " + std::to_string(array.shape(0)) + " x " +
                              std::to_string(array.shape(1)) +
                              " pixels is larger than the 2147483647 glyphrank reads");
    }
    // Pixels of a row are adjacent where the column stride is 1 byte; with a single column it does
    // not matter. page[::2] keeps a column stride of 1 and is read in place, while page[:, ::2]
    // has 2, page[:, ::-1] has -1 and a transposed page has its old row stride, so these are
    // copied.
    if (array.shape(1) > 1 && array.strides(1) != 1) {
        array = py::array::ensure(array, py::array::c_style);
    }
    // Built after the possible copy, so that the pointer and strides below come from the same
    // array that the struct keeps alive.
    ArrayImage image{array, {}};
    image.view.pixels = static_cast<const std::uint8_t*>(array.data());
    image.view.height = static_cast<std::int32_t>(array.shape(0));
    image.view.width = static_cast<std::int32_t>(array.shape(1));
    // With one row or none there is no next row to step to, and numpy may report any stride for
    // such an axis, so the width stands in: a 1 x 6 page gets 6.
    image.view.stride = array.shape(0) > 1 ? array.strides(0) : array.shape(1);
    if (image.view.width > 0 && image.view.stride == 0) image.view.stride = image.view.width;
    return image;
}

// The glyphs of one page as glyphs() gives them: held as the library gives them, each made a
// Python object only when asked for, so that what runs under the interpreter's lock stays
// small beside the labeling, which runs without it.
struct GlyphList {
    // Glyph objects and iterators in Python point at these elements, so the vector must not grow,
    // shrink or be reordered once the list has been handed out.
    std::vector<glyphrank::GlyphInfo> glyphs;

    // Turns a Python index into a vector position. With 5 glyphs, -1 gives 4 and -5 gives 0, while
    // 5 and -6 raise IndexError; an empty list refuses every index.
    std::size_t index(std::ptrdiff_t at) const {
        const auto count = static_cast<std::ptrdiff_t>(glyphs.size());
        // Added once only, so an index too far below zero is still negative at the next test: -6 +
        // 5 is -1.
        if (at < 0) at += count;
        if (at < 0 || at >= count) throw py::index_error("glyph index out of range");
        return static_cast<std::size_t>(at);
    }
};

GlyphList glyphs(const py::handle& page, std::int32_t min_area, const std::string& order) {
    if (order != "completion" && order != "text") {
        throw py::value_error("order is 'completion' or 'text', not '" + order + "'");
    }
    // Declared outside the unlocked block, so that its reference to the array is dropped with the
    // lock held again.
    const ArrayImage image = image_of(page);
    GlyphList list;
    glyphrank::Error error;
    {
        // Until this block ends no Python object may be touched: the call gets a plain view and a
        // C++ vector. The lock is back before raise() needs it.
        const py::gil_scoped_release unlocked;
        error = glyphrank::glyphs(
            image.view, min_area,
            order == "text" ? glyphrank::GlyphOrder::Text : glyphrank::GlyphOrder::Completion,
            list.glyphs);
    }
    if (error) raise(error);
    return list;
}

// The boxes of the list as an array of rows (x, y, width, height).
py::array_t<std::int32_t> boxes_of(const GlyphList& list) {
    // A new array on each access, as the property calls this function every time; code that loops
    // over it should keep it in a variable. An empty list gives shape (0, 4).
    py::array_t<std::int32_t> boxes({static_cast<py::ssize_t>(list.glyphs.size()), py::ssize_t{4}});
    // Checks the number of dimensions and writability once; the writes below are not
    // bounds-checked, so the loop must stay within the shape allocated above.
    auto out = boxes.mutable_unchecked<2>();
    for (std::size_t i = 0; i < list.glyphs.size(); ++i) {
        const glyphrank::GlyphInfo& glyph = list.glyphs[i];
        const auto row = static_cast<py::ssize_t>(i);
        out(row, 0) = glyph.x;
        out(row, 1) = glyph.y;
        out(row, 2) = glyph.width;
        out(row, 3) = glyph.height;
    }
    return boxes;
}

py::array_t<std::int64_t> areas_of(const GlyphList& list) {
    // In the list's order, so entry i belongs to row i of the boxes.
    py::array_t<std::int64_t> areas(static_cast<py::ssize_t>(list.glyphs.size()));
    auto out = areas.mutable_unchecked<1>();
    for (std::size_t i = 0; i < list.glyphs.size(); ++i) {
        out(static_cast<py::ssize_t>(i)) = list.glyphs[i].area;
    }
    return areas;
}

// Every page into the ranking, each a file name (str or os.PathLike) or an array.
void add_pages(glyphrank::Ranking& ranking, const py::iterable& pages) {
    const py::object fspath = py::module_::import("os").attr("fspath");
    // Pages are taken one at a time, so a generator works and need not hold them all at once. The
    // first page that fails ends the loop with an exception.
    for (const py::handle page : pages) {
        // Arrays are sorted out first because os.fspath raises TypeError for them, as it does for
        // a number.
        if (py::isinstance<py::array>(page)) {
            const ArrayImage image = image_of(page);
            glyphrank::Error error;
            {
                const py::gil_scoped_release unlocked;
                error = ranking.add_image(image.view);
            }
            if (error) raise(error);
            continue;
        }
        // Copied into a C++ string while the lock is held, so that the unlocked call below and the
        // exception can use it.
        const std::string name = py::str(fspath(page));
        glyphrank::Error error;
        {
            const py::gil_scoped_release unlocked;
            error = ranking.add_file(name);
        }
        if (error) {
            // Set again from the saved value, as taking the lock back may have changed errno since
            // the file failed.
            errno = error.system_error;
            raise(error, name);
        }
    }
}

std::optional<std::string> rank(const py::iterable& pages, std::int32_t k, std::int32_t min_area) {
    // k is the only rank asked for, so the ranking need go no deeper. A k below 1 keeps nothing
    // and ends as None.
    glyphrank::Ranking ranking(k, min_area);
    add_pages(ranking, pages);
    glyphrank::Error error;
    std::optional<std::string> glyph = ranking.glyph_of_rank(k, &error);
    if (error) raise(error);
    return glyph;
}

std::vector<std::string> ranks(const py::iterable& pages, std::int32_t first, std::int32_t last,
                               std::int32_t min_area) {
    // Only `last` sets the depth. With 4 glyphs in all, ranks 3 to 5 come back as a list of two.
    glyphrank::Ranking ranking(last, min_area);
    add_pages(ranking, pages);
    glyphrank::Error error;
    std::vector<std::string> glyphs = ranking.glyphs_of_ranks(first, last, &error);
    if (error) raise(error);
    return glyphs;
}

}  // namespace

PYBIND11_MODULE(glyphrank, module) {
    module.doc() =
        "The ink shapes of scanned pages as glyph strings, and the glyph of a rank among them.\n\n"
        "A page is a 2-D numpy array of uint8 (or, for rank and ranks, the name of a raw PGM\n"
        "file): the value 0 is ink, every other value background. A component is a group of ink\n"
        "pixels that touch horizontally, vertically or diagonally (column 0 is entered only along\n"
        "column 0, row 0 only along row 0, as the glyphrank command does); its glyph is its\n"
        "bounding box row by row, '0' for its pixels and '1' for everything else. Glyphs are\n"
        "ranked in byte order, rank 1 the smallest: the same line as the command prints.";
    module.attr("__version__") = glyphrank::version();

    // The classes are registered before the functions so that the generated signatures show their
    // Python names. Neither class binds a constructor, so Python code gets these objects only from
    // the library's results.
    py::class_<glyphrank::GlyphInfo>(module, "Glyph",
                                     "A component's glyph: its box, its pixel count and its text.")
        .def_readonly("x", &glyphrank::GlyphInfo::x, "The box's left column, from 0.")
        .def_readonly("y", &glyphrank::GlyphInfo::y, "The box's top row, from 0.")
        .def_readonly("width", &glyphrank::GlyphInfo::width, "The box's width in pixels.")
        .def_readonly("height", &glyphrank::GlyphInfo::height, "The box's height in pixels.")
        .def_readonly("area", &glyphrank::GlyphInfo::area, "The component's pixel count.")
        .def_readonly("text", &glyphrank::GlyphInfo::text,
                      "The box row by row: '0' for the component's pixels, '1' elsewhere.")
        .def("__repr__", [](const glyphrank::GlyphInfo& glyph) {
            // The text is left out, as it has width * height characters: 6000000 for a box of 2000
            // x 3000.
            return "Glyph(x=" + std::to_string(glyph.x) + ", y=" + std::to_string(glyph.y) +
                   ", width=" + std::to_string(glyph.width) +
                   ", height=" + std::to_string(glyph.height) +
                   ", area=" + std::to_string(glyph.area) + ")";
        });

    py::class_<GlyphList>(module, "Glyphs",
                          "The glyphs of a page, a sequence of Glyph: len(), an index (from the\n"
                          "end where negative), a slice (a list), iteration; and the boxes and\n"
                          "areas of them all as numpy arrays. A Glyph taken from it keeps it.")
        .def("__len__", [](const GlyphList& list) { return list.glyphs.size(); })
        .def(
            "__getitem__",
            [](const GlyphList& list, std::ptrdiff_t at) -> const glyphrank::GlyphInfo& {
                // Returns a reference into the vector, not a copy; reference_internal makes the
                // Glyph hold the list.
                return list.glyphs[list.index(at)];
            },
            py::return_value_policy::reference_internal)
        .def("__getitem__",
             [](const py::object& self, const py::slice& range) {
                 // This overload takes `self` as a Python object because the casts below need it
                 // as the owner that each Glyph keeps alive.
                 const GlyphList& list = self.cast<const GlyphList&>();
                 py::ssize_t start = 0, stop = 0, step = 0, count = 0;
                 // Clamps the bounds as Python does for its own sequences. With 5 glyphs, [::-2]
                 // gives start 4, step -2 and count 3, so positions 4, 2 and 0. A step of 0 fails
                 // here with Python's ValueError.
                 if (!range.compute(static_cast<py::ssize_t>(list.glyphs.size()), &start, &stop,
                                    &step, &count)) {
                     throw py::error_already_set();
                 }
                 py::list items;
                 // Runs by count, not up to `stop`, so one loop serves both directions; the last
                 // value of `start` may lie outside the list but is not used.
                 for (py::ssize_t i = 0; i < count; ++i, start += step) {
                     items.append(py::cast(&list.glyphs[static_cast<std::size_t>(start)],
                                           py::return_value_policy::reference_internal, self));
                 }
                 return items;
             })
        .def(
            "__iter__",
            [](const GlyphList& list) {
                // The iterator holds positions in the vector, so keep_alive below ties the list to
                // it; each Glyph it yields in turn keeps the iterator.
                return py::make_iterator<py::return_value_policy::reference_internal>(
                    list.glyphs.begin(), list.glyphs.end());
            },
            py::keep_alive<0, 1>())
        .def_property_readonly(
            "boxes", &boxes_of,
            "The boxes, an int32 array of one row (x, y, width, height) a glyph.")
        .def_property_readonly("areas", &areas_of, "The pixel counts, an int64 array.")
        .def("__repr__", [](const GlyphList& list) {
            return "<" + std::to_string(list.glyphs.size()) + " glyphs>";
        });

    // A component has at least one pixel, so the default min_area of 0 leaves none out. A number
    // that does not fit in 32 bits is refused by pybind11 with a TypeError before the function
    // runs.
    module.def("glyphs", &glyphs, py::arg("page"), py::arg("min_area") = 0,
               py::arg("order") = "completion",
               "The glyphs of the page's components of more than min_area pixels, as the\n"
               "labeling finds them complete ('completion', row by row from the top) or by\n"
               "text ('text', equal texts in the order of their first pixels).\n\n"
               "TypeError for anything but a numpy array of uint8, ValueError for another number\n"
               "of dimensions or more than 2147483647 pixels, MemoryError where the system has\n"
               "no more. The labeling runs without the interpreter's lock.");
    module.def("rank", &rank, py::arg("pages"), py::arg("k"), py::arg("min_area") = 0,
               "The glyph of rank k (from 1) among the glyphs of more than min_area pixels of\n"
               "every page, file names or arrays, or None where there is no such glyph: the\n"
               "line `glyphrank LIST K MIN_AREA` prints, without its newline. A file that cannot\n"
               "be read raises OSError with its name.");
    module.def("ranks", &ranks, py::arg("pages"), py::arg("first"), py::arg("last"),
               py::arg("min_area") = 0,
               "The glyphs of ranks first to last (inclusive), in one pass over the pages: as\n"
               "many as there are.");
}
