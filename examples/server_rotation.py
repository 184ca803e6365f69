#!/usr/bin/env python3
"""A game server's map rotation: a fresh map for every round, from the next seed.

Usage: server_rotation.py MAPS_FOLDER [ROUNDS]

Each round writes MAPS_FOLDER/zorv-SEED.vxl and the zorv-SEED.txt the server
reads beside it (its extensions name the seed, the settings and where the teams
start), then prints the map's name. Every file is replaced whole or not at all,
so the server never reads half a map. MAPS_FOLDER/next-seed keeps the place.
"""
import pathlib
import sys

import zorv

FORT_SIDES = ["east", "north", "west", "south"]  # a new side every round


def next_seed(folder):
    place = folder / "next-seed"
    seed = int(place.read_text()) if place.exists() else 1
    zorv.write_file(place, f"{seed + 1}\n".encode())
    return seed


def make_round(folder, seed):
    name, fort = f"zorv-{seed}", FORT_SIDES[seed % len(FORT_SIDES)]
    zorv.write_file(folder / f"{name}.vxl", zorv.generate_vxl(seed, fort=fort))
    zorv.write_file(folder / f"{name}.txt", zorv.server_txt(name, seed, fort=fort))
    return name


if __name__ == "__main__":
    maps = pathlib.Path(sys.argv[1])
    for _ in range(int(sys.argv[2]) if len(sys.argv) > 2 else 1):
        print(make_round(maps, next_seed(maps)))
