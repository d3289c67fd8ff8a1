#!/usr/bin/env python3
"""Writes the garage's part of content/scenes/MainMenu.json.

    python3 tools/scenes/make_garage.py            # rewrites the garage's objects
    python3 tools/scenes/make_garage.py --check    # fails if they are stale

The garage owns these root objects of the menu scene (GARAGE_ROOTS): the 3D
set with the three buses on their display spot, the bus browser, the garage's
canvas (bus browser panel, the three customization panels, the table-driven
screen) and the decoration scripts. Every other root object of the file is
left as it is, byte for byte: the root objects are found by reading the
file's JSON (scenekit.root_spans), the garage's are replaced in place (or
added after "ReflectionProbe"), and the rest is kept.

Decorations are the PNGs of tools/textures/make_textures.py. Item 0 of every
kind is free; the others are priced so that the 2500 a player has after the
five city levels buys some but not all of them.

Standard library only; the output is deterministic.
"""
import functools
import json
import sys

import scenekit
from scenekit import ROOT, root_spans, write_or_check

SCENE = ROOT / "content" / "scenes" / "MainMenu.json"

BUSES = ["Bus01", "Bus02", "Bus03"]
BUS_PRICES = [0, 2000, 5000]

# Per kind: the name the scene's lists use, the item textures (per bus for
# bodies) and the cash prices of the items.
KINDS = [
    # name       items per bus                                          prices
    ("Texture", lambda bus: [f"Textures/{bus}_Body_{k}" for k in range(4)], [0, 300, 600, 1200]),
    ("Flag", lambda bus: [f"Textures/Flag_{k}" for k in range(4)], [0, 200, 400, 800]),
    ("Pattern", lambda bus: [f"Textures/Pattern_{k}" for k in range(4)], [0, 250, 500, 1000]),
    ("NoPlate", lambda bus: [f"Textures/Plate_{k}" for k in range(3)], [0, 150, 300]),
]
# The controller's field names per kind ("{}" is the bus), in KINDS order.
CONTROLLER_FIELDS = [
    dict(textures="{}bodyTextures", prices="{}texturePrices", locks="{}unlockImageTexture",
         select="{}SelectTextureButtonCustom", buy="{}BuyTextureButtonCustom", ad="{}unlockWithAdButtonTexture",
         picker="{}ChangeTexture", adop="Buy{}TexturewithRewardedAD", buyop="BuyTexture", buy3="MiniBusBuyTexture"),
    dict(textures="{}Flagtextures", prices="{}flagPrices", locks="{}unlockImageFlags",
         select="{}SelectFlagButtonCustom", buy="{}BuyFlagButtonCustom", ad="{}unlockWithAdButtonFlag",
         picker="{}ChangeTextureFlag", adop="{}FlagBuywithRewardedAD", buyop="BuyFlag", buy3="MiniBusBuyBuyFlag"),
    dict(textures="{}Patterntextures", prices="{}PatternPrices", locks="{}unlockPatternImages",
         select="{}SelectPatternButtonCustom", buy="{}BuyPatternButtonCustom", ad="{}unlockWithAdButtonPattern",
         picker="{}ChangeTexturePattern", adop="Buy{}PatternwithRewardedAD", buyop="BuyPattern",
         buy3="MiniBusBuyPattern"),
    dict(textures="{}NumberPlatetextures", prices="{}NoPlatePrices", locks="{}unlockNoPlateImages",
         select="{}SelectNoPlateButtonCustom", buy="{}BuyNoPlateButtonCustom", ad="{}unlockWithAdButtonNoPlate",
         picker="{}ChangeNumberPlate", adop="Buy{}NoPlatewithRewardedAD", buyop="BuyNumberPlate",
         buy3="MiniBusBuyNumberPlate"),
]
KIND_LABELS = ["Paint", "Flag", "Pattern", "Number plate"]
BODY_COLOURS = [[0.9, 0.75, 0.15, 1], [0.95, 0.95, 0.95, 1], [0.25, 0.7, 0.8, 1]]

GARAGE_ROOTS = ["Garage", "Vehicleselection", "GarageCanvas", "UnifiedCustomizationManager",
                "CustomizationController", "BusCustomizationManager"]


# ---- scene objects --------------------------------------------------------------

# The menu scene keeps its numbers as they are written here, unrounded.
obj = functools.partial(scenekit.obj, rounded=False)
mesh = functools.partial(scenekit.mesh, rounded=False)

def text(name, value, size=None, label=None):
    t = {"type": "Text", "text": value}
    if size:
        t["fontSize"] = size
    if label:
        t["label"] = label
    return obj(name, comps=[t])


