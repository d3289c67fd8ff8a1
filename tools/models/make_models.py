#!/usr/bin/env python3
"""Writes the game's models, content/models/*.glb (binary glTF 2.0).

Low-poly models built from boxes, cylinders and wedges, each with normals and
texture coordinates, a material per look and a node hierarchy; the buses'
doors and the people carry node animations. Models are in the game's own
frame: x right, y up, z forward (the front of a vehicle faces +z), metres,
the ground at y = 0.

Materials whose name is one of the decoration places take their look from the
renderer's material instead of their own: "Paint" (its colour and main
texture), "Flag", "Pattern" and "Plate" (its decoration slots).

Run it to write the files; `--check` only compares them with what it would
write and fails when one is stale.
"""
import json
import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "content" / "models"


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


# ---------------------------------------------------------------------------
# Images: small PNG textures written here, embedded in the models.

def png(width, height, pixel):
    """A PNG of width x height RGBA pixels, pixel(x, y) -> (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def facade_png(wall, glass, frame):
    """Two storeys of two windows each: tiled up a building's face."""
    def pixel(x, y):
        wx, wy = x % 16, y % 16
        if 3 <= wx <= 12 and 3 <= wy <= 11:
            if wx in (3, 12) or wy in (3, 11) or wx == 8:
                return frame + (255,)
            shade = 18 if wy < 7 else 0
            return tuple(min(255, c + shade) for c in glass) + (255,)
        if wy >= 13:
            return tuple(max(0, c - 22) for c in wall) + (255,)
        return wall + (255,)
    return png(32, 32, pixel)


# ---------------------------------------------------------------------------
# Geometry


def rotate(v, rot):
    """v turned by Euler angles in degrees (x, then y, then z), as the scenes give them."""
    x, y, z = v
    ax, ay, az = (math.radians(a) for a in rot)
    y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
    x, z = x * math.cos(ay) + z * math.sin(ay), -x * math.sin(ay) + z * math.cos(ay)
    x, y = x * math.cos(az) - y * math.sin(az), x * math.sin(az) + y * math.cos(az)
    return (x, y, z)


