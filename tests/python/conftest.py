"""Shared pieces of the Python package's tests: the golden maps, the programs
built beside the package, and an independent reader of VXL files."""
import os
import pathlib
import re
import subprocess

import numpy
import pytest

GOLDEN_HEADER = pathlib.Path(__file__).parents[1] / "support" / "golden_maps.h"


def golden_maps():
    """(seed, start_regions, sha256) of every golden map, as the C++ tests pin them."""
    entries = re.findall(r'\{(-?\d+), (true|false), \d+, "([0-9a-f]{64})"\}', GOLDEN_HEADER.read_text())
    assert len(entries) >= 2, f"no golden maps found in {GOLDEN_HEADER}"
    return [(int(seed), regions == "true", sha) for seed, regions, sha in entries]


def program(name):
    path = os.environ.get(name.upper())
    if not path:
        pytest.skip(f"{name.upper()} names no {name} (ctest sets it)")
    return path


def run(*arguments):
    return subprocess.run(arguments, check=True, capture_output=True, text=True).stdout


def read_vxl_columns(data):
    """Solid voxels [x, y, z] (z = 0 at the bottom) and the top voxels' colours
    0xRRGGBB [x, y] of a VXL file, read straight from its spans: a span is solid
    from its top colours' start S down to the next span's air start A (the last
    span down to the bottom), and the file counts z from the top."""
    solid = numpy.zeros((512, 512, 64), dtype=bool)
    top = numpy.zeros((512, 512), dtype=numpy.uint32)
    at = 0
    for y in range(512):
        for x in range(512):
            length, start, end = data[at], data[at + 1], data[at + 2]
            if end >= start:
                top[x, y] = int.from_bytes(data[at + 4:at + 7], "little")
            while length:
                at += 4 * length
                solid[x, y, 64 - data[at + 3]:64 - start] = True
                length, start, end = data[at], data[at + 1], data[at + 2]
            solid[x, y, 0:64 - start] = True
            at += 4 * (end - start + 2)
    assert at == len(data)
    return solid, top
