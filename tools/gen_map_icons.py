#!/usr/bin/env python3
"""Writes the map icons under assets/Sprites/Maps/ (one PNG per map of the map catalogue).

Each icon is the map's template seen from above: the slab in its top colour with a faint block
grid, its soil edge below for depth, grass patches, and every tree as a soft-shadowed crown in
the colours of its model, over the map's sky. Deterministic: the same templates give the same
bytes. Run `tools/gen_map_icons.py` from the repository root after changing a map.
"""
import json
import math
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
SIZE = 256  # pixels a side
MARGIN = 22  # sky around the slab
EDGE = 14  # soil band under the slab


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def shade(c, f):
    return tuple(min(1.0, max(0.0, x * f)) for x in c)


def colours(node, out):
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "Color" and isinstance(value, str):
                out.append(hex_rgb(value))
            else:
                colours(value, out)
    elif isinstance(node, list):
        for value in node:
            colours(value, out)
    return out


def crown_colours(model):
    """The model's greenest colour for the crown and its first bright non-green one (fruit or
    blossom), from its description."""
    found = colours(json.loads((ASSETS / (model + ".json")).read_text()), [])
    greens = [c for c in found if c[1] > c[0] and c[1] > c[2]]
    crown = max(greens, key=lambda c: c[1]) if greens else found[-1]
    accents = [c for c in found if c[0] > 0.85 and c[1] < 0.6]
    return crown, (accents[0] if accents else None)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]

    def blend(self, x, y, rgb, a):
        if a <= 0.0 or not (0 <= x < self.size and 0 <= y < self.size):
            return
        r, g, b, da = self.px[y][x]
        out_a = a + da * (1.0 - a)
        if out_a <= 0.0:
            return
        mixed = tuple((c * a + d * da * (1.0 - a)) / out_a for c, d in zip(rgb, (r, g, b)))
        self.px[y][x] = (*mixed, out_a)

    def disc(self, cx, cy, radius, rgb, alpha=1.0, soft=1.2, clip=None):
        r = int(radius + soft + 1)
        for y in range(int(cy) - r, int(cy) + r + 1):
            for x in range(int(cx) - r, int(cx) + r + 1):
                if clip is not None and not (clip[0] <= x < clip[2] and clip[1] <= y < clip[3]):
                    continue
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = min(1.0, max(0.0, (radius - d) / soft + 0.5))
                self.blend(x, y, rgb, a * alpha)

    def png(self):
        rows = b""
        for row in self.px:
            rows += b"\x00" + bytes(
                int(round(max(0.0, min(1.0, v)) * 255)) for p in row for v in p)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def rounded_inside(x, y, size, radius):
    """Coverage of pixel (x, y) inside a square of `size` with rounded corners."""
    cx = min(max(x + 0.5, radius), size - radius)
    cy = min(max(y + 0.5, radius), size - radius)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    return min(1.0, max(0.0, radius - d + 0.5))


def icon(name, entry_icon):
    tpl = json.loads((ASSETS / "Maps" / (name + ".json")).read_text())
    look = json.loads((ASSETS / "Looks" / (name + ".json")).read_text())
    top = hex_rgb(json.loads((ASSETS / (tpl["TopLayer"]["BlockMat"] + ".json")).read_text())["Color"])
    soil = hex_rgb(json.loads((ASSETS / (tpl["MidLayer"]["BlockMat"] + ".json")).read_text())["Color"])
    sky_top, sky_low = hex_rgb(look["SkyTop"]), hex_rgb(look["SkyHorizon"])
    canvas = Canvas(SIZE)

    # Sky in a rounded tile.
    for y in range(SIZE):
        sky = mix(sky_top, sky_low, y / (SIZE - 1))
        for x in range(SIZE):
            canvas.blend(x, y, sky, rounded_inside(x, y, SIZE, 28))

    side = SIZE - 2 * MARGIN
    x0 = y0 = MARGIN - EDGE // 2
    width, depth = tpl["MapWidth"], tpl["MapHeight"]
    cells = tpl["XCnt"]
    scale = side / width

    # Soil edge, then the slab with a faint block grid (lighter rims, as in the game).
    for y in range(y0 + side, y0 + side + EDGE):
        t = (y - y0 - side) / EDGE
        for x in range(x0, x0 + side):
            canvas.blend(x, y, shade(soil, 1.0 - 0.35 * t), 1.0)
    block = side / cells
    for y in range(y0, y0 + side):
        for x in range(x0, x0 + side):
            bx, by = (x - x0) / block, (y - y0) / block
            rim = min(bx % 1.0, 1.0 - bx % 1.0, by % 1.0, 1.0 - by % 1.0) * block
            tint = 1.0 + 0.04 * (((int(bx) * 7 + int(by) * 13) % 5) / 4.0 - 0.5)
            light = 1.035 if rim < 0.7 else 1.0
            canvas.blend(x, y, shade(top, tint * light), 1.0)

    def to_px(pos):
        # World x to the right, world z up the picture (the far side at the top).
        return x0 + pos[0] * scale, y0 + (depth - pos[2]) * scale

    for decal in tpl.get("DecalLayer", []):
        px, py = to_px(decal["Position"])
        if x0 <= px < x0 + side and y0 <= py < y0 + side:
            canvas.disc(px, py, 1.2 * decal.get("Scale", 1.0) * scale, shade(top, 0.92), 0.45,
                        2.0, (x0, y0, x0 + side, y0 + side))

    kinds = tpl.get("TreeKinds", {})
    looks = {k: crown_colours(v["Model"]) for k, v in kinds.items()}
    trees = sorted(tpl.get("Trees", []), key=lambda t: -t["Position"][2])  # far ones first
    for tree in trees:
        kind = kinds.get(tree["Kind"])
        if kind is None:
            continue
        crown, accent = looks[tree["Kind"]]
        radius = max(3.0, kind["Size"][0] * 3.0 * scale)
        px, py = to_px(tree["Position"])
        canvas.disc(px + radius * 0.35, py + radius * 0.45, radius, (0.0, 0.0, 0.0), 0.28, 2.0)
        canvas.disc(px, py, radius, shade(crown, 0.82))
        canvas.disc(px - radius * 0.25, py - radius * 0.3, radius * 0.62, crown)
        canvas.disc(px - radius * 0.4, py - radius * 0.45, radius * 0.25, shade(crown, 1.25), 0.8)
        if accent is not None:
            for k in range(3):
                a = tree.get("Yaw", 0.0) / 57.3 + k * 2.1
                canvas.disc(px + math.cos(a) * radius * 0.5, py + math.sin(a) * radius * 0.5,
                            max(1.2, radius * 0.18), accent)

    out = ASSETS / (entry_icon + ".png")
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(canvas.png())
    return out


def main():
    maps = json.loads((ASSETS / "Cfgs" / "MapCfg.json").read_text())["Entries"]
    for entry in maps:
        name = Path(entry["MapRoot"]).name
        print(icon(name, entry["Icon"]).relative_to(ROOT))


if __name__ == "__main__":
    main()