class Mesh:
    """Triangles by material: each part one glTF primitive."""

    def __init__(self):
        self.parts = {}

    def part(self, material):
        return self.parts.setdefault(material, ([], [], [], []))

    def quad(self, material, corners, normal, uvs=((0, 0), (1, 0), (1, 1), (0, 1))):
        pos, nor, uv, idx = self.part(material)
        base = len(pos)
        for c, t in zip(corners, uvs):
            pos.append(c)
            nor.append(normal)
            uv.append(t)
        idx.extend([base, base + 1, base + 2, base, base + 2, base + 3])

    def box(self, material, center, size, rot=(0, 0, 0), uv=None):
        """A box; uv(face, corner) -> (u, v) overrides the unit square on each face."""
        cx, cy, cz = center
        hx, hy, hz = (s / 2 for s in size)
        faces = {
            "+x": ((1, 0, 0), [(1, -1, -1), (1, -1, 1), (1, 1, 1), (1, 1, -1)]),
            "-x": ((-1, 0, 0), [(-1, -1, 1), (-1, -1, -1), (-1, 1, -1), (-1, 1, 1)]),
            "+y": ((0, 1, 0), [(-1, 1, -1), (1, 1, -1), (1, 1, 1), (-1, 1, 1)]),
            "-y": ((0, -1, 0), [(-1, -1, 1), (1, -1, 1), (1, -1, -1), (-1, -1, -1)]),
            "+z": ((0, 0, 1), [(1, -1, 1), (-1, -1, 1), (-1, 1, 1), (1, 1, 1)]),
            "-z": ((0, 0, -1), [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1)]),
        }
        for name, (n, cs) in faces.items():
            corners = []
            for sx, sy, sz in cs:
                p = rotate((sx * hx, sy * hy, sz * hz), rot)
                corners.append((cx + p[0], cy + p[1], cz + p[2]))
            uvs = [uv(name, (sx * hx, sy * hy, sz * hz)) for sx, sy, sz in cs] if uv else \
                ((0, 0), (1, 0), (1, 1), (0, 1))
            self.quad(material, corners, rotate(n, rot), uvs)

    def cylinder(self, material, center, radius, length, segments=12, axis="y", caps=True, cap_material=None):
        """A cylinder along an axis ("x", "y" or "z")."""
        def place(a, r, h):
            # a: angle, r: radius, h: height along the axis
            u, w = r * math.cos(a), r * math.sin(a)
            if axis == "y":
                v = (u, h, w)
            elif axis == "x":
                v = (h, u, w)
            else:
                v = (u, w, h)
            return (center[0] + v[0], center[1] + v[1], center[2] + v[2])

        def normal(a):
            return place(a, 1, 0)[0] - center[0], place(a, 1, 0)[1] - center[1], place(a, 1, 0)[2] - center[2]
        half = length / 2
        for s in range(segments):
            a0, a1 = 2 * math.pi * s / segments, 2 * math.pi * (s + 1) / segments
            pos, nor, uv, idx = self.part(material)
            base = len(pos)
            for a, u in ((a0, s / segments), (a1, (s + 1) / segments)):
                for h, v in ((-half, 0), (half, 1)):
                    pos.append(place(a, radius, h))
                    nor.append(normal(a))
                    uv.append((u, v))
            idx.extend([base, base + 2, base + 3, base, base + 3, base + 1])
        if caps:
            for h, sign in ((-half, -1), (half, 1)):
                pos, nor, uv, idx = self.part(cap_material or material)
                n = tuple(c * sign for c in ({"y": (0, 1, 0), "x": (1, 0, 0), "z": (0, 0, 1)}[axis]))
                base = len(pos)
                pos.append(place(0, 0, h))
                nor.append(n)
                uv.append((0.5, 0.5))
                for s in range(segments + 1):
                    a = 2 * math.pi * s / segments
                    pos.append(place(a, radius, h))
                    nor.append(n)
                    uv.append((0.5 + 0.5 * math.cos(a), 0.5 + 0.5 * math.sin(a)))
                for s in range(segments):
                    idx.extend([base, base + 1 + s, base + 2 + s])

    def triangle_count(self):
        return sum(len(p[3]) // 3 for p in self.parts.values())


# ---------------------------------------------------------------------------
# The file


class Model:
    def __init__(self):
        self.materials = []   # (name, json)
        self.images = []      # png bytes
        self.nodes = []       # json
        self.meshes = []      # Mesh
        self.roots = []
        self.animations = []

    def material(self, name, color, metallic=0.0, roughness=0.8, image=None, emissive=None):
        """color is sRGB, as picked by eye; glTF stores the linear factor."""
        for i, (n, _) in enumerate(self.materials):
            if n == name:
                return name
        factor = [round(srgb_to_linear(c), 5) for c in color[:3]] + [color[3] if len(color) == 4 else 1.0]
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": factor,
                                                   "metallicFactor": metallic, "roughnessFactor": roughness}}
        if image is not None:
            self.images.append(image)
            m["pbrMetallicRoughness"]["baseColorTexture"] = {"index": len(self.images) - 1}
        if emissive:
            m["emissiveFactor"] = list(emissive)
        if len(color) == 4 and color[3] < 1:
            m["alphaMode"] = "BLEND"
        self.materials.append((name, m))
        return name

    def node(self, name, mesh=None, t=None, r=None, parent=None):
        """A node; r is Euler degrees. Returns its index."""
        n = {"name": name}
        if t and any(t):
            n["translation"] = [round(c, 5) for c in t]
        if r and any(r):
            n["rotation"] = [round(c, 6) for c in quat(r)]
        if mesh is not None and mesh.parts:
            # A mesh given to several nodes (the wheels) is stored once, so its instances draw together.
            known = next((i for i, m in enumerate(self.meshes) if m is mesh), None)
            if known is None:
                self.meshes.append(mesh)
                known = len(self.meshes) - 1
            n["mesh"] = known
        self.nodes.append(n)
        index = len(self.nodes) - 1
        if parent is None:
            self.roots.append(index)
        else:
            self.nodes[parent].setdefault("children", []).append(index)
        return index

    def animation(self, name, tracks, loop=False):
        """tracks: [(node, "translation" | "rotation", [(time, value)])]; rotation values in Euler degrees."""
        self.animations.append((name, tracks, loop))

    def write(self):
        buf = bytearray()
        views, accessors = [], []

        def add(data, target=None):
            while len(buf) % 4:
                buf.append(0)
            view = {"buffer": 0, "byteOffset": len(buf), "byteLength": len(data)}
            if target:
                view["target"] = target
            buf.extend(data)
            views.append(view)
            return len(views) - 1

        def accessor(values, kind, width):
            flat = [c for v in values for c in v] if width > 1 else list(values)
            if kind == "uint":
                data = struct.pack(f"<{len(flat)}I", *flat)
                acc = {"componentType": 5125, "type": "SCALAR"}
                target = 34963
            else:
                data = struct.pack(f"<{len(flat)}f", *flat)
                acc = {"componentType": 5126, "type": {1: "SCALAR", 2: "VEC2", 3: "VEC3", 4: "VEC4"}[width]}
                target = 34962 if kind == "vertex" else None
            acc["bufferView"] = add(data, target)
            acc["count"] = len(values)
            if kind in ("vertex", "time") and width in (1, 3):
                cols = [values] if width == 1 else list(zip(*values))
                acc["min"] = [round(min(c), 5) for c in cols]
                acc["max"] = [round(max(c), 5) for c in cols]
            accessors.append(acc)
            return len(accessors) - 1

        material_index = {n: i for i, (n, _) in enumerate(self.materials)}
        meshes = []
        for mesh in self.meshes:
            prims = []
            for mat, (pos, nor, uv, idx) in mesh.parts.items():
                pos = [tuple(round(c, 5) for c in p) for p in pos]
                nor = [normalized(n) for n in nor]
                uv = [(round(u, 5), round(1 - v, 5)) for u, v in uv]
                prims.append({"attributes": {"POSITION": accessor(pos, "vertex", 3), "NORMAL": accessor(nor, "vertex", 3),
                                             "TEXCOORD_0": accessor(uv, "vertex", 2)},
                              "indices": accessor(idx, "uint", 1), "material": material_index[mat]})
            meshes.append({"primitives": prims})
        images = []
        for image in self.images:
            images.append({"bufferView": add(image), "mimeType": "image/png"})
        animations = []
        for name, tracks, loop in self.animations:
            channels, samplers = [], []
            for node, path, keys in tracks:
                times = [round(k[0], 4) for k in keys]
                values = [tuple(round(c, 6) for c in (quat(k[1]) if path == "rotation" else k[1])) for k in keys]
                samplers.append({"input": accessor(times, "time", 1), "output": accessor(values, "value", len(values[0])),
                                 "interpolation": "LINEAR"})
                channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
            a = {"name": name, "channels": channels, "samplers": samplers}
            if loop:
                a["extras"] = {"loop": True}
            animations.append(a)

        doc = {"asset": {"version": "2.0", "generator": "busway tools/models"},
               "scene": 0, "scenes": [{"nodes": self.roots}], "nodes": self.nodes,
               "meshes": meshes, "materials": [m for _, m in self.materials],
               "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": 0}]}
        if images:
            doc["images"] = images
            doc["samplers"] = [{"magFilter": 9728, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}]
            doc["textures"] = [{"source": i, "sampler": 0} for i in range(len(images))]
        if animations:
            doc["animations"] = animations
        while len(buf) % 4:
            buf.append(0)
        doc["buffers"][0]["byteLength"] = len(buf)
        text = json.dumps(doc, separators=(",", ":")).encode()
        while len(text) % 4:
            text += b" "
        total = 12 + 8 + len(text) + 8 + len(buf)
        return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text +
                struct.pack("<II", len(buf), 0x004E4942) + bytes(buf))


def normalized(v):
    n = math.sqrt(sum(c * c for c in v)) or 1
    return tuple(round(c / n, 5) for c in v)


def quat(euler):
    """Euler degrees applied x, then y, then z (as `rotate`) -> (x, y, z, w)."""
    def axis(a, i):
        h = math.radians(a) / 2
        q = [0.0, 0.0, 0.0, math.cos(h)]
        q[i] = math.sin(h)
        return q

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return [aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz]
    q = mul(axis(euler[2], 2), mul(axis(euler[1], 1), axis(euler[0], 0)))
    return tuple(q)


# ---------------------------------------------------------------------------
# Shared looks


