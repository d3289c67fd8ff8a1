"""What the scene generators beside this file share: the scene-object
scaffolding, the looks every scene uses, the registry of indexed objects,
finding the root objects of a written scene, and writing or checking a file.

Standard library only.
"""
import json
import math
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def r(v):
    """Rounds coordinates so the file stays short and stable."""
    if isinstance(v, float):
        v = round(v, 3)
        return int(v) if v == int(v) else v
    if isinstance(v, (list, tuple)):
        return [r(x) for x in v]
    return v


# ---------------------------------------------------------------------------
# Objects and components.


def glide(at, turn, metres):
    """A cut-scene camera's move over its timeline: it dollies metres along its view."""
    pitch, yaw = math.radians(turn[0]), math.radians(turn[1])
    ahead = (math.sin(yaw) * math.cos(pitch), -math.sin(pitch), math.cos(yaw) * math.cos(pitch))
    to = [a + d * metres for a, d in zip(at, ahead)]
    return {"type": "SequenceMotion", "toPosition": r(to), "toRotation": r(list(turn))}


def obj(name, *, id=None, tag=None, active=True, pos=None, rot=None, comps=None, children=None, rounded=True):
    """A scene object; positions and rotations are rounded (see r) unless rounded is false."""
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = r(list(pos)) if rounded else pos
    if rot is not None:
        o["rotation"] = r(list(rot)) if rounded else rot
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def ref(i):
    return "#" + i


def trigger(size, center=None):
    c = {"type": "BoxCollider", "isTrigger": True, "size": r(list(size))}
    c["center"] = r(list(center if center is not None else (0, size[1] / 2, 0)))
    return c


def animator(*params):
    return {"type": "Animator", "parameters": list(params)}


def follower(path=None, speed=1.5):
    c = {"type": "PathFollower", "enabled": False, "speed": speed}
    if path:
        c["path"] = ref(path)
    return c


def path_obj(name, id, points, smooth=False):
    return obj(name, id=id, comps=[{"type": "WaypointPath", "points": r([list(p) for p in points]),
                                   "smooth": smooth}])


def button(calls):
    return {"type": "Button", "onClick": calls}


def switch_call(target):
    return {"target": ref(target), "script": "PanelSwitch", "op": "Switch"}


def label(text):
    return obj("Label", comps=[{"type": "Text", "text": text}])


def place(anchor, pos, size, pivot=None):
    """A rectangle on the 1920 x 1080 canvas: anchored to a point of the screen, in canvas units."""
    return {"type": "RectTransform", "anchor": list(anchor), "pivot": list(pivot or anchor),
            "anchoredPosition": list(pos), "size": list(size)}


def shade(alpha):
    """A panel's backdrop, dimming the street behind it."""
    return {"type": "Image", "color": [0.05, 0.07, 0.1, alpha]}


# ---------------------------------------------------------------------------
# Looks: the meshes that let a player tell what each thing is.


def mesh(shape, size, material=None, color=None, center=None, rounded=True):
    """A drawn shape; its numbers are rounded (see r) unless rounded is false."""
    keep = r if rounded else list
    m = {"type": "MeshRenderer", "shape": shape, "size": keep(list(size))}
    if center:
        m["center"] = keep(list(center))
    if material:
        m["material"] = material
    if color:
        m["color"] = keep(list(color))
    return m


def modelled(m, model, node=None, center=(0, 0, 0), clip=None):
    """A mesh drawn as a model (content/models, written by tools/models) or one of its nodes."""
    m = dict(m, model=f"models/{model}.glb", center=r(list(center)))
    if node:
        m["node"] = node
    if clip:
        m["clip"] = clip
    return m


def bus_cab(model, prefix):
    """A bus model's cab as its scene objects: the steering wheel (id
    PREFIX_steeringwheel) that the vehicle turns, and the driver's eyes (id
    PREFIX_eyes) that the driver view looks from, pitched down to show the
    wheel. Their places come from the model generator, so the two agree.
    Returns (objects, the VehicleController fields naming them)."""
    sys.path.insert(0, str(ROOT / "tools" / "models"))
    try:
        import make_models
    finally:
        sys.path.pop(0)
    cab = make_models.BUSES[model]["cab"]
    objects = [
        obj("SteeringWheel", id=f"{prefix}_steeringwheel", pos=cab["wheel"], rot=(cab["tilt"], 0, 0),
            comps=[modelled(mesh("box", (0.5, 0.5, 0.04)), model, "SteeringWheel")]),
        obj("DriverEyes", id=f"{prefix}_eyes", pos=cab["eyes"], rot=(9, 0, 0)),
    ]
    return objects, {"steeringWheel": ref(f"{prefix}_steeringwheel"), "driverEyes": ref(f"{prefix}_eyes")}


