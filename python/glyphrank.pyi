# SPDX-License-Identifier: MIT
# Type stubs of the glyphrank module, for editors and type checkers.
import os
from typing import Iterable, Iterator, Literal, Optional, Sequence, Union, overload

import numpy
import numpy.typing

__version__: str

Page = Union[str, os.PathLike[str], numpy.typing.NDArray[numpy.uint8]]

class Glyph:
    """A component's glyph: its box, its pixel count and its text."""

    @property
    def x(self) -> int: ...
    @property
    def y(self) -> int: ...
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def area(self) -> int: ...
    @property
    def text(self) -> str: ...

class Glyphs(Sequence[Glyph]):
    """The glyphs of a page: a sequence of Glyph, with their boxes and areas as arrays."""

    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> Glyph: ...
    @overload
    def __getitem__(self, index: slice) -> list[Glyph]: ...
    def __iter__(self) -> Iterator[Glyph]: ...
    @property
    def boxes(self) -> numpy.typing.NDArray[numpy.int32]:
        """One row (x, y, width, height) a glyph."""
    @property
    def areas(self) -> numpy.typing.NDArray[numpy.int64]: ...

def glyphs(
    page: numpy.typing.NDArray[numpy.uint8],
    min_area: int = 0,
    order: Literal["completion", "text"] = "completion",
) -> Glyphs:
    """The glyphs of the page's components of more than min_area pixels."""

def rank(pages: Iterable[Page], k: int, min_area: int = 0) -> Optional[str]:
    """The glyph of rank k among the glyphs of every page, or None."""

def ranks(pages: Iterable[Page], first: int, last: int, min_area: int = 0) -> list[str]:
    """The glyphs of ranks first to last, as many as there are."""