def common(model):
    model.material("Paint", (1, 1, 1), 0.1, 0.45)
    model.material("Glass", (0.1, 0.14, 0.2), 0.0, 0.08)
    model.material("Trim", (0.1, 0.1, 0.11), 0.0, 0.7)
    model.material("Tyre", (0.06, 0.06, 0.06), 0.0, 0.95)
    model.material("Rim", (0.75, 0.76, 0.78), 0.9, 0.3)
    model.material("HeadLight", (1.0, 0.97, 0.85), 0.0, 0.2, emissive=(0.8, 0.78, 0.7))
    model.material("TailLight", (0.85, 0.08, 0.06), 0.0, 0.3, emissive=(0.5, 0.02, 0.02))
    model.material("Sign", (1.0, 0.62, 0.05), 0.0, 0.4, emissive=(0.7, 0.4, 0.0))
    model.material("Flag", (1, 1, 1), 0.0, 0.6)
    model.material("Pattern", (1, 1, 1), 0.1, 0.45)
    model.material("Plate", (0.96, 0.9, 0.25), 0.0, 0.5)


def wheel_mesh(radius, width):
    m = Mesh()
    m.cylinder("Tyre", (0, 0, 0), radius, width, segments=14)
    # The rim on the outer side, with five spokes that show the wheel turning.
    for side in (-1, 1):
        m.cylinder("Rim", (0, side * (width / 2 + 0.005), 0), radius * 0.62, 0.02, segments=12)
        for s in range(5):
            a = 72 * s
            m.box("Trim", (math.cos(math.radians(a)) * radius * 0.32, side * (width / 2 + 0.02),
                           math.sin(math.radians(a)) * radius * 0.32), (radius * 0.5, 0.02, radius * 0.1), rot=(0, -a, 0))
        m.cylinder("Trim", (0, side * (width / 2 + 0.025), 0), radius * 0.14, 0.03, segments=8)
    return m


def limb(m, material, a, b, width):
    """A box of width x width from point a to point b."""
    d = tuple(q - p for p, q in zip(a, b))
    length = math.sqrt(sum(c * c for c in d)) or 1e-6
    pitch = -math.degrees(math.asin(max(-1.0, min(1.0, d[1] / length))))
    yaw = math.degrees(math.atan2(d[0], d[2]))
    m.box(material, tuple((p + q) / 2 for p, q in zip(a, b)), (width, width, length), rot=(pitch, yaw, 0))


def rim_point(hub, radius, tilt, clock):
    """A point of a steering wheel's rim: clock 0 at the top, 90 to the right, in degrees."""
    a = math.radians(clock)
    p = rotate((radius * math.sin(a), radius * math.cos(a), 0), (tilt, 0, 0))
    return tuple(h + c for h, c in zip(hub, p))


def seated_driver(m, cab, floor):
    """The driver on the seat at cab["seat"], leaning back a little, hands on the wheel at ten to two."""
    x, y, z = cab["seat"]
    m.box("Shirt", (x, y + 0.36, z - 0.17), (0.42, 0.56, 0.24), rot=(-8, 0, 0))
    m.box("Skin", (x, y + 0.17 + 0.64, z - 0.12), (0.22, 0.26, 0.24))
    m.box("Hair", (x, y + 0.17 + 0.78, z - 0.14), (0.24, 0.06, 0.27))
    m.box("Hair", (x, y + 0.17 + 0.66, z - 0.25), (0.24, 0.22, 0.05))
    for sx in (-1, 1):
        hip, knee = (x + sx * 0.11, y + 0.08, z - 0.12), (x + sx * 0.12, y + 0.1, z + 0.34)
        foot = (x + sx * 0.13, floor + 0.1, z + 0.46)
        limb(m, "Trousers", hip, knee, 0.17)
        limb(m, "Trousers", knee, foot, 0.14)
        m.box("Trousers", (foot[0], floor + 0.05, foot[2] + 0.06), (0.12, 0.1, 0.26))
        shoulder = (x + sx * 0.25, y + 0.58, z - 0.2)
        hand = rim_point(cab["wheel"], cab["wheel_radius"], cab["tilt"], sx * 60)
        elbow = (x + sx * 0.27, y + 0.34, z + 0.02)
        limb(m, "Shirt", shoulder, elbow, 0.11)
        limb(m, "Shirt", elbow, hand, 0.1)
        m.box("Skin", hand, (0.09, 0.09, 0.09))


def steering_wheel_mesh(radius):
    """A steering wheel in its own frame: the rim in the x-y plane, the column along +z.

    A rim, three spokes (left, right, down) and a light mark at the top, so a
    turn shows from the seat.
    """
    m = Mesh()
    n = 16
    for s in range(n):
        a = 360 * (s + 0.5) / n
        p = (radius * math.sin(math.radians(a)), radius * math.cos(math.radians(a)), 0)
        m.box("Trim", p, (2 * math.pi * radius / n + 0.01, 0.035, 0.04), rot=(0, 0, -a))
    for clock in (90, 180, 270):
        a = math.radians(clock)
        limb(m, "Rim", (0, 0, 0.01), (radius * math.sin(a) * 0.95, radius * math.cos(a) * 0.95, 0.0), 0.03)
    m.box("Rim", (0, radius, -0.005), (0.07, 0.045, 0.045))
    m.cylinder("Trim", (0, 0, 0.02), radius * 0.22, 0.06, segments=10, axis="z")
    m.cylinder("Trim", (0, 0, 0.2), 0.035, 0.34, segments=6, axis="z", caps=False)
    return m


# ---------------------------------------------------------------------------
# Buses