DAY_SKY = [0.53, 0.74, 0.92, 1]  # what the cameras clear to until a sky material is set
SHIRTS = [(0.85, 0.25, 0.2), (0.2, 0.45, 0.8), (0.25, 0.65, 0.3), (0.9, 0.75, 0.2), (0.6, 0.3, 0.7), (0.9, 0.5, 0.15)]


# ---------------------------------------------------------------------------
# Objects a controller's lists index. Each is registered under its list and
# index as it is placed, so the controller's lists are written from what was
# placed.


class Registry:
    def __init__(self):
        self.lists = {}

    def put(self, list_name, index, oid):
        self.lists.setdefault(list_name, {})[index] = oid

    def refs(self, list_name, count):
        got = self.lists.get(list_name, {})
        missing = [i for i in range(count) if i not in got]
        if missing:
            raise SystemExit(f"{list_name}: nothing placed at {missing}")
        return [ref(got[i]) for i in range(count)]


# ---------------------------------------------------------------------------
# What both driving scenes have.


def level_roots(builders):
    """The level roots Level01.. (ids level_0..), inactive, each driven along its route_k."""
    roots = []
    for k, build in enumerate(builders):
        roots.append(obj(f"Level0{k + 1}", id=f"level_{k}", active=False,
                         comps=[{"type": "AutopilotRoute", "path": ref(f"route_{k}")}], children=build()))
    return obj("Levels", children=roots)


def drive_camera_rig(*, chase, min_fov, near, fov, target=None, active=True):
    """The driving camera's rig (id camera_rig): chase is (distance, height, pitch)."""
    distance, height, pitch = chase
    return obj("CameraRig", id="camera_rig", active=active, comps=[
        {"type": "DriveCamera", "target": target, "chaseDistance": distance, "chaseHeight": height,
         "chasePitch": pitch, "minFieldOfView": min_fov, "maxFieldOfView": 64, "chaseViewEnabled": True,
         "driverViewEnabled": True, "wheelViewEnabled": True, "fixedViewEnabled": False,
         "cinematicViewEnabled": False, "topViewEnabled": False}],
        children=[obj("DriveCamera", comps=[
            {"type": "Camera", "nearClipPlane": near, "farClipPlane": 1000, "fieldOfView": fov,
             "backgroundColor": DAY_SKY},
            {"type": "RainDropEffect", "enabled": False}])])


# ---------------------------------------------------------------------------
# Written scenes.


def scene_text(scene):
    """A generated scene as its file holds it."""
    return json.dumps(scene, indent=1, ensure_ascii=False) + "\n"


def root_spans(text, where):
    """The (start, end) offsets of each object of the scene's root "objects" array,
    found by reading the JSON text itself: strings, escapes and nesting."""
    decoder = json.JSONDecoder()
    head = json.loads(text)  # a file the game could not read is refused here
    if not isinstance(head, dict) or not isinstance(head.get("objects"), list):
        raise SystemExit(f"{where}: no \"objects\" array")
    at = text.index("{") + 1
    # The root object's members, in order, up to "objects".
    while True:
        at = _skip(text, at, ", \n\r\t")
        key, at = decoder.raw_decode(text, at)
        at = _skip(text, at, " \n\r\t:")
        if key == "objects":
            break
        _, at = decoder.raw_decode(text, at)
    if text[at] != "[":
        raise SystemExit(f"{where}: \"objects\" is not an array")
    spans = []
    at += 1
    while True:
        at = _skip(text, at, ", \n\r\t")
        if text[at] == "]":
            return spans
        _, end = decoder.raw_decode(text, at)
        spans.append((at, end))
        at = end


def _skip(text, at, chars):
    while text[at] in chars:
        at += 1
    return at


# ---------------------------------------------------------------------------
# The command line every generator has.


def write_or_check(argv, path, text, tool):
    """Writes text to path; with --check, fails instead when the file holds anything else."""
    if "--check" in argv:
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            print(f"{path.relative_to(ROOT)} is stale: run {tool}", file=sys.stderr)
            return 1
        return 0
    path.write_text(text, encoding="utf-8")
    return 0
