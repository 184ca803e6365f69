"""Maps are made with the GIL released: threads make them side by side, and
other Python threads keep running meanwhile."""
import hashlib
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import zorv
from conftest import golden_maps


def test_eight_threads_at_once_give_each_seeds_golden_bytes():
    maps = golden_maps()[:8]
    assert len(maps) == 8
    everyone_ready = threading.Barrier(len(maps))

    def make(golden):
        seed, start_regions, _ = golden
        everyone_ready.wait()
        return hashlib.sha256(zorv.generate_vxl(seed, start_regions=start_regions)).hexdigest()

    with ThreadPoolExecutor(len(maps)) as pool:
        sums = list(pool.map(make, maps))
    assert sums == [sha256 for _, _, sha256 in maps]


def test_another_thread_runs_while_a_map_is_made():
    made = {}

    def make():
        made["start"] = time.perf_counter()
        made["map"] = zorv.generate(1, threads=1)
        made["end"] = time.perf_counter()

    worker = threading.Thread(target=make)
    ticks = []
    worker.start()
    while worker.is_alive():
        ticks.append(time.perf_counter())
    worker.join()
    # Were the GIL held, this thread could not run at all in the middle of the call.
    start, end = made["start"], made["end"]
    middle = [t for t in ticks if start + 0.25 * (end - start) < t < start + 0.75 * (end - start)]
    assert len(middle) > 100, f"{len(middle)} ticks in the middle of a {end - start:.3f} s call"