def bus_model(spec):
    """A bus from its spec: length, height, axles, wheel size, windows, doors."""
    model = Model()
    common(model)
    model.material("Shirt", spec["driver_shirt"], 0.0, 0.9)
    model.material("Skin", (0.86, 0.67, 0.52), 0.0, 0.9)
    model.material("Hair", (0.18, 0.12, 0.08), 0.0, 0.9)
    model.material("Trousers", (0.15, 0.17, 0.25), 0.0, 0.9)
    L, W, H = spec["length"], spec["width"], spec["height"]
    front, rear = spec["front"], spec["front"] - L
    floor = spec["floor"]         # the body's underside above the ground
    r, track = spec["wheel_radius"], spec["track"]
    hw = W / 2

    cabin = spec["cabin"]         # the floor inside, the lower body's top
    decks = spec["decks"]
    w_base, w_top = spec["windscreen"]
    mid_z = front - L / 2
    model.material("Window", (0.1, 0.14, 0.2, 0.6), 0.0, 0.08)
    model.material("Windscreen", (0.3, 0.38, 0.45, 0.25), 0.0, 0.05)
    model.material("Dash", (0.32, 0.33, 0.36), 0.0, 0.8)

    body = Mesh()
    # The paint: its sides carry the main texture over their whole length, so
    # a body decoration covers the bus from end to end.
    def side_uv(face, c):
        if face in ("+x", "-x"):
            u = (c[2] + L / 2) / L
            return (u if face == "+x" else 1 - u, (c[1] + (H - floor) / 2) / (H - floor))
        return (0.5 + c[0] / W, 0.5 + c[1] / (H - floor)) if face in ("+z", "-z") else (0.5 + c[0] / W, 0.5 + c[2] / L)
    whole = (0, floor + (H - floor) / 2, mid_z)

    def paint(lo, hi, x0, x1, z0, z1):
        """A piece of the body's shell, its texture placed as on one box round the whole body."""
        centre = ((x0 + x1) / 2, (lo + hi) / 2, (z0 + z1) / 2)
        if hi - lo < 1e-3:
            return
        off = tuple(c - w for c, w in zip(centre, whole))
        body.box("Paint", centre, (x1 - x0, hi - lo, z1 - z0),
                 uv=lambda f, c: side_uv(f, tuple(p + q for p, q in zip(c, off))))
    # A shell round an open cabin, so that the driver looks out through the
    # windows: the lower body up to the cabin floor, the walls between the
    # window bands, the roof, and the ends.
    t = 0.06
    roof = decks[-1][1]
    # The side windows reach forward to the corner pillars: the driver sees out sideways.
    glass_z = (rear + 0.45, front - 0.15)
    paint(floor, cabin, -hw, hw, rear, front)
    paint(roof, H, -hw, hw, rear, front)
    walls = [(cabin, decks[0][0])] + [(decks[k][1], decks[k + 1][0]) for k in range(len(decks) - 1)]
    for sx in (-1, 1):
        x0, x1 = (hw - t, hw) if sx > 0 else (-hw, -hw + t)
        for lo, hi in walls:
            paint(lo, hi, x0, x1, rear, front)
        for lo, hi in decks:  # the window bands' ends
            paint(lo, hi, x0, x1, rear, glass_z[0])
            paint(lo, hi, x0, x1, glass_z[1], front)
        # The corner pillars beside the windscreen.
        paint(w_base, min(w_top, roof), x0 if sx < 0 else hw - 0.1, -hw + 0.1 if sx < 0 else x1, front - t, front)
    paint(cabin, w_base, -hw, hw, front - t, front)
    paint(w_top, roof, -hw, hw, front - t, front)
    paint(cabin, roof, -hw, hw, rear, rear + t)
    # Wheel arches in black.
    for z in (spec["front_axle"], spec["rear_axle"]):
        for sx in (-1, 1):
            body.box("Trim", (sx * (hw + 0.004), r + 0.05, z), (0.01, r * 0.9, r * 2.5))
    # Window bands: one pane per deck along both sides, the windscreen and the rear window.
    for base, top in decks:
        h = top - base
        for sx in (-1, 1):
            body.box("Window", (sx * (hw + 0.005), base + h / 2, sum(glass_z) / 2), (0.02, h, glass_z[1] - glass_z[0]))
        # Window pillars.
        n = int((L - 1.4) / 1.35)
        for k in range(n + 1):
            z = rear + 0.7 + k * (L - 1.4) / n
            for sx in (-1, 1):
                body.box("Paint", (sx * (hw + 0.02), base + h / 2, z), (0.03, h, 0.12))
    body.box("Windscreen", (0, (w_base + w_top) / 2, front + 0.01), (W - 0.2, w_top - w_base, 0.03))
    body.box("Glass", (0, decks[-1][0] + 0.5, rear - 0.01), (W - 0.4, 0.9, 0.03))
    # The cab: the dashboard under the windscreen, the driver's seat on its platform.
    cab = spec["cab"]
    sx_, sy_, sz_ = cab["seat"]
    dash_top = max(w_base, sy_ + 0.05)
    body.box("Dash", (0, (cabin + dash_top) / 2, front - 0.45), (W - 2 * t, dash_top - cabin, 0.8))
    # Housings over the wheels inside, so the tyres never show in the cabin.
    top = 2 * r + 0.12
    if top > cabin:
        for z in (spec["front_axle"], spec["rear_axle"]):
            for sx in (-1, 1):
                body.box("Dash", (sx * (hw - t - 0.25), (cabin + top) / 2, z), (0.5, top - cabin, 2 * r + 0.3))
    feet = sy_ - 0.5
    if feet > cabin + 0.01:
        body.box("Trim", (sx_, (cabin + feet) / 2, sz_ + 0.1), (0.8, feet - cabin, 1.0))
    body.box("Trim", (sx_, sy_ - 0.06, sz_ - 0.08), (0.5, 0.12, 0.5))
    body.box("Trim", (sx_, sy_ + 0.38, sz_ - 0.36), (0.5, 0.75, 0.1), rot=(-10, 0, 0))
    body.box("Trim", (sx_, (max(feet, cabin) + sy_ - 0.12) / 2, sz_ - 0.08), (0.25, sy_ - 0.12 - max(feet, cabin), 0.25))
    # Bumpers, lights, the destination sign and the number plates.
    for z, sgn in ((front, 1), (rear, -1)):
        body.box("Trim", (0, floor + 0.15, z + sgn * 0.06), (W + 0.04, 0.3, 0.12))
        for sx in (-1, 1):
            body.box("HeadLight" if sgn > 0 else "TailLight", (sx * (hw - 0.3), floor + 0.55, z + sgn * 0.02),
                     (0.38, 0.2, 0.04))
        body.box("Plate", (0, floor + 0.15, z + sgn * 0.125), (0.7, 0.2, 0.01))
    body.box("Trim", (0, H - 0.3, front + 0.015), (W - 0.3, 0.36, 0.03))
    body.box("Sign", (0, H - 0.3, front + 0.035), (W - 0.5, 0.26, 0.01))
    body.box("Sign", (hw + 0.02, decks[0][1] + 0.2, front - 1.4), (0.01, 0.22, 1.4))
    # The flag: a panel on each side, behind the front door; the pattern: a
    # band along the lower sides.
    fz = spec["flag_z"]
    for sx in (-1, 1):
        body.box("Flag", (sx * (hw + 0.012), spec["decks"][0][0] - 0.55, fz), (0.01, 0.6, 0.9),
                 uv=lambda f, c, sx=sx: (0.5 + sx * c[2] / 0.9 if f in ("+x", "-x") else 0.5, 0.5 + c[1] / 0.6))
        body.box("Pattern", (sx * (hw + 0.008), floor + 0.45, mid_z - 0.5), (0.01, 0.35, L - 3.2),
                 uv=lambda f, c: ((c[2] + L / 2) / 2.0, 0.5 + c[1] / 0.35))
    # Roof details.
    body.box("Trim", (0, H + 0.12, mid_z - L * 0.2), (W * 0.6, 0.24, 1.6))
    body_node = model.node("Body", body)

    rear_door = Mesh()
    rear_door.box("Glass", (0, floor + 1.0, 0), (0.06, 1.8, 1.1))
    rear_door.box("Paint", (0, floor + 0.05, 0), (0.07, 0.3, 1.12))
    model.node("DoorRear", rear_door, t=(hw + 0.01, 0, spec["rear_door_z"]), parent=body_node)

    # The front door: two leaves that slide apart along the side.
    door = model.node("DoorFront", t=(hw + 0.01, 0, spec["door_z"]))
    leaves = []
    for name, dz in (("LeafFront", 0.3), ("LeafRear", -0.3)):
        leaf = Mesh()
        leaf.box("Paint", (0, floor + 0.4, 0), (0.065, 0.6, 0.6))
        leaf.box("Glass", (0, floor + 1.35, 0), (0.06, 1.3, 0.58))
        leaf.box("Trim", (0, floor + 0.05, 0), (0.07, 0.2, 0.6))
        leaf.box("Trim", (0, floor + 2.0, 0), (0.07, 0.06, 0.6))
        leaves.append((model.node(name, leaf, t=(0, 0, dz), parent=door), dz))
    opened = [(leaf, (0.12, 0, dz + (0.55 if dz > 0 else -0.55))) for leaf, dz in leaves]
    model.animation("Open", [(leaf, "translation", [(0, (0, 0, dz)), (0.2, (0.12, 0, dz)), (0.8, to)])
                             for (leaf, dz), (_, to) in zip(leaves, opened)])
    model.animation("Close", [(leaf, "translation", [(0, to), (0.6, (0.12, 0, dz)), (0.8, (0, 0, dz))])
                              for (leaf, dz), (_, to) in zip(leaves, opened)])

    wheel = wheel_mesh(r, 0.42)
    for name, x, z in (("WheelFL", -track / 2, spec["front_axle"]), ("WheelFR", track / 2, spec["front_axle"]),
                       ("WheelRL", -track / 2, spec["rear_axle"]), ("WheelRR", track / 2, spec["rear_axle"])):
        model.node(name, wheel, t=(x, r, z), r=(0, 0, 90))

    mirrors = Mesh()
    for sx in (-1, 1):
        mirrors.box("Trim", (sx * (hw + 0.25), H - 0.6, front - 0.1), (0.5, 0.05, 0.05))
        mirrors.box("Trim", (sx * (hw + 0.5), H - 0.9, front - 0.1), (0.05, 0.6, 0.05))
        mirrors.box("Glass", (sx * (hw + 0.5), H - 1.2, front - 0.1), (0.14, 0.45, 0.08))
    model.node("BusMirrors", mirrors)
    driver = Mesh()
    seated_driver(driver, cab, max(feet, cabin))
    model.node("BusDriver", driver)
    # Turned about its column (local z) by the vehicle as it steers.
    model.node("SteeringWheel", steering_wheel_mesh(cab["wheel_radius"]), t=cab["wheel"], r=(cab["tilt"], 0, 0))
    return model


