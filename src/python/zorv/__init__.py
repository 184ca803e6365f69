"""zorv: random voxel maps of 512 x 512 columns of 64 voxels from a 32-bit seed.

The same seed and settings give the same map, byte for byte, as zorvgen and
zorvtool generate make it. Maps are made with the GIL released, so threads make
maps side by side.

    import zorv
    data = zorv.generate_vxl(7, fort="north")     # the VXL file's bytes
    world = zorv.generate(7)                      # a zorv.Map
    heights = world.ground_height()               # numpy int16 [x, y]
    facts = zorv.survey(7, relief=2.0)            # zorvtool survey's columns
"""
import functools
import inspect
import json
import numbers
import os
import types

from . import _zorv
from ._zorv import Map, MapError

Map.__module__ = MapError.__module__ = __name__

__all__ = ["Map", "MapError", "generate", "generate_vxl", "read_vxl", "survey", "server_txt", "write_file",
           "SEED_MIN", "SEED_MAX", "SETTINGS"]

# Seeds as the tools read them: above 2147483647 they wrap to 32 bits as
# zorvgen -s wraps them (3000000000 is the seed -1294967296).
SEED_MIN = -2147483648
SEED_MAX = 4294967295

# The map settings as keywords, with their defaults; the library reads each by
# its keyword with "-" for "_" (no_fort is "no-fort") and checks its range. A
# new setting is one more line here.
SETTINGS = types.MappingProxyType({
    "fort": "east",
    "relief": 1.0,
    "sea": 0,
    "trees": 1.0,
    "no_fort": False,
})

_MAX_THREADS = 2**31 - 1


def _wrapped_seed(seed):
    if isinstance(seed, bool) or not isinstance(seed, numbers.Integral) or not SEED_MIN <= seed <= SEED_MAX:
        raise ValueError(f"seed must be a whole number from {SEED_MIN} to {SEED_MAX}, not {seed!r}")
    seed = int(seed)
    return seed - 2**32 if seed > 2**31 - 1 else seed


def _setting_text(name, value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))  # the shortest text that reads back as the same double
    if isinstance(value, str):
        return value
    raise ValueError(f"{name} must be {type(SETTINGS[name]).__name__}, not {value!r}")


def _setting_texts(arguments):
    return [(name.replace("_", "-"), _setting_text(name, arguments[name])) for name in SETTINGS]


def _flag(name, value):
    if not isinstance(value, bool):
        raise ValueError(f"{name} must be True or False, not {value!r}")
    return value


def _thread_count(threads):
    if isinstance(threads, bool) or not isinstance(threads, numbers.Integral) or not 0 <= threads <= _MAX_THREADS:
        raise ValueError(f"threads must be a whole number from 0 (automatic) to {_MAX_THREADS}, not {threads!r}")
    return int(threads)


def _keywords(*, threads):
    """Gives the function its signature: the seed, then keyword-only settings.

    The wrapped function receives the wrapped seed and the bound arguments.
    """
    keyword = inspect.Parameter.KEYWORD_ONLY
    parameters = [inspect.Parameter("seed", inspect.Parameter.POSITIONAL_OR_KEYWORD, annotation=int),
                  inspect.Parameter("start_regions", keyword, default=False, annotation=bool)]
    parameters += [inspect.Parameter(name, keyword, default=default, annotation=type(default))
                   for name, default in SETTINGS.items()]
    if threads:
        parameters.append(inspect.Parameter("threads", keyword, default=0, annotation=int))

    def decorate(function):
        signature = inspect.Signature(parameters, return_annotation=inspect.signature(function).return_annotation)

        @functools.wraps(function)
        def with_keywords(*args, **kwargs):
            bound = signature.bind(*args, **kwargs)
            bound.apply_defaults()
            return function(_wrapped_seed(bound.arguments["seed"]), bound.arguments)

        with_keywords.__signature__ = signature
        return with_keywords

    return decorate


