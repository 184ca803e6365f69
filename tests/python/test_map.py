"""zorv.Map's arrays, colours and files; zorv.read_vxl and its refusals."""
import errno
import json

import numpy
import pytest

import zorv
from conftest import program, read_vxl_columns, run


@pytest.fixture(scope="module")
def seed_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("maps") / "zorv-42.vxl"
    run(program("zorvgen"), "-s", "42", "-o", str(path))
    return path


@pytest.fixture(scope="module")
def made():
    return zorv.generate(42)


def test_arrays_agree_with_an_independent_read_of_the_file(made, seed_file):
    solid, top = read_vxl_columns(seed_file.read_bytes())
    assert made.solid().shape == (512, 512, 64) and made.solid().dtype == numpy.bool_
    assert numpy.array_equal(made.solid(), solid)
    assert made.top_colours().dtype == numpy.uint32
    assert numpy.array_equal(made.top_colours(), top)
    heights = made.ground_height()
    assert heights.dtype == numpy.int16
    expected = numpy.where(solid.any(axis=2), 63 - numpy.argmax(solid[:, :, ::-1], axis=2), -1)
    assert numpy.array_equal(heights, expected)


def test_arrays_agree_with_zorvtool_info(made, seed_file):
    info = json.loads(run(program("zorvtool"), "info", "--json", str(seed_file)))
    heights = made.ground_height()
    assert int(made.solid().sum()) == info["solid_voxels"]
    assert int((heights < 0).sum()) == info["empty_columns"]
    assert numpy.bincount(heights[heights >= 0], minlength=64).tolist() == info["height_histogram"]


def test_read_vxl_gives_back_the_generated_map(made, seed_file):
    for source in (seed_file, str(seed_file), seed_file.read_bytes(), bytearray(seed_file.read_bytes())):
        read = zorv.read_vxl(source)
        assert read.to_vxl() == seed_file.read_bytes()
        assert numpy.array_equal(read.solid(), made.solid())
        assert numpy.array_equal(read.top_colours(), made.top_colours())


def test_colour_of_a_voxel(made):
    heights, tops = made.ground_height(), made.top_colours()
    for x, y in [(0, 0), (100, 200), (511, 511), (450, 250)]:
        assert made.colour(x, y, int(heights[x, y])) == tops[x, y]
        assert made.colour(x, y, 63) is None
    assert made.colour(0, 0, 0) is not None  # the bottom layer is solid everywhere
    for coordinates in [(-1, 0, 0), (512, 0, 0), (0, 512, 0), (0, 0, 64), (2**40, 0, 0), (0, -2**40, 0)]:
        with pytest.raises(IndexError):
            made.colour(*coordinates)


def test_a_column_of_air_has_no_height_and_no_colour():
    original = zorv.generate_vxl(1)
    # Column (0, 0) becomes the single span of an empty column; the next column starts where it ended.
    assert original[0] == 0
    empty = bytes([0, 64, 63, 0]) + original[4 * (original[2] - original[1] + 2):]
    read = zorv.read_vxl(empty)
    assert read.ground_height()[0, 0] == -1 and read.top_colours()[0, 0] == 0
    assert not read.solid()[0, 0].any()
    # Its neighbour's voxels face the air now, so the file written back stores their colours too.
    assert numpy.array_equal(zorv.read_vxl(read.to_vxl()).solid(), read.solid())


def test_a_stored_colour_of_zero_keeps_its_voxel_solid():
    original = bytearray(zorv.generate_vxl(1))
    # Column (0, 0) is one span; its first colour is its top voxel's.
    original[4:8] = bytes(4)
    read = zorv.read_vxl(bytes(original))
    top = int(read.ground_height()[0, 0])
    assert read.solid()[0, 0, top] and read.colour(0, 0, top) == 0
    # A map voxel of colour 0 would be air: the fourth byte becomes 1, black stays black.
    assert read.to_vxl()[4:8] == bytes([0, 0, 0, 1])


@pytest.mark.parametrize("cut, message", [
    (0, r"^offset 0, column \(0, 0\): "),
    (3, r"^offset 0, column \(0, 0\): "),
    (1000, r"^offset 1000, column \(125, 0\): file ends after 125 of 262144 columns"),
])
def test_read_vxl_refuses_a_truncated_file_with_the_offset(seed_file, cut, message):
    with pytest.raises(zorv.MapError, match=message) as refused:
        zorv.read_vxl(seed_file.read_bytes()[:cut])
    assert isinstance(refused.value, ValueError)
    assert refused.value.offset == int(str(refused.value).split()[1].rstrip(","))
    assert refused.value.column is not None


def test_read_vxl_refuses_trailing_bytes_as_zorvtool_check_does(seed_file, tmp_path):
    broken = tmp_path / "broken.vxl"
    broken.write_bytes(seed_file.read_bytes() + b"\0")
    with pytest.raises(zorv.MapError) as refused:
        zorv.read_vxl(broken)
    checked = __import__("subprocess").run([program("zorvtool"), "check", str(broken)], capture_output=True, text=True)
    assert checked.returncode == 1
    assert f"{broken}: malformed: {refused.value}" in checked.stdout


def test_read_vxl_of_a_missing_file_is_an_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        zorv.read_vxl(tmp_path / "missing.vxl")


def test_write_gives_the_file_of_zorvgen(made, seed_file, tmp_path):
    target = tmp_path / "written.vxl"
    target.write_bytes(b"old")
    made.write(target)
    assert target.read_bytes() == seed_file.read_bytes()
    made.write(str(tmp_path / "as-text.vxl"))
    assert (tmp_path / "as-text.vxl").read_bytes() == seed_file.read_bytes()


def test_write_failures_are_os_errors_with_errno(made, tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        made.write(tmp_path / "no-folder" / "map.vxl")
    assert missing.value.errno == errno.ENOENT
    assert missing.value.filename == str(tmp_path / "no-folder" / "map.vxl")
    with pytest.raises(IsADirectoryError):
        made.write(tmp_path)
    with pytest.raises(ValueError):
        made.write("with\0nul")
    assert sorted(p.name for p in tmp_path.iterdir()) == []  # nothing half-written left behind


@pytest.mark.parametrize("data", [5, "text", [65, 66], None], ids=["int", "str", "list", "None"])
def test_write_file_refuses_data_that_is_not_bytes(data, tmp_path):
    target = tmp_path / "data.bin"
    with pytest.raises(TypeError, match=f"data must be bytes, bytearray or memoryview, not {type(data).__name__}"):
        zorv.write_file(target, data)
    assert not target.exists()


@pytest.mark.parametrize("data", [b"abc", bytearray(b"abc"), memoryview(b"xaxbxc")[1::2],
                                  numpy.frombuffer(b"abc", dtype=numpy.uint8)],
                         ids=["bytes", "bytearray", "strided memoryview", "numpy"])
def test_write_file_writes_bytes_like_data(data, tmp_path):
    zorv.write_file(tmp_path / "data.bin", data)
    assert (tmp_path / "data.bin").read_bytes() == b"abc"


def test_arrays_are_fresh_copies(made):
    solid = made.solid()
    solid[:] = False
    assert made.solid().any()