def cab(seat, wheel=(0.45, 0.55), radius=0.24, tilt=50, eyes=(0.83, 0.03)):
    """The driver's place: the seat's top centre, the steering wheel's hub (up and
    forward of the seat), its rim's radius and its tilt back from upright
    (degrees), and the driver's eyes (up and forward of the seat: just in
    front of the face, so the driver view never looks out of the head)."""
    x, y, z = seat
    return dict(seat=seat, wheel=(x, y + wheel[0], z + wheel[1]), wheel_radius=radius, tilt=tilt,
                eyes=(x, y + eyes[0], z + eyes[1]))


BUSES = {
    # The city bus: low floor, one deck, a long window band.
    "bus_city": dict(length=12.0, width=2.5, height=3.1, front=6.5, floor=0.35, wheel_radius=0.5, track=2.1,
                     front_axle=3.8, rear_axle=-2.8, decks=[(1.35, 2.55)], windscreen=(0.9, 2.6), door_z=4.8,
                     rear_door_z=-0.6, flag_z=2.6, driver_shirt=(0.2, 0.35, 0.6), cabin=0.6, cab=cab((-0.63, 1.15, 5.05))),
    # The double-deck coach: two window bands, taller, a long rear overhang.
    "bus_double": dict(length=12.4, width=2.5, height=4.3, front=6.6, floor=0.4, wheel_radius=0.5, track=2.1,
                       front_axle=3.8, rear_axle=-2.8, decks=[(1.35, 2.3), (2.85, 3.95)], windscreen=(0.9, 2.35),
                       door_z=4.8, rear_door_z=-1.0, flag_z=2.5, driver_shirt=(0.55, 0.15, 0.15), cabin=0.6,
                       cab=cab((-0.63, 1.1, 5.15))),
    # The intercity coach: a high floor over luggage bays, a tall windscreen.
    "bus_coach": dict(length=12.8, width=2.55, height=3.7, front=6.7, floor=0.45, wheel_radius=0.5, track=2.1,
                      front_axle=3.8, rear_axle=-2.8, decks=[(1.9, 3.2)], windscreen=(1.2, 3.35), door_z=4.8,
                      rear_door_z=-1.4, flag_z=2.4, driver_shirt=(0.2, 0.2, 0.22), cabin=1.0, cab=cab((-0.65, 1.55, 5.25))),
    # The mini bus: short, one door pair, smaller wheels.
    "minibus": dict(length=7.2, width=2.3, height=2.6, front=3.6, floor=0.4, wheel_radius=0.45, track=2.1,
                    front_axle=2.4, rear_axle=-2.2, decks=[(1.35, 2.2)], windscreen=(0.95, 2.25), door_z=1.55,
                    rear_door_z=-2.0, flag_z=-0.8, driver_shirt=(0.25, 0.5, 0.3), cabin=0.6,
                    # the seat and wheel of the scene's seated driver figure (person_1)
                    cab=cab((-0.6, 1.05, 2.6), wheel=(0.17, 0.37), radius=0.22, eyes=(0.85, 0.15))),
}


# ---------------------------------------------------------------------------
# People


