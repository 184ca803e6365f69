"""zorv.generate_vxl and zorv.generate give the tools' bytes, and refuse what the tools refuse."""
import hashlib
import subprocess
import sys
import textwrap

import pytest

import zorv
from conftest import golden_maps, program, run


@pytest.mark.parametrize("seed, start_regions, sha256", golden_maps())
def test_golden_maps(seed, start_regions, sha256):
    assert hashlib.sha256(zorv.generate_vxl(seed, start_regions=start_regions)).hexdigest() == sha256


def test_no_fort_gives_the_terrain_and_vegetation_reference():
    # The SHA-256 of seed 1's terrain-and-vegetation reference file, as the C++ settings tests pin it.
    assert (hashlib.sha256(zorv.generate_vxl(1, no_fort=True)).hexdigest() ==
            "a5b7fa6320a99925ec5fabfb591e065544f33e0578d04d1953a475a93d731680")


def test_seeds_above_the_signed_range_wrap_as_zorvgen_wraps_them():
    assert zorv.generate_vxl(3000000000, threads=2) == zorv.generate_vxl(-1294967296, threads=2)


SETTINGS = [
    dict(fort="north", relief=2.5, trees=0.5),
    dict(fort="west", relief=0.25, trees=3, no_fort=True),
    dict(relief=4, sea=6),
    dict(fort="south", start_regions=True),
]


def tool_words(settings):
    words = []
    for name, value in settings.items():
        flag = "--" + name.replace("_", "-")
        if value is True:
            words.append(flag)
        elif value is not False:
            words += [flag, str(value)]
    return words


@pytest.mark.parametrize("settings", SETTINGS, ids=lambda s: "-".join(f"{k}={v}" for k, v in s.items()))
def test_settings_give_zorvtool_generates_bytes(settings, tmp_path):
    target = tmp_path / "map.vxl"
    run(program("zorvtool"), "generate", "-q", "5", "-o", str(target), *tool_words(settings))
    made = zorv.generate_vxl(5, **settings)
    assert made == target.read_bytes()
    assert zorv.generate(5, **settings).to_vxl() == made
    assert zorv.generate_vxl(5, threads=1, **settings) == made


def test_default_settings_name_the_seeds_usual_map():
    assert zorv.generate_vxl(1, fort="east", relief=1.0, trees=1, no_fort=False) == zorv.generate_vxl(1)


@pytest.mark.parametrize("seed", [4294967296, -2147483649, 1.0, True, "7", None])
def test_bad_seeds_are_refused_naming_the_value(seed):
    with pytest.raises(ValueError, match="seed must be a whole number from -2147483648 to 4294967295, not " +
                       repr(seed).replace(".", r"\.")):
        zorv.generate_vxl(seed)


@pytest.mark.parametrize("settings, message", [
    (dict(relief=5), "relief must be a number from 0.25 to 4, not '5'"),
    (dict(sea=33), "sea must be a whole number from 0 to 32, not '33'"),
    (dict(relief=float("nan")), "relief must be a number from 0.25 to 4, not 'nan'"),
    (dict(trees=-0.5), "trees must be a number from 0 to 3, not '-0.5'"),
    (dict(fort="up"), "fort must be east, west, north or south, not 'up'"),
    (dict(fort=3), "fort must be east, west, north or south, not '3'"),
    (dict(no_fort="yes"), "no-fort must be true or false, not 'yes'"),
    (dict(start_regions=1), "start_regions must be True or False, not 1"),
    (dict(threads=-1), "threads must be a whole number from 0"),
    (dict(relief=[1]), "relief must be float, not \\[1\\]"),
])
def test_bad_settings_are_refused_with_the_librarys_message(settings, message):
    for call in (zorv.generate_vxl, zorv.generate):
        with pytest.raises(ValueError, match=message):
            call(1, **settings)


def test_unknown_keywords_are_refused_as_python_refuses_them():
    with pytest.raises(TypeError, match="height"):
        zorv.generate_vxl(1, height=3)
    with pytest.raises(TypeError):
        zorv.generate_vxl(1, "north")


def test_running_out_of_memory_is_a_memory_error():
    # Address space for the interpreter as it stands and hardly more: a map's
    # fields and buffers cannot be had.
    script = textwrap.dedent("""
        import resource, zorv
        size = int(next(l for l in open("/proc/self/status") if l.startswith("VmSize")).split()[1]) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (size + (2 << 20),) * 2)
        for call in (zorv.generate_vxl, zorv.generate):
            try:
                call(1, threads=1)
            except MemoryError:
                print("MemoryError")
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert result.stdout.split() == ["MemoryError", "MemoryError"], result.stderr