def call(target, script, op, arg=None):
    c = {"target": target, "script": script, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, label, calls, *, active=True, extra=None, children=None):
    comps = (extra or []) + [{"type": "Button", "onClick": calls}]
    return obj(name, active=active, comps=comps, children=[text("Label", label)] + (children or []))


def switch(path, label, show, hide, *, name=None, active=True, more=None):
    """A button that shows and hides panels through its own PanelSwitch."""
    name = name or label.replace(" ", "")
    me = f"{path}/{name}"
    return button(name, label, [call(me, "PanelSwitch", "Switch")] + (more or []), active=active,
                  extra=[{"type": "PanelSwitch", "show": show, "hide": hide}])


def lock():
    return obj("Lock", comps=[{"type": "Image", "color": [0, 0, 0, 0.6]}])


def message(name, words, ok=None):
    kids = [text("Text", words)]
    if ok:
        kids.append(button("Ok", "OK", ok))
    return obj(name, active=False, comps=[{"type": "Image", "color": [0.1, 0.1, 0.1, 0.9]}], children=kids)


# Each bus is drawn whole from its model (tools/models): wheels, windows and
# doors included. The number plate keeps a material of its own, on the
# model's front plate.
BUS_MODELS = ["bus_city", "bus_double", "bus_coach"]
BUS_FRONT = [6.5, 6.6, 6.7]   # the models' front faces, metres ahead of the bus's origin
BUS_FLOOR = [0.35, 0.4, 0.45]


def garage_bus(i, bus):
    wheels = [obj(f"Wheel{w}", pos=[x, 0.55, z], rot=[0, 0, 90])
              for w, (x, z) in enumerate([(-1.2, 4.0), (1.2, 4.0), (-1.2, -3.5), (1.2, -3.5)])]
    kids = wheels + [
        obj("NumberPlate", pos=[0, round(0.1 + BUS_FLOOR[i] + 0.15, 3), round(BUS_FRONT[i] + 0.14, 3)], rot=[90, 0, 0],
            comps=[mesh("plane", [0.7, 0.01, 0.2], f"{bus}_NumberPlate")]),
        obj("Windows", pos=[0, 2.4, 0.5]),
    ]
    body = dict(mesh("box", [2.5, 3.2, 12], f"{bus}_Body", BODY_COLOURS[i]),
                model=f"models/{BUS_MODELS[i]}.glb", center=[0, 0.1, 0])
    return obj(bus, active=i == 0, pos=[0, 0.2, 0], rot=[0, 150, 0], comps=[body], children=kids)


def garage_set():
    return obj("Garage", active=False, children=[
        # A little above the menu stage's floor, which lies in the same place: no fighting for the pixels.
        obj("Floor", pos=[0, 0.01, 0], comps=[mesh("plane", [30, 0.1, 30], "Garage_Floor", [0.35, 0.35, 0.38, 1])]),
        obj("Lights", children=[
            obj("Lamp", pos=[0, 8, 0], comps=[{"type": "Light", "lightType": "Point", "intensity": 2, "range": 25}])]),
        obj("BusPosition", pos=[0, 0.2, 0], rot=[0, 150, 0],
            comps=[mesh("cylinder", [9, 0.2, 9], "Garage_Turntable", [0.6, 0.6, 0.65, 1])]),
        obj("Buses", children=[garage_bus(i, bus) for i, bus in enumerate(BUSES)]),
    ])


GC = "GarageCanvas"
GP = f"{GC}/Garage_Panel"


def vehicle_selection():
    fields = {
        "type": "VehicleSelection",
        "MainMenuRef": "MainMenu",
        "Vehicle": [f"Garage/Buses/{bus}" for bus in BUSES],
        "VehiclePrice": BUS_PRICES,
        "BusPosition": "Garage/BusPosition",
        "lockImage": f"{GP}/Lock",
        "buyButton": f"{GP}/Buy",
        "selectButton": f"{GP}/Select",
        "BuyCarwithAd": f"{GP}/BuyWithAd",
        "price": f"{GP}/Price",
        "totalCoins": f"{GP}/Coins",
        "Panel": [f"{GP}/NotEnoughCash", f"{GP}/Message"],
        "NOInternetPanel": f"{GP}/NoInternet",
        "Bus01CustomizationPanel": f"{GC}/Bus01CustomizationPanel",
        "Bus02CustomizationPanel": f"{GC}/Bus02CustomizationPanel",
        "Bus03CustomizationPanel": f"{GC}/Bus03CustomizationPanel",
        "Engine_sound": "Vehicleselection",
    }
    return obj("Vehicleselection", active=False,
               comps=[{"type": "AudioSource", "clip": "bus_engine_start", "playOnAwake": False}, fields])