PEOPLE = [
    # height, build (shoulder width), shirt, trousers, skin, hair
    (1.75, 0.46, (0.85, 0.25, 0.2), (0.18, 0.2, 0.32), (0.86, 0.67, 0.52), (0.2, 0.13, 0.08)),
    (1.62, 0.40, (0.2, 0.45, 0.8), (0.3, 0.28, 0.25), (0.62, 0.44, 0.3), (0.08, 0.06, 0.05)),
    (1.85, 0.52, (0.25, 0.65, 0.3), (0.12, 0.12, 0.14), (0.93, 0.78, 0.66), (0.75, 0.6, 0.3)),
    (1.55, 0.42, (0.9, 0.75, 0.2), (0.55, 0.2, 0.35), (0.45, 0.3, 0.2), (0.1, 0.08, 0.06)),
    (1.70, 0.48, (0.6, 0.3, 0.7), (0.2, 0.3, 0.45), (0.8, 0.6, 0.45), (0.45, 0.45, 0.45)),
    (1.66, 0.44, (0.9, 0.5, 0.15), (0.25, 0.22, 0.2), (0.7, 0.5, 0.36), (0.3, 0.18, 0.1)),
]


def person_model(height, build, shirt, trousers, skin, hair):
    """A figure of boxes with hips, legs, arms and head as nodes: walk, idle and sit."""
    model = Model()
    model.material("Shirt", shirt, 0.0, 0.9)
    model.material("Trousers", trousers, 0.0, 0.9)
    model.material("Skin", skin, 0.0, 0.8)
    model.material("Hair", hair, 0.0, 0.9)
    k = height / 1.75
    hip_y, leg = 0.9 * k, 0.9 * k
    hips = model.node("Hips", t=(0, hip_y, 0))
    # Few materials per part: each part and material is a draw of its own.
    torso = Mesh()
    torso.box("Trousers", (0, 0.05 * k, 0), (build * 0.8, 0.14 * k, 0.24))
    torso.box("Shirt", (0, 0.38 * k, 0), (build, 0.56 * k, 0.26))
    torso.box("Shirt", (0, 0.7 * k, 0), (0.16, 0.08 * k, 0.16))  # the collar
    model.node("Torso", torso, parent=hips)
    head = Mesh()
    head.box("Skin", (0, 0.13 * k, 0), (0.22, 0.26 * k, 0.24))
    head.box("Hair", (0, 0.27 * k, -0.02), (0.24, 0.06 * k, 0.27))
    head.box("Hair", (0, 0.14 * k, -0.11), (0.24, 0.22 * k, 0.06))
    model.node("Head", head, t=(0, 0.77 * k, 0), parent=hips)
    limbs = {}
    for name, x, y, length, width, mat, end in (("LegL", -build * 0.22, 0, leg, 0.17, "Trousers", "Shoe"),
                                                ("LegR", build * 0.22, 0, leg, 0.17, "Trousers", "Shoe"),
                                                ("ArmL", -(build / 2 + 0.06), 0.64 * k, 0.62 * k, 0.11, "Shirt", "Skin"),
                                                ("ArmR", build / 2 + 0.06, 0.64 * k, 0.62 * k, 0.11, "Shirt", "Skin")):
        m = Mesh()
        m.box(mat, (0, -length * 0.45, 0), (width, length * 0.9, width + 0.02))
        # Shoes in the trousers' colour, hands in the sleeves': one draw per limb.
        if end == "Shoe":
            m.box(mat, (0, -length + 0.05, 0.04), (width + 0.02, 0.1, 0.28))
        else:
            m.box(mat, (0, -length * 0.95, 0), (width - 0.01, 0.1, width))
        limbs[name] = model.node(name, m, t=(x, y, 0), parent=hips)
    swing = 28
    beats = [0, 0.3, 0.6, 0.9, 1.2]
    def rot(sign):
        return [(t, (sign * swing * math.sin(2 * math.pi * t / 1.2), 0, 0)) for t in beats]
    model.animation("Walk", [(limbs["LegL"], "rotation", rot(1)), (limbs["LegR"], "rotation", rot(-1)),
                             (limbs["ArmL"], "rotation", rot(-0.8)), (limbs["ArmR"], "rotation", rot(0.8)),
                             (hips, "translation", [(t, (0, hip_y + 0.04 * abs(math.sin(2 * math.pi * t / 1.2)), 0))
                                                    for t in (0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1.05, 1.2)])], loop=True)
    model.animation("Idle", [(limbs["ArmL"], "rotation", [(0, (0, 0, -4)), (1.5, (0, 0, -8)), (3, (0, 0, -4))]),
                             (limbs["ArmR"], "rotation", [(0, (0, 0, 4)), (1.5, (0, 0, 8)), (3, (0, 0, 4))])], loop=True)
    model.animation("Sit", [(hips, "translation", [(0, (0, hip_y, 0)), (0.5, (0, 0.45, 0))]),
                            (limbs["LegL"], "rotation", [(0, (0, 0, 0)), (0.5, (-85, 0, 0))]),
                            (limbs["LegR"], "rotation", [(0, (0, 0, 0)), (0.5, (-85, 0, 0))]),
                            (limbs["ArmL"], "rotation", [(0, (0, 0, 0)), (0.5, (-40, 0, 0))]),
                            (limbs["ArmR"], "rotation", [(0, (0, 0, 0)), (0.5, (-40, 0, 0))])])
    return model


# ---------------------------------------------------------------------------
# The city


def tree_model():
    model = Model()
    model.material("Bark", (0.4, 0.27, 0.15), 0.0, 0.95)
    model.material("Leaves", (0.22, 0.5, 0.2), 0.0, 0.9)
    model.material("LeavesLight", (0.35, 0.62, 0.25), 0.0, 0.9)
    m = Mesh()
    m.cylinder("Bark", (0, 1.4, 0), 0.18, 2.8, segments=7)
    m.box("Leaves", (0, 3.6, 0), (2.6, 2.2, 2.6), rot=(0, 45, 0))
    m.box("LeavesLight", (0.3, 4.6, 0.2), (1.8, 1.4, 1.8), rot=(0, 20, 0))
    m.box("Leaves", (-0.5, 3.1, -0.4), (1.6, 1.2, 1.6), rot=(0, 10, 0))
    model.node("Tree", m)
    return model