@_keywords(threads=True)
def generate_vxl(seed, arguments) -> bytes:
    """The VXL file of the seed's map, the same bytes as zorvgen and zorvtool generate write.

    seed: a whole number from -2147483648 to 4294967295; above 2147483647 it
      wraps to 32 bits as zorvgen -s wraps it (3000000000 is -1294967296).
    start_regions: paint the outlines of the two start regions (zorvgen -d).
    fort: the side the fort stands on: "east" (high x), "west", "north" (low y)
      or "south" (high y); the map is turned about its centre.
    relief: 0.25 to 4; heights away from the fort site scaled (1 is the usual map).
    sea: 0 to 32 whole voxels; the land away from the fort site lowered, held at
      the bottom layer (water), so low ground floods (0 is the usual map).
    trees: 0 to 3; the vegetation's density scaled (0 is bare land).
    no_fort: leave the fort out; its levelled site stays as a clearing.
    threads: worker threads, 0 choosing from the cores free now; the map is the
      same bytes at every count.

    ValueError for a seed or a setting out of range (with the library's message),
    MemoryError when memory runs out. The GIL is released while the map is made.
    """
    return _zorv.generate_vxl(seed, _flag("start_regions", arguments["start_regions"]),
                              _thread_count(arguments["threads"]), _setting_texts(arguments))


@_keywords(threads=True)
def generate(seed, arguments) -> Map:
    """The seed's map as a zorv.Map; the keywords are those of generate_vxl.

    map.to_vxl() gives generate_vxl's bytes; map.solid(), top_colours() and
    ground_height() give numpy arrays indexed [x, y(, z)].
    """
    return _zorv.generate(seed, _flag("start_regions", arguments["start_regions"]),
                          _thread_count(arguments["threads"]), _setting_texts(arguments))


@_keywords(threads=False)
def survey(seed, arguments) -> dict:
    """The numbers zorvtool survey gives for the seed's map, as a dict of its columns.

    The keys and values are those of zorvtool survey --json (seed, fort_side,
    relief, ..., sha256); no file is written. The keywords are those of
    generate_vxl; the map is made on the calling thread alone.
    """
    row = _zorv.survey_json(seed, _flag("start_regions", arguments["start_regions"]), _setting_texts(arguments))
    return json.loads(row)


def read_vxl(source) -> Map:
    """Reads a VXL map of 512 x 512 columns: the file's bytes (bytes, bytearray,
    memoryview) or a path (str, bytes or os.PathLike).

    The strict decoder reads it: zorv.MapError (a ValueError) for a malformed
    file, its message naming the byte offset and the column, as zorvtool check
    does (attributes offset and column, the column None for a fault of the
    whole file). OSError for a file that cannot be read. Hidden voxels, whose
    colour a file does not store, take the colour of the nearest stored voxel
    above them, else below (as zorvtool export does).
    """
    if not isinstance(source, (bytes, bytearray, memoryview)):
        with open(os.fspath(source), "rb") as file:
            source = file.read(_zorv.MAX_VXL_SIZE + 1)  # more is refused anyway
    return _zorv.decode_vxl(memoryview(source).cast("B"))


def server_txt(name, seed=None, *, extensions=True, **settings) -> bytes:
    """The servers' metadata file for a map: what zorvtool export --format txt writes.

    name: the map's name (a map file zorv-7.vxl has the name zorv-7).
    seed: the seed it was made from, or None.
    extensions: also carry the seed, the settings and the start regions as
      extensions = {'zorv': {...}} (zorvtool's --extensions).
    settings: the keywords fort, relief, sea, trees and no_fort of generate_vxl.
    """
    if not isinstance(name, (str, bytes)):
        raise TypeError(f"name must be str, not {type(name).__name__}")
    unknown = set(settings) - set(SETTINGS)
    if unknown:
        raise TypeError(f"server_txt() got an unexpected keyword argument {sorted(unknown)[0]!r}")
    wrapped = None if seed is None else _wrapped_seed(seed)
    return _zorv.server_txt(name, wrapped, _setting_texts({**SETTINGS, **settings}), _flag("extensions", extensions))


def write_file(path, data) -> None:
    """Writes data (bytes, bytearray or memoryview) to path as the tools write
    every file: a plain file is replaced only once the whole of it is written,
    so a failure leaves the old file, or none. OSError (with errno) on failure,
    TypeError for data that is not bytes-like.
    """
    try:
        view = memoryview(data)
    except TypeError:
        # bytes(data) would take an int as a count of zero bytes and a list as byte values.
        raise TypeError(f"data must be bytes, bytearray or memoryview, not {type(data).__name__}") from None
    _zorv.write_file(path, view.tobytes())