def garage_panel():
    vs = lambda op: [call("Vehicleselection", "VehicleSelection", op)]
    return obj("Garage_Panel", active=False, children=[
        obj("DragArea", comps=[{"type": "RectTransform", "anchor": [0.5, 0.5], "pivot": [0.5, 0.5],
                                "anchoredPosition": [0, 60], "size": [1400, 700]}]),
        text("Coins", "0", label="Total cash"),
        text("Price", "Owned"),
        obj("Lock", active=False, comps=[{"type": "Image", "color": [0, 0, 0, 0.6]}]),
        button("Left", "<", vs("Left")),
        button("Right", ">", vs("Right")),
        button("Buy", "Buy", vs("Buy"), active=False),
        button("Select", "Select", vs("SelectVehicle")),
        button("BuyWithAd", "Watch an ad", vs("BuyBuswithRewardedAD"), active=False),
        switch(GP, "More decorations", [UP], [GP], name="MoreDecorations"),
        message("NotEnoughCash", "Not enough cash", vs("Ok")),
        message("Message", "", vs("Ok")),
        message("NoInternet", "No internet connection"),
        switch(GP, "Back", [], [GP], more=[call("MainMenu", "MainMenu", "ModeSelectionpanel")]),
    ])


def customization_panel(b, bus):
    path = f"{GC}/{bus}CustomizationPanel"
    cc = lambda op, arg=None: [call("CustomizationController", "CustomizationController", op, arg)]
    back = lambda parent, name, label: switch(parent, label, [GP], [path], name=name)
    kids = [text("Coins", "0", label="Total cash"), text("Price", "Owned")]
    for k, (kind, items, prices) in enumerate(KINDS):
        f = CONTROLLER_FIELDS[k]
        pick = f["picker"].format(bus)
        group = [button(f"Item{i}", f"{KIND_LABELS[k]} {i + 1}", cc(pick, i), children=[lock()])
                 for i in range(len(items(bus)))]
        group.append(back(f"{path}/{kind}s", f"Select{kind}", "Select"))
        group.append(button(f"Buy{kind}", "Buy", cc(f["buy3"] if bus == "Bus03" else f["buyop"]), active=False))
        group.append(button(f"UnlockAll{kind}", "Unlock all with an ad", cc(f["adop"].format(bus)), active=False))
        kids.append(obj(f"{kind}s", children=group))
    kids += [message("NoCoins", "Not enough cash"), message("NoInternet", "No internet connection"),
             back(path, "Back", "Back")]
    return obj(f"{bus}CustomizationPanel", active=False, children=kids)


UP = f"{GC}/UnifiedCustomization_Panel"
# The table-driven screen's kinds: its group name, its picker and the record's list names.
UNIFIED_KINDS = [("Bodies", "ChangeBodyTexture", "body"), ("Flags", "ChangeFlag", "flag"),
                 ("Patterns", "ChangePattern", "pattern"), ("Plates", "ChangeNumberPlate", "numberPlate")]


def unified_panel():
    um = lambda op, arg=None: [call("UnifiedCustomizationManager", "UnifiedCustomizationManager", op, arg)]
    kids = [text("Price", "Owned")]
    for k, (group, picker, _) in enumerate(UNIFIED_KINDS):
        n = len(KINDS[k][1]("Bus01"))
        kids.append(obj(group, children=[button(f"Item{i}", f"{KIND_LABELS[k]} {i + 1}", um(picker, i),
                                                children=[lock()]) for i in range(n)]))
    kids.append(obj("Buses", children=[button(f"Bus{b + 1}", f"Bus {b + 1}", um("SelectBus", b))
                                       for b in range(len(BUSES))]))
    kids += [
        button("Select", "Select", um("SelectPicked")),
        button("Buy", "Buy", um("BuyPicked"), active=False),
        button("UnlockWithAd", "Watch an ad", um("BuyWithAd", 0), active=False),
        switch(UP, "Exit", [GP], [UP]),
        message("NotEnoughCash", "Not enough cash"),
    ]
    return obj("UnifiedCustomization_Panel", active=False, children=kids)


def unified_manager():
    records = []
    for b, bus in enumerate(BUSES):
        fields = {"type": "BusCustomization"}
        for k, (group, _, name) in enumerate(UNIFIED_KINDS):
            kind, items, prices = KINDS[k]
            fields[f"{name}Textures"] = items(bus)
            fields[f"{name}Prices"] = prices
        for k, (group, _, name) in enumerate(UNIFIED_KINDS):
            n = len(KINDS[k][1](bus))
            # One set of buttons serves every bus: the records share the overlays.
            fields[f"unlock{name[0].upper()}{name[1:]}Images"] = [f"{UP}/{group}/Item{i}/Lock" for i in range(n)]
        records.append(obj(f"{bus}Record", comps=[fields]))
    manager = {
        "type": "UnifiedCustomizationManager",
        "buses": [f"UnifiedCustomizationManager/{bus}Record" for bus in BUSES],
        "busMaterials": [f"{bus}_Body" for bus in BUSES],
        "NumberPlatematerials": [f"{bus}_NumberPlate" for bus in BUSES],
        "SelectButtonCustom": f"{UP}/Select",
        "BuyButtonCustom": f"{UP}/Buy",
        "unlockWithAdButton": f"{UP}/UnlockWithAd",
        "Exitbutton": f"{UP}/Exit",
        "CustomizationPrice": f"{UP}/Price",
        "Panel": f"{UP}/NotEnoughCash",
    }
    return obj("UnifiedCustomizationManager", comps=[manager], children=records)