def lamp_model():
    model = Model()
    model.material("Pole", (0.3, 0.32, 0.35), 0.8, 0.4)
    model.material("Lamp", (1.0, 0.95, 0.75), 0.0, 0.2, emissive=(1.0, 0.9, 0.6))
    m = Mesh()
    m.cylinder("Pole", (0, 3.0, 0), 0.08, 6.0, segments=8)
    m.box("Pole", (-0.7, 6.0, 0), (1.5, 0.1, 0.1))
    m.box("Pole", (-1.4, 5.95, 0), (0.5, 0.12, 0.3))
    m.box("Lamp", (-1.4, 5.87, 0), (0.4, 0.04, 0.24))
    model.node("Lamp", m)
    return model


def building_model(width, depth, height, wall, glass, frame, roof):
    model = Model()
    model.material("Facade", (1, 1, 1), 0.0, 0.85, image=facade_png(wall, glass, frame))
    model.material("Roof", roof, 0.0, 0.9)
    model.material("Base", tuple(c / 255 * 0.6 for c in wall), 0.0, 0.9)
    m = Mesh()
    # Each 3.2 m storey and 4 m bay is one facade texture tile's half.
    def uv(face, c):
        if face in ("+x", "-x"):
            return (c[2] / 8.0, c[1] / 6.4)
        if face in ("+z", "-z"):
            return (c[0] / 8.0, c[1] / 6.4)
        return (0.02, 0.02)
    m.box("Facade", (0, height / 2, 0), (width, height, depth), uv=uv)
    m.box("Roof", (0, height + 0.15, 0), (width + 0.3, 0.3, depth + 0.3))
    m.box("Roof", (width * 0.2, height + 0.9, -depth * 0.15), (3, 1.2, 3))
    m.box("Base", (0, 0.5, 0), (width + 0.1, 1.0, depth + 0.1))
    model.node("Building", m)
    return model


def car_model():
    model = Model()
    common(model)
    m = Mesh()
    m.box("Paint", (0, 0.65, 0), (1.9, 0.7, 4.3))
    m.box("Paint", (0, 1.2, -0.2), (1.7, 0.5, 2.2))
    m.box("Glass", (0, 1.2, -0.2), (1.72, 0.38, 2.0))
    m.box("Glass", (0, 1.2, 0.92), (1.5, 0.4, 0.06), rot=(-35, 0, 0))
    for z, mat in ((2.16, "HeadLight"), (-2.16, "TailLight")):
        for sx in (-1, 1):
            m.box(mat, (sx * 0.65, 0.75, z), (0.35, 0.14, 0.03))
        m.box("Trim", (0, 0.38, z), (1.95, 0.18, 0.08))
    m.box("Plate", (0, 0.45, 2.2), (0.5, 0.12, 0.01))
    body = model.node("Body", m)
    wheel = wheel_mesh(0.33, 0.24)
    for name, x, z in (("WheelFL", -0.85, 1.35), ("WheelFR", 0.85, 1.35), ("WheelRL", -0.85, -1.35), ("WheelRR", 0.85, -1.35)):
        model.node(name, wheel, t=(x, 0.33, z), r=(0, 0, 90), parent=body)
    return model


def shelter_model():
    model = Model()
    model.material("Frame", (0.25, 0.28, 0.32), 0.8, 0.35)
    model.material("Glass", (0.55, 0.7, 0.8, 0.45), 0.0, 0.1)
    model.material("Roof", (0.15, 0.45, 0.85), 0.2, 0.5)
    model.material("Sign", (0.15, 0.45, 0.85), 0.0, 0.4)
    model.material("SignFace", (1.0, 1.0, 1.0), 0.0, 0.4, emissive=(0.4, 0.4, 0.4))
    model.material("Bench", (0.55, 0.38, 0.22), 0.0, 0.8)
    m = Mesh()
    for x in (-1.9, 1.9):
        for z in (-0.7, 0.7):
            m.box("Frame", (x, 1.25, z), (0.08, 2.5, 0.08))
    m.box("Roof", (0, 2.55, 0), (4.2, 0.12, 1.8))
    m.box("Glass", (0, 1.3, -0.7), (3.8, 2.2, 0.03))
    m.box("Glass", (-1.9, 1.3, 0), (0.03, 2.2, 1.4))
    m.box("Bench", (0, 0.5, -0.35), (3.0, 0.08, 0.45))
    m.box("Frame", (0, 0.25, -0.35), (0.06, 0.5, 0.4))
    # The stop's sign on its pole, seen along the street.
    m.cylinder("Frame", (2.6, 1.5, 0.6), 0.05, 3.0, segments=6)
    m.box("Sign", (2.6, 3.1, 0.6), (0.08, 0.7, 0.7))
    m.box("SignFace", (2.55, 3.1, 0.6), (0.01, 0.4, 0.4))
    m.box("SignFace", (2.65, 3.1, 0.6), (0.01, 0.4, 0.4))
    model.node("Shelter", m, r=(0, -90, 0))  # open towards -x: the road, from the right-hand pavement
    return model


def arrow_model():
    """A chevron raised on a post, pointing forward (+z), readable from the driving camera."""
    model = Model()
    model.material("Arrow", (1, 1, 1), 0.0, 0.4, emissive=(0.3, 0.3, 0.3))
    model.material("Post", (0.3, 0.3, 0.32), 0.6, 0.4)
    m = Mesh()
    m.box("Arrow", (0, 1.6, -0.6), (0.5, 0.12, 2.0))
    m.box("Arrow", (-0.45, 1.6, 0.45), (0.35, 0.12, 1.3), rot=(0, 40, 0))
    m.box("Arrow", (0.45, 1.6, 0.45), (0.35, 0.12, 1.3), rot=(0, -40, 0))
    m.cylinder("Post", (0, 0.8, -0.6), 0.05, 1.6, segments=6)
    model.node("Arrow", m)
    return model


def checkpoint_model():
    """Two striped posts and a banner over the lane."""
    model = Model()
    model.material("Post", (0.95, 0.95, 0.95), 0.0, 0.5)
    model.material("Band", (0.95, 0.3, 0.1), 0.0, 0.5, emissive=(0.3, 0.08, 0.0))
    m = Mesh()
    for x in (-3.5, 3.5):
        for k in range(4):
            m.cylinder("Post" if k % 2 else "Band", (x, 0.5 + k, 0), 0.15, 1.0, segments=8)
    m.box("Band", (0, 4.2, 0), (7.3, 0.6, 0.1))
    model.node("CheckPoint", m)
    return model


