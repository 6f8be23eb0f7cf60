# SPDX-License-Identifier: MIT
# Type stubs of the glyphrank module, for editors and type checkers.
import os
from typing import Iterable, Literal, Optional, Union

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

def glyphs(
    page: numpy.typing.NDArray[numpy.uint8],
    min_area: int = 0,
    order: Literal["completion", "text"] = "completion",
) -> list[Glyph]:
    """The glyphs of the page's components of more than min_area pixels."""

def rank(pages: Iterable[Page], k: int, min_area: int = 0) -> Optional[str]:
    """The glyph of rank k among the glyphs of every page, or None."""

def ranks(pages: Iterable[Page], first: int, last: int, min_area: int = 0) -> list[str]:
    """The glyphs of ranks first to last, as many as there are."""