def record_manager():
    return obj("BusCustomizationManager",
               comps=[{"type": "BusCustomizationManager", "buses": [f"Garage/Buses/{bus}" for bus in BUSES]}])


def garage_canvas():
    panels = [garage_panel()] + [customization_panel(b, bus) for b, bus in enumerate(BUSES)] + [unified_panel()]
    return obj(GC, comps=[{"type": "Canvas", "sortingOrder": 1},
                          {"type": "CanvasScaler", "referenceResolution": [1920, 1080],
                           "screenMatchMode": "Expand"}], children=panels)


def controller():
    fields = {"type": "CustomizationController"}
    for b, bus in enumerate(BUSES):
        path = f"{GC}/{bus}CustomizationPanel"
        fields[f"vehicleMaterial0{b + 1}"] = f"{bus}_Body"
        fields[f"{bus}NumberPlate"] = f"{bus}_NumberPlate"
        for k, (kind, items, prices) in enumerate(KINDS):
            f = CONTROLLER_FIELDS[k]
            group = f"{path}/{kind}s"
            n = len(items(bus))
            fields[f["textures"].format(bus)] = items(bus)
            fields[f["prices"].format(bus)] = prices
            fields[f["locks"].format(bus)] = [f"{group}/Item{i}/Lock" for i in range(n)]
            fields[f["select"].format(bus)] = f"{group}/Select{kind}"
            fields[f["buy"].format(bus)] = f"{group}/Buy{kind}"
            fields[f["ad"].format(bus)] = f"{group}/UnlockAll{kind}"
        fields[f"{bus}CustomizationPrice"] = f"{path}/Price"
        fields[f"{bus}NoCoinsPanel"] = f"{path}/NoCoins"
        fields[f"{bus}NOInternetPanel"] = f"{path}/NoInternet"
    return obj("CustomizationController", comps=[fields])


def garage_roots():
    # The table-driven screen starts before the controller, so the controller's
    # restored choices, not the screen's default look, are what the buses wear.
    return [garage_set(), vehicle_selection(), garage_canvas(), unified_manager(), controller(), record_manager()]


# ---- the file's own layout ------------------------------------------------------------

def one_line(value):
    return json.dumps(value, ensure_ascii=False)


def layout(o, indent):
    """An object in the layout the menu scene is written in."""
    pad = " " * indent
    head = ", ".join(f"{one_line(k)}: {one_line(v)}" for k, v in o.items() if k not in ("components", "children"))
    comps, kids = o.get("components"), o.get("children")
    if not kids and (not comps or len(comps) == 1):
        tail = f", \"components\": [{one_line(comps[0])}]" if comps else ""
        return f"{pad}{{ {head}{tail} }}"
    parts = []
    if comps:
        parts.append(f"{pad}  \"components\": [\n" + ",\n".join(f"{pad}    {one_line(c)}" for c in comps) + " ]")
    if kids:
        parts.append(f"{pad}  \"children\": [\n" + ",\n".join(layout(k, indent + 4) for k in kids) + " ]")
    return f"{pad}{{ {head},\n" + ",\n".join(parts) + " }"


def render(current):
    spans = root_spans(current, SCENE.relative_to(ROOT))
    if not spans:
        raise SystemExit(f"{SCENE}: no root objects found")
    roots = [(json.loads(current[s:e])["name"], current[s:e]) for s, e in spans]
    ours = [layout(o, 4).lstrip() for o in garage_roots()]
    kept, at = [], None
    for name, body in roots:
        if name in GARAGE_ROOTS:
            at = len(kept) if at is None else at
            continue
        kept.append(body)
        if at is None and name == "ReflectionProbe":
            at = len(kept)
    if at is None:
        at = len(kept)
    bodies = kept[:at] + ours + kept[at:]
    return current[:spans[0][0]] + ",\n    ".join(bodies) + current[spans[-1][1]:]


def main(argv):
    wanted = render(SCENE.read_text(encoding="utf-8"))
    json.loads(wanted)  # never write a file the game cannot read
    return write_or_check(argv, SCENE, wanted, "tools/scenes/make_garage.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
