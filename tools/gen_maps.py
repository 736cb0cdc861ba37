#!/usr/bin/env python3
"""Writes the map templates under assets/Maps/ (one JSON per map of the map catalogue).

Deterministic: each map has its own seed, so re-running reproduces the same files. Edit the
MAPS table and run `tools/gen_maps.py` from the repository root.
"""
import json
import math
import random
from pathlib import Path

# name, side in blocks, seed, tree count, tree kinds with weights, palette
MAPS = [
    ("Meadow", 40, 11, 46, [("Oak", 3), ("Pine", 2), ("Bush", 4)], "Meadow"),
    ("Desert", 32, 23, 24, [("Cactus", 5), ("Palm", 2)], "Desert"),
    ("Tundra", 36, 37, 34, [("Pine", 5), ("Bush", 2)], "Tundra"),
    ("Orchard", 40, 41, 64, [("Apple", 4), ("Oak", 2), ("Bush", 2)], "Orchard"),
]

# Trees: level decides the experience they pay (TreeAttrCfg); size and mass make them stand.
TREE_KINDS = {
    "Bush": {"Model": "Props/Bush", "LvId": 1, "Mass": 3.0, "Size": [0.5, 0.6, 0.5]},
    "Cactus": {"Model": "Props/Cactus", "LvId": 1, "Mass": 4.0, "Size": [0.3, 1.4, 0.3]},
    "Oak": {"Model": "Props/Oak", "LvId": 2, "Mass": 8.0, "Size": [0.4, 2.2, 0.4]},
    "Pine": {"Model": "Props/Pine", "LvId": 2, "Mass": 6.0, "Size": [0.35, 2.6, 0.35]},
    "Palm": {"Model": "Props/Palm", "LvId": 3, "Mass": 7.0, "Size": [0.35, 3.0, 0.35]},
    "Apple": {"Model": "Props/AppleTree", "LvId": 3, "Mass": 9.0, "Size": [0.45, 2.4, 0.45]},
}

TRACKS = {
    "Tracks/Clod": {"Model": "Props/Clod", "Scale": 0.18},
    "Tracks/Pebble": {"Model": "Props/Pebble", "Scale": 0.12},
    "Tracks/Tuft": {"Model": "Props/Tuft", "Scale": 0.15},
}


def layer(palette, top):
    # The top layer is the thin coloured surface; the middle layer is the soil that carries the
    # collision meshes, the fall-credit trigger boxes and the hole grid.
    return {
        "BlockMat": f"Materials/{palette}{'Top' if top else 'Soil'}",
        "BlockSize": 1.0,
        "SimplifyEpsilonPercent": 1.5,
        "Depth": 0.1 if top else 1.0,
        "IsNeedPhyCollider": not top,
        "IsNeedPhyTrigger": not top,
        "IsSurface": top,
        "IsSyncData": not top,
        "Position": [0.0, 0.002 if top else 0.0, 0.0],
    }


def trees(rng, side, count, kinds):
    names = [k for k, w in kinds for _ in range(w)]
    placed = []
    tries = 0
    while len(placed) < count and tries < count * 200:
        tries += 1
        x = round(rng.uniform(1.5, side - 1.5), 2)
        z = round(rng.uniform(1.5, side - 1.5), 2)
        # Keep the middle clear for the spawn crowd and trees apart from each other.
        if abs(x - side / 2) < 3 and abs(z - side / 2) < 3:
            continue
        if any((x - px) ** 2 + (z - pz) ** 2 < 2.0 ** 2 for px, pz, _ in placed):
            continue
        placed.append((x, z, rng.choice(names)))
    return [
        {"Kind": k, "LvId": TREE_KINDS[k]["LvId"], "Position": [x, 0.0, z],
         "Yaw": round(rng.uniform(0, 360), 1)}
        for x, z, k in placed
    ]


def decorations(rng, side, palette):
    # A ring of props just outside the field: scenery only, no physics.
    props = {"Meadow": ["Rock", "Flower", "Fence"], "Desert": ["Rock", "Bones", "Dune"],
             "Tundra": ["IceRock", "Snowdrift"], "Orchard": ["Fence", "Basket", "Rock"]}[palette]
    out = []
    for i in range(side):
        a = 2 * math.pi * i / side
        r = side * 0.75 + rng.uniform(0, 3)
        out.append({"Model": f"Props/{rng.choice(props)}",
                    "Position": [round(side / 2 + r * math.cos(a), 2), 0.0,
                                 round(side / 2 + r * math.sin(a), 2)],
                    "Yaw": round(rng.uniform(0, 360), 1), "Scale": round(rng.uniform(0.8, 1.4), 2)})
    return out


def decals(rng, side):
    return [{"Model": "Decals/GrassPatch",
             "Position": [round(rng.uniform(0, side), 2), 0.004, round(rng.uniform(0, side), 2)],
             "Yaw": round(rng.uniform(0, 360), 1), "Scale": round(rng.uniform(0.6, 1.6), 2)}
            for _ in range(side)]


def build(name, side, seed, tree_count, kinds, palette):
    rng = random.Random(seed)
    return {
        "MapWidth": float(side),
        "MapHeight": float(side),
        "XCnt": side,
        "ZCnt": side,
        "TopLayer": layer(palette, True),
        "MidLayer": layer(palette, False),
        # The floor of every hole. Its top sits 0.6 below the surface, so a digger lying at the
        # bottom still reaches through the ground line and a refill lifts it back up.
        "Bottom": {"Name": "地底层", "Center": [side / 2, -1.1, side / 2], "Size": [side, 1.0, side]},
        # Anything that leaves the field falls past the bottom into this volume.
        "DeadTriggers": [{"Name": "DeadTrigger", "Center": [side / 2, -8.0, side / 2],
                          "Size": [side + 60.0, 4.0, side + 60.0]}],
        "TreeKinds": TREE_KINDS,
        "Trees": trees(rng, side, tree_count, kinds),
        "TrackTemplates": TRACKS,
        "TrackUnitTemplateList": sorted(TRACKS),
        "Decorations": decorations(rng, side, palette),
        "DecalLayer": decals(rng, side),
    }


def main():
    out = Path(__file__).resolve().parent.parent / "assets" / "Maps"
    out.mkdir(parents=True, exist_ok=True)
    for entry in MAPS:
        data = build(*entry)
        (out / f"{entry[0]}.json").write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n",
                                             encoding="utf-8")


if __name__ == "__main__":
    main()