def road_model():
    """A 12 m by 420 m street: asphalt, a dashed centre line, edge lines, kerbs and pavements.

    The markings are geometry a few millimetres over the asphalt rather than a
    texture: flat colours cost a software renderer far less over the many
    pixels a road covers.
    """
    model = Model()
    model.material("Asphalt", (0.2, 0.2, 0.22), 0.0, 0.9)
    model.material("Marking", (0.92, 0.92, 0.88), 0.0, 0.6)
    model.material("Kerb", (0.7, 0.7, 0.68), 0.0, 0.9)
    model.material("Pavement", (0.62, 0.6, 0.56), 0.0, 0.95)
    m = Mesh()
    m.quad("Asphalt", [(-6, 0, -210), (6, 0, -210), (6, 0, 210), (-6, 0, 210)], (0, 1, 0))
    up = 0.006
    for x in (-5.55, 5.55):
        m.quad("Marking", [(x - 0.1, up, -210), (x + 0.1, up, -210), (x + 0.1, up, 210), (x - 0.1, up, 210)], (0, 1, 0))
    z = -208.0
    while z + 3 <= 210:
        m.quad("Marking", [(-0.08, up, z), (0.08, up, z), (0.08, up, z + 3), (-0.08, up, z + 3)], (0, 1, 0))
        z += 9.0
    for sx in (-1, 1):
        m.box("Kerb", (sx * 6.15, 0.08, 0), (0.3, 0.16, 420))
        m.box("Pavement", (sx * 8.3, 0.07, 0), (4.0, 0.14, 420),
              uv=lambda f, c: (c[0] / 2, c[2] / 2))
    model.node("Road", m)
    return model


def parking_model():
    """A parking bay's painted lines, flat on the road."""
    model = Model()
    model.material("Line", (0.98, 0.9, 0.2), 0.0, 0.6)
    model.material("Mark", (0.98, 0.9, 0.2, 0.35), 0.0, 0.6)
    m = Mesh()
    for sx in (-1, 1):
        m.box("Line", (sx * 1.9, 0.02, 0), (0.2, 0.02, 13))
    for z in (-6.4, 6.4):
        m.box("Line", (0, 0.02, z), (4.0, 0.02, 0.2))
    m.box("Mark", (0, 0.01, 0), (3.6, 0.01, 12.6))
    model.node("Parking", m)
    return model


def showroom_model():
    """The garage's hall: a tiled floor, walls, and a turntable."""
    model = Model()
    model.material("Floor", (0.45, 0.46, 0.5), 0.3, 0.3)
    model.material("Wall", (0.82, 0.84, 0.88), 0.0, 0.9)
    model.material("Stripe", (0.95, 0.55, 0.1), 0.0, 0.5)
    model.material("Turntable", (0.6, 0.62, 0.66), 0.7, 0.3)
    m = Mesh()
    m.box("Floor", (0, -0.05, 0), (40, 0.1, 40), uv=lambda f, c: (c[0] / 4, c[2] / 4))
    for x, z, sx, sz in ((0, -20, 40, 0.4), (-20, 0, 0.4, 40), (20, 0, 0.4, 40)):
        m.box("Wall", (x, 4, z), (sx, 8, sz))
    m.box("Stripe", (0, 1.2, -19.7), (40, 0.4, 0.1))
    m.cylinder("Turntable", (0, 0.1, 0), 7.5, 0.2, segments=32)
    m.cylinder("Stripe", (0, 0.1, 0), 7.6, 0.12, segments=32, caps=False)
    model.node("Showroom", m)
    return model


def rain_model():
    """Streaks of rain in a 40 m box round its origin, falling in a loop."""
    model = Model()
    model.material("Rain", (0.75, 0.8, 0.9, 0.35), 0.0, 0.2)
    seed = 12345
    def rand():
        nonlocal seed
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        return seed / (1 << 31)
    m = Mesh()
    for _ in range(700):
        x, y, z = rand() * 40 - 20, rand() * 12, rand() * 40 - 20
        # A thin upright streak, crossed so that it shows from every side.
        m.quad("Rain", [(x - 0.012, y, z), (x + 0.012, y, z), (x + 0.012, y + 0.7, z), (x - 0.012, y + 0.7, z)], (0, 0, 1))
        m.quad("Rain", [(x, y, z - 0.012), (x, y, z + 0.012), (x, y + 0.7, z + 0.012), (x, y + 0.7, z - 0.012)], (1, 0, 0))
    root = model.node("Rain")
    near = model.node("Drops", m, parent=root)
    far = model.node("DropsAbove", m, t=(0, 12, 0), parent=root)
    model.animation("Fall", [(near, "translation", [(0, (0, 0, 0)), (1.0, (0, -12, 0))]),
                             (far, "translation", [(0, (0, 12, 0)), (1.0, (0, 0, 0))])], loop=True)
    return model


def models():
    out = {name: bus_model(spec) for name, spec in BUSES.items()}
    for i, p in enumerate(PEOPLE):
        out[f"person_{i}"] = person_model(*p)
    out["tree"] = tree_model()
    out["lamp"] = lamp_model()
    out["building_low"] = building_model(40, 60, 12, (196, 170, 140), (70, 100, 130), (230, 225, 215), (0.35, 0.3, 0.28))
    out["building_mid"] = building_model(40, 60, 20, (170, 175, 185), (60, 85, 120), (240, 240, 240), (0.3, 0.3, 0.33))
    out["building_tall"] = building_model(40, 60, 32, (150, 110, 90), (80, 110, 140), (220, 210, 190), (0.25, 0.22, 0.2))
    out["car"] = car_model()
    out["shelter"] = shelter_model()
    out["arrow"] = arrow_model()
    out["checkpoint"] = checkpoint_model()
    out["road"] = road_model()
    out["parking"] = parking_model()
    out["showroom"] = showroom_model()
    out["rain"] = rain_model()
    return {f"{name}.glb": model.write() for name, model in out.items()}


def main(argv):
    wanted = models()
    if "--check" in argv:
        stale = [name for name, data in wanted.items()
                 if not (OUT / name).exists() or (OUT / name).read_bytes() != data]
        extra = sorted(p.name for p in OUT.glob("*.glb") if p.name not in wanted) if OUT.exists() else []
        for name in stale + extra:
            print(f"content/models/{name} is stale: run tools/models/make_models.py", file=sys.stderr)
        return 1 if stale or extra else 0
    OUT.mkdir(parents=True, exist_ok=True)
    for name, data in wanted.items():
        (OUT / name).write_bytes(data)
    for p in OUT.glob("*.glb"):
        if p.name not in wanted:
            p.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
