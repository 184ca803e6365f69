"""The servers' .txt with extensions: what zorvtool writes and zorv.server_txt
gives, read back as a server reads it; and the example rotation script."""
import ast
import os
import pathlib
import subprocess
import sys

import pytest

import zorv
from conftest import program, run

# Where the teams start on the map as drawn (fort east), (x0, y0, x1, y1) inclusive.
START_REGIONS = {"blue": (16, 128, 128, 384), "green": (384, 128, 495, 384)}


def turned(region, fort):
    """The region on a map turned so that the fort stands on that side."""
    x0, y0, x1, y1 = region
    corners = {
        "east": lambda x, y: (x, y),
        "west": lambda x, y: (511 - x, 511 - y),
        "north": lambda x, y: (y, 511 - x),
        "south": lambda x, y: (511 - y, x),
    }[fort]
    (ax, ay), (bx, by) = corners(x0, y0), corners(x1, y1)
    return (min(ax, bx), min(ay, by), max(ax, bx), max(ay, by))


def server_values(data):
    """The file's assignments as a server reads them: each right-hand side through ast.literal_eval."""
    values = {}
    for node in ast.parse(data.decode("utf-8")).body:
        assert isinstance(node, ast.Assign) and len(node.targets) == 1, ast.dump(node)
        values[node.targets[0].id] = ast.literal_eval(node.value)
    return values


def read_as_a_server(path):
    return server_values(pathlib.Path(path).read_bytes())


def expected_extensions(seed, fort="east", relief=1.0, sea=0, trees=1.0, no_fort=False):
    return {"zorv": {"seed": seed, "fort": fort, "relief": relief, "sea": sea, "trees": trees, "no_fort": no_fort,
                     "start_regions": {name: turned(area, fort) for name, area in START_REGIONS.items()}}}


CASES = [
    (7, {}),
    (-5, dict(fort="north", relief=2.0)),
    (3000000000, dict(fort="west", trees=0.3, no_fort=True)),
    (1, dict(fort="south", relief=0.25, trees=0.0)),
    (3, dict(relief=4.0, sea=6)),
]


@pytest.mark.parametrize("seed, settings", CASES)
def test_export_extensions_give_back_the_settings(seed, settings, tmp_path, fresh_map):
    target = tmp_path / "island.txt"
    run(program("zorvtool"), "export", str(fresh_map), "-o", str(target), "--seed", str(seed), "--extensions",
        *setting_words(settings))
    values = read_as_a_server(target)
    wrapped = seed - 2**32 if seed > 2**31 - 1 else seed
    assert values["extensions"] == expected_extensions(wrapped, **settings)
    assert values["name"] == "island"
    assert target.read_bytes() == zorv.server_txt("island", seed, **settings)


def test_generate_txt_extensions(tmp_path):
    run(program("zorvtool"), "generate", "-q", "3,4", "-o", str(tmp_path / "zorv-{seed}.vxl"), "--txt",
        "--extensions", "--fort", "north")
    for seed in (3, 4):
        values = read_as_a_server(tmp_path / f"zorv-{seed}.txt")
        assert values["extensions"] == expected_extensions(seed, fort="north")


def test_extensions_are_left_out_unless_asked_for(tmp_path, fresh_map):
    target = tmp_path / "plain.txt"
    run(program("zorvtool"), "export", str(fresh_map), "-o", str(target))
    assert "extensions" not in read_as_a_server(target)
    assert target.read_bytes() == zorv.server_txt("plain", extensions=False)
    assert server_values(zorv.server_txt("plain"))["extensions"]["zorv"]["seed"] is None


@pytest.mark.parametrize("arguments, message", [
    (["export", "MAP", "-o", "OUT.vox", "--extensions"], "--extensions applies only to --format txt"),
    (["generate", "1", "-o", "OUT.vxl", "--extensions"], "--extensions applies only with --txt"),
])
def test_extensions_without_a_txt_are_a_usage_error(arguments, message, tmp_path, fresh_map):
    words = [str(fresh_map) if w == "MAP" else str(tmp_path / w) if w.startswith("OUT") else w for w in arguments]
    result = subprocess.run([program("zorvtool"), *words], capture_output=True, text=True)
    assert result.returncode == 2 and message in result.stderr
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("name", [None, 7, pathlib.Path("zorv-7")], ids=["None", "int", "Path"])
def test_a_name_that_is_not_text_is_a_type_error_naming_its_type(name):
    with pytest.raises(TypeError, match=f"name must be str, not {type(name).__name__}"):
        zorv.server_txt(name, 7)


def test_the_example_rotation_writes_each_rounds_map_and_txt(tmp_path):
    script = pathlib.Path(os.environ.get("ZORV_EXAMPLES", pathlib.Path(__file__).parents[2] / "examples"))
    result = subprocess.run([sys.executable, str(script / "server_rotation.py"), str(tmp_path), "2"],
                            capture_output=True, text=True, check=True)
    assert result.stdout.split() == ["zorv-1", "zorv-2"]
    assert (tmp_path / "next-seed").read_text() == "3\n"
    for seed, fort in [(1, "north"), (2, "west")]:
        assert (tmp_path / f"zorv-{seed}.vxl").read_bytes() == zorv.generate_vxl(seed, fort=fort)
        assert read_as_a_server(tmp_path / f"zorv-{seed}.txt")["extensions"] == expected_extensions(seed, fort=fort)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["next-seed", "zorv-1.txt", "zorv-1.vxl", "zorv-2.txt",
                                                         "zorv-2.vxl"]


def setting_words(settings):
    words = []
    for name, value in settings.items():
        if name == "no_fort":
            words += ["--no-fort"] if value else []
        else:
            words += [f"--{name}", str(value)]
    return words


@pytest.fixture(scope="module")
def fresh_map(tmp_path_factory):
    path = tmp_path_factory.mktemp("map") / "map.vxl"
    path.write_bytes(zorv.generate_vxl(2, threads=2))
    return path
