# Type hints for the package zorv; tests/python checks them against the module.
import os
from collections.abc import Mapping
from typing import Literal, TypedDict, Union, Unpack

import numpy
import numpy.typing

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

SEED_MIN: int
SEED_MAX: int
SETTINGS: Mapping[str, object]

class Settings(TypedDict, total=False):
    """The map settings, each a keyword of generate_vxl, generate, survey and server_txt."""
    fort: Literal["east", "west", "north", "south"]
    relief: float
    sea: int
    trees: float
    no_fort: bool

class MapError(ValueError):
    offset: int
    column: tuple[int, int] | None

class Map:
    def solid(self) -> numpy.typing.NDArray[numpy.bool_]: ...
    def top_colours(self) -> numpy.typing.NDArray[numpy.uint32]: ...
    def ground_height(self) -> numpy.typing.NDArray[numpy.int16]: ...
    def colour(self, x: int, y: int, z: int) -> int | None: ...
    def to_vxl(self) -> bytes: ...
    def write(self, path: _Path) -> None: ...

def generate_vxl(seed: int, *, start_regions: bool = False, threads: int = 0, **settings: Unpack[Settings]) -> bytes: ...
def generate(seed: int, *, start_regions: bool = False, threads: int = 0, **settings: Unpack[Settings]) -> Map: ...
def survey(seed: int, *, start_regions: bool = False, **settings: Unpack[Settings]) -> dict[str, object]: ...
def read_vxl(source: bytes | bytearray | memoryview | _Path) -> Map: ...
def server_txt(name: str, seed: int | None = None, *, extensions: bool = True, **settings: Unpack[Settings]) -> bytes: ...
def write_file(path: _Path, data: bytes | bytearray | memoryview) -> None: ...
