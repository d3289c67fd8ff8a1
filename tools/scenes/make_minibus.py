#!/usr/bin/env python3
"""Writes content/scenes/Mini_Bus_GamePlay.json: the mini-bus scene with its five levels.

    python3 tools/scenes/make_minibus.py            # writes the scene
    python3 tools/scenes/make_minibus.py --check    # fails if the file is stale

Five parallel streets, one per level, each a straight route running north
(+z). Level k's street runs along x = STREET_X[k]; its bus starts at z = 0.
Along each route, in order: the first paint offer and its paint gate, the
middle stop, the second offer and its gate, and the end stop. Passengers who
board wait on the pavement on the bus's right (+x) beside the door of the
pose the stop puts the bus in, and walk a path into the door, where the
seating volume takes them. The walkers of the end stops wait on the
pavement and walk off. The object scaffolding is the scene kit's
(scenekit.py), which the city generator uses too.

Standard library only; the output is deterministic.
"""
import sys

from scenekit import (DAY_SKY, bus_cab, glide, ROOT, SHIRTS, Registry, animator, button, drive_camera_rig, label, level_roots, mesh, modelled,
                      obj, path_obj, place, ref, scene_text, shade, switch_call, trigger, write_or_check)

OUT = ROOT / "content" / "scenes" / "Mini_Bus_GamePlay.json"

STREET_X = [150.0 * k for k in range(5)]
BUS_Y = 0.3
DOOR = (1.3, 2.4)            # the door in the bus's frame (x right, z forward)
ROUTE_END_Z = 310.0

# Along each route (z): offers and gates, the stops and where the stop puts the bus.
# A gate lies well past its offer, so that the reward of a watched ad (a second
# after it) comes before the bus gets there.
OFFER_Z = (40.0, 180.0)
GATE_Z = (95.0, 235.0)
MIDDLE_Z = 130.0
END_Z = 270.0
RESUME_Z = 140.0             # where level 2 waits after its middle stop

PASSENGER_TAGS = ["Mini_Bus_01", "Mini_Bus_02", "Mini_Bus_03", "Mini_Bus_04", "Mini_Bus_05"]
# Seat models per level (index 0 unused): the intro's boarders, then the middle stop's.
SEAT_COUNTS = [9, 12, 5, 5, 6]

BODY_PAINTS = ["MiniBus_Body_White", "MiniBus_Body_Red", "MiniBus_Body_Blue", "MiniBus_Body_Yellow"]
DOOR_PAINTS = ["MiniBus_Door_Red", "MiniBus_Door_Blue", "MiniBus_Door_Yellow", "MiniBus_Door_White"]

REG = Registry()


def call(op, script="MiniBusGamePlay"):
    target = "#gameplay" if script == "MiniBusGamePlay" else "#minibus"
    return {"target": target, "script": script, "op": op}


def bus_call(op):
    return call(op, "Mini_Bus_Player")


def put(list_name, index, oid, o):
    REG.put(list_name, index, oid)
    return o


def marker(list_name, index, name, at, *, active, shape="plane", size=(3, 0.05, 8), material="Parking_Mark",
           children=None):
    """An object one of the controller's lists indexes, placed and drawn."""
    oid = f"{list_name.lower()}_{index}"
    return put(list_name, index, oid, obj(name, id=oid, active=active, pos=at,
                                          comps=[mesh(shape, size, material)], children=children))


def body(seed, height=1.75):
    """A person standing on the object's origin (or, shorter, seated on it), in one of the figures."""
    m = mesh("capsule", (0.5, height, 0.5), color=SHIRTS[seed % len(SHIRTS)])
    if height < 1.5:
        return modelled(m, f"person_{seed % 6}", center=(0, -0.3, 0), clip="Sit")
    return modelled(m, f"person_{seed % 6}", clip="Idle")


def walker_comps(bools, path, speed=1.5, tag=None, seed=0):
    comps = [animator(*bools), {"type": "PathFollower", "enabled": False, "speed": speed, "path": ref(path)},
             body(seed)]
    if tag:
        # Boarders need a collider for the seating volume to see them.
        comps.append(trigger((0.6, 1.8, 0.6)))
    return comps


def door_at(x, z):
    """Where the door of a bus standing at (x, z) is."""
    return (x + DOOR[0], z + DOOR[1])


def boarding(field, names, bool_name, x, bus_z, tag, oid_prefix, *, people_index=None, speed=1.5):
    """Walkers waiting beside the door of a bus standing at bus_z, and their path into it."""
    dx, dz = door_at(x, bus_z)
    path_id = f"{oid_prefix}_path"
    kids = [path_obj(f"{oid_prefix}_Path", path_id, [(dx + 2.5, 0, dz), (dx, 0, dz), (dx - 1.2, 0, dz)])]
    refs = []
    for i, name in enumerate(names):
        oid = f"{oid_prefix}_{i}"
        at = (dx + 3.5 + (i % 2) * 1.0, 0, dz - 1.0 + (i // 2) * 1.0)
        o = obj(name, id=oid, tag=tag, pos=at, comps=walker_comps([bool_name], path_id, speed, tag, seed=i))
        if people_index is not None:
            REG.put("OtherPeoples", people_index + i, oid)
        refs.append(ref(oid))
        kids.append(o)
    REG.lists[field] = refs
    return kids


def leaving(field, count, bool_name, x, bus_z, oid_prefix):
    """Walkers of an end stop: they wait on the pavement by the stop and walk off along it."""
    dx, dz = door_at(x, bus_z)
    path_id = f"{oid_prefix}_path"
    kids = [path_obj(f"{oid_prefix}_Path", path_id, [(dx + 6.0, 0, dz + 2.0), (dx + 7.0, 0, dz + 20.0)])]
    refs = []
    for i in range(count):
        oid = f"{oid_prefix}_{i}"
        kids.append(obj(f"Walker{i}", id=oid, pos=(dx + 4.0 + (i % 2), 0, dz - 2.0 + i * 0.8),
                        comps=walker_comps([bool_name], path_id, seed=i + 3)))
        refs.append(ref(oid))
    REG.lists[field] = refs
    return kids


def person(index, name, at, *, active, bools=None, path=None):
    """One of OtherPeoples; a walker when it has bools and a path."""
    oid = f"otherpeoples_{index}"
    comps = [body(index)]
    if bools:
        comps = walker_comps(bools, path, seed=index)
    return put("OtherPeoples", index, oid, obj(name, id=oid, active=active, pos=at, comps=comps))


def thing(list_name, index, name, at, *, active, size=(2, 2, 2), material="Prop"):
    return marker(list_name, index, name, at, active=active, shape="box", size=size, material=material)


def herd(index, name, at, *, active):
    """A few cattle standing together."""
    oid = f"animals_{index}"
    cows = [obj(f"Cow{c}", pos=(c * 1.8 - 1.8, 0, (c % 2) * 1.5),
                comps=[mesh("box", (0.9, 1.4, 2.2), "Cattle", center=(0, 0.7, 0))]) for c in range(3)]
    return put("Animals", index, oid, obj(name, id=oid, active=active, pos=at, children=cows))


def volume(name, tag, x, z, size=(8.0, 4.0, 3.0)):
    return obj(name, tag=tag, pos=(x, 0, z), comps=[trigger(size)])


def route(level, x):
    return path_obj("Route", f"route_{level}", [(x, 0.0, -5.0), (x, 0.0, 150.0), (x, 0.0, ROUTE_END_Z)])


def offer_volume(n, x, z):
    return volume(f"PaintOffer{n}", f"trigger_Checkpoint{n}", x, z, (10.0, 4.0, 2.0))


def paint_gate(n, x, z):
    """Paint gate n: its collider waits for the reward; children 0 and 1 go and 2 shows as the bus passes."""
    tag = "Mini_Check_Point" + ("" if n == 1 else str(n))
    return obj(f"PaintGate{n}", id=f"paint_gate_{n}", tag=tag, pos=(x, 0, z),
               comps=[{"type": "BoxCollider", "isTrigger": True, "enabled": False, "size": [10, 5, 2],
                       "center": [0, 2.5, 0]}],
               children=[obj("Frame", comps=[mesh("box", (10, 0.4, 0.4), "PaintGate_Locked")], pos=(0, 5, 0)),
                         obj("Sign", comps=[mesh("plane", (3, 0.05, 1), "PaintGate_Sign")], pos=(5.5, 2, 0)),
                         obj("Sprayed", active=False,
                             comps=[mesh("box", (10, 0.4, 0.4), "PaintGate_Open")], pos=(0, 5, 0))])


def barrier(name, x, z):
    return obj(name, tag="Gate", pos=(x, 0, z),
               comps=[animator("Open", "Close"), trigger((10.0, 4.0, 6.0)),
                      mesh("box", (6, 0.3, 0.3), "Barrier")])


def shelter(name, x, z):
    """A bus stop on the pavement: a roof on two posts and a sign."""
    return obj(name, pos=(x + 7.5, 0, z), children=[
        obj("Roof", comps=[mesh("box", (2.2, 0.15, 5), "Bus_Stop", center=(0, 2.6, 0))]),
        obj("Posts", comps=[mesh("box", (0.15, 2.6, 4.6), "Shelter_Post", center=(0.9, 1.3, 0))]),
        obj("Sign", comps=[mesh("box", (0.1, 0.6, 0.6), "Bus_Stop", center=(-1.2, 2.4, 2.8))])])


def stops(level, x, mid_pose_z, end_pose_z):
    """The middle and end stop volumes, their markers, and the poses the sequences put the bus in."""
    n = f"0{level + 1}"
    return [
        shelter("MiddleStopShelter", x, mid_pose_z + DOOR[1]),
        shelter("EndStopShelter", x, end_pose_z + DOOR[1]),
        volume("MiddleStop", f"Mini_Level{n}", x, MIDDLE_Z),
        volume("EndStop", f"Mini_Level_{n}", x, END_Z),
        marker("Parkings", 2 * level, "MiddleStopMarker", (x, 0.02, mid_pose_z), active=False),
        marker("Parkings", 2 * level + 1, "EndStopMarker", (x, 0.02, end_pose_z), active=False),
    ]


def route_furniture(level, x, arrow_indices, checkpoint_indices):
    kids = []
    for j, i in enumerate(arrow_indices):
        kids.append(marker("Arrows", i, f"Arrows{j}", (x, 0.02, 20.0 + 150.0 * j), active=False,
                           size=(2, 0.05, 4), material="Route_Arrow"))
    for j, i in enumerate(checkpoint_indices):
        rings = [obj(f"Ring{c}", pos=(x, 0, z), comps=[mesh("box", (10, 0.3, 0.3), "Checkpoint_Ring")])
                 for c, z in enumerate((100.0 + 150.0 * j, 115.0 + 150.0 * j))]
        kids.append(put("ChackPoints", i, f"chackpoints_{i}",
                        obj(f"CheckPoints{j}", id=f"chackpoints_{i}", active=False, children=rings)))
    kids.append(obj("Traffic", children=[
        obj(f"ParkedCar{c}", pos=(x - 6.5, 0, z), comps=[modelled(mesh("box", (2, 1.5, 4.4), "Traffic_Car"), "car")])
        for c, z in enumerate((55.0, 160.0, 240.0))]))
    REG.lists.setdefault("Traffic", []).append(f"#level_{level}_traffic")
    kids[-1]["id"] = f"level_{level}_traffic"
    return kids


def offers(level, x):
    a, b = 2 * level + 1, 2 * level + 2
    return [offer_volume(a, x, OFFER_Z[0]), paint_gate(a, x, GATE_Z[0]),
            offer_volume(b, x, OFFER_Z[1]), paint_gate(b, x, GATE_Z[1])]


def timeline(index, seconds, at, *, camera=True):
    """A cut-scene's timeline, with the camera that shows it looking at the bus standing by at."""
    oid = f"timeline_{index}"
    eye = [obj("Camera", pos=(8, 4, -6), rot=(12, -40, 0),
               comps=[{"type": "Camera", "fieldOfView": 55, "backgroundColor": DAY_SKY}, glide((8, 4, -6), (12, -40, 0), 3.0)])]
    return put("TimeLine", index, oid, obj(f"TimeLine{index}", id=oid, active=False, pos=at,
                                           comps=[{"type": "SequencePlayer", "duration": seconds}],
                                           children=eye if camera else None))


def pose(list_name, index, name, x, z):
    oid = f"{list_name.lower()}_{index}"
    return put(list_name, index, oid, obj(name, id=oid, pos=(x, BUS_Y, z)))


# ---------------------------------------------------------------------------
# Levels


def level0():
    x = STREET_X[0]
    kids = [route(0, x), pose("PlayerPosition", 0, "Start", x, 0.0)]
    kids += [pose("LevelPosition", 0, "MiddleStopPose", x, MIDDLE_Z + 2.0),
             pose("LevelPosition", 1, "EndStopPose", x, END_Z + 2.0)]
    kids += stops(0, x, MIDDLE_Z + 2.0, END_Z + 2.0) + offers(0, x)
    kids += route_furniture(0, x, [0], [0])
    kids += [volume("VoiceWeather", "WhetherSound", x, 20.0), volume("VoiceNear", "weareneardestination", x, 252.0)]
    # The intro: five passengers board at the start, the host walks off.
    kids += boarding("MiniBus_P_L1", [f"Boarding{i}" for i in range(5)], "Animator_SL1", x, 0.0,
                     PASSENGER_TAGS[0], "l0_board", people_index=26)
    dx, dz = door_at(x, 0.0)
    kids.append(path_obj("HostPath", "host_path", [(dx + 5, 0, dz + 4), (dx + 9, 0, dz + 25)]))
    kids.append(person(10, "Host", (dx + 3.0, 0, dz + 2.0), active=False, bools=["Host_Walk"], path="host_path"))
    kids.append(person(4, "Bystanders", (dx + 8, 0, dz - 4), active=False))
    kids.append(person(5, "TicketSeller", (dx + 7, 0, dz + 6), active=True))
    kids.append(person(8, "Pedestrians", (x + 8, 0, 90.0), active=False))
    kids.append(person(9, "Queue", (dx + 5, 0, dz - 1), active=True))
    kids.append(person(0, "EndStopWaiting", (x + 8, 0, END_Z), active=True))
    kids.append(person(1, "EndStopGreeting", (x + 8, 0, END_Z + 4), active=False))
    kids += boarding("MiniBus_P2_L1", ["MidBoarding0", "MidBoarding1", "MidBoarding2"], "AnimationMid", x,
                     MIDDLE_Z + 2.0, PASSENGER_TAGS[0], "l0_mid")
    kids += leaving("MiniBus_P_Stand_L1", 3, "End_Walk", x, END_Z + 2.0, "l0_end")
    herds = [("IntroHerd", (x - 12, 0, 10), False), ("RouteHerd", (x - 12, 0, 150), False),
             ("EndHerdA", (x - 12, 0, END_Z), False), ("EndHerdB", (x - 14, 0, END_Z + 8), False),
             ("GrazingHerd", (x - 14, 0, 30), True)]
    for i, (name, at, active) in enumerate(herds):
        kids.append(herd(i, name, at, active=active))
    return kids


def level1():
    x = STREET_X[1]
    kids = [route(1, x), pose("PlayerPosition", 1, "Start", x, 0.0)]
    kids += [pose("LevelPosition", 2, "MiddleStopPose", x, MIDDLE_Z + 2.0),
             pose("LevelPosition", 3, "EndStopPose", x, END_Z + 2.0)]
    kids += stops(1, x, MIDDLE_Z + 2.0, END_Z + 2.0) + offers(1, x)
    kids += route_furniture(1, x, [1], [1])
    kids += [volume("VoiceJourney", "EnjoyTheJourney", x, 25.0), barrier("Barrier", x, 115.0)]
    # Eight boarders: seven on their own and a couple, who count as one of OtherPeoples.
    kids += boarding("MiniBus_P_L2", [f"Boarding{i}" for i in range(6)], "L2_Start_Walk", x, 0.0,
                     PASSENGER_TAGS[1], "l1_board", people_index=31)
    dx, dz = door_at(x, 0.0)
    couple = []
    for i in range(2):
        oid = f"l1_couple_{i}"
        couple.append(obj(f"Partner{i}", id=oid, tag=PASSENGER_TAGS[1], pos=(i * 0.7, 0, 0),
                          comps=walker_comps(["L2_Start_Walk"], "l1_board_path", tag=PASSENGER_TAGS[1], seed=i + 4)))
        REG.lists["MiniBus_P_L2"].append(ref(oid))
    kids.append(put("OtherPeoples", 37, "otherpeoples_37",
                    obj("Couple", id="otherpeoples_37", pos=(dx + 6.0, 0, dz + 2.5), children=couple)))
    kids.append(thing("OtherObjects", 4, "Luggage", (dx + 4, 0, dz - 3), active=True, size=(1, 0.8, 1.5)))
    kids.append(thing("OtherObjects", 5, "LuggageCart", (dx + 4, 0, dz + 5), active=True, size=(1.2, 1, 2)))
    kids.append(person(6, "EndStopWaiting", (x + 8, 0, END_Z), active=True))
    kids.append(person(7, "EndStopGreeting", (x + 8, 0, END_Z + 4), active=False))
    kids += boarding("MiniBus_P2_L2", ["MidBoarding0", "MidBoarding1", "MidBoarding2"], "L2_Mid_Walk", x,
                     MIDDLE_Z + 2.0, PASSENGER_TAGS[1], "l1_mid")
    kids += leaving("MiniBus_P_Stand_L2", 4, "L2_End_Walk", x, END_Z + 2.0, "l1_end")
    return kids


def level2():
    x = STREET_X[2]
    kids = [route(2, x), pose("PlayerPosition", 2, "Start", x, 0.0)]
    kids += [pose("LevelPosition", 4, "MiddleStopPose", x, MIDDLE_Z + 2.0),
             pose("LevelPosition", 10, "ResumePose", x, RESUME_Z),
             pose("LevelPosition", 5, "EndStopPose", x, END_Z + 2.0)]
    kids += stops(2, x, MIDDLE_Z + 2.0, END_Z + 2.0) + offers(2, x)
    kids += route_furniture(2, x, [2, 3], [2, 3])
    kids.append(volume("VoiceWeather", "WhetherSound", x, 160.0))
    # Aircraft fly over the airport road during the intro.
    kids.append(path_obj("FlightPath", "flight_path", [(x - 30, 120, -300), (x - 30, 120, 700)]))
    planes = []
    for i in range(2):
        oid = f"l2_plane_{i}"
        planes.append(ref(oid))
        kids.append(obj(f"Aircraft{i}", id=oid, pos=(x - 30 - i * 25, 120, -300 - i * 60),
                        comps=[animator("AirPlaneL3"),
                               {"type": "PathFollower", "enabled": False, "speed": 70, "path": "#flight_path"},
                               mesh("box", (30, 6, 36), "Aircraft")]))
    REG.lists["MiniBus_Plane_L3"] = planes
    kids.append(person(11, "TerminalCrowd", (x + 8, 0, 6.0), active=True))
    kids.append(person(12, "RoadsideCrowd", (x + 8, 0, 60.0), active=False))
    kids.append(person(13, "EndStopWaiting", (x + 8, 0, END_Z), active=True))
    kids.append(person(14, "EndStopGreeting", (x + 8, 0, END_Z + 4), active=False))
    kids += boarding("MiniBus_P_L3", [f"MidBoarding{i}" for i in range(4)], "L3_Mid_Walk", x, MIDDLE_Z + 2.0,
                     PASSENGER_TAGS[2], "l2_mid")
    kids += leaving("MiniBus_P_Stand_L3", 4, "L3_End_Walk", x, END_Z + 2.0, "l2_end")
    return kids


def level3():
    x = STREET_X[3]
    kids = [route(3, x), pose("PlayerPosition", 3, "Start", x, 0.0)]
    kids += [pose("LevelPosition", 6, "MiddleStopPose", x, MIDDLE_Z + 2.0),
             pose("LevelPosition", 7, "EndStopPose", x, END_Z + 2.0)]
    kids += stops(3, x, MIDDLE_Z + 2.0, END_Z + 2.0) + offers(3, x)
    kids += route_furniture(3, x, [4], [4])
    kids += [volume("VoiceJourney", "EnjoyTheJourney", x, 25.0), barrier("Barrier", x, 160.0)]
    kids.append(person(22, "StreetBand", (x + 8, 0, 8.0), active=False))
    kids.append(person(23, "StreetDancers", (x + 9, 0, 12.0), active=False))
    kids.append(person(24, "MorningWalkers", (x + 8, 0, 16.0), active=True))
    kids.append(person(15, "EndStopWaiting", (x + 8, 0, END_Z), active=True))
    kids.append(person(16, "EndStopGreeting", (x + 8, 0, END_Z + 4), active=False))
    kids.append(person(25, "Celebration", (x + 10, 0, END_Z + 8), active=False))
    kids.append(thing("OtherObjects", 1, "FestivalStage", (x + 14, 0, 10.0), active=False, size=(8, 2, 6)))
    kids.append(thing("OtherObjects", 2, "RoadWorks", (x - 5, 0, 6.0), active=True, size=(2, 1, 2)))
    kids += boarding("MiniBus_P_L4", [f"MidBoarding{i}" for i in range(4)], "L4_Mid_Walk", x, MIDDLE_Z + 2.0,
                     PASSENGER_TAGS[3], "l3_mid")
    kids += leaving("MiniBus_P_Stand_L4", 3, "L4_End_Walk", x, END_Z + 2.0, "l3_end")
    return kids


def level4():
    x = STREET_X[4]
    kids = [route(4, x), pose("PlayerPosition", 4, "Start", x, 0.0)]
    kids += [pose("LevelPosition", 8, "MiddleStopPose", x, MIDDLE_Z + 2.0),
             pose("LevelPosition", 9, "EndStopPose", x, END_Z + 2.0)]
    kids += stops(4, x, MIDDLE_Z + 2.0, END_Z + 2.0) + offers(4, x)
    kids += route_furniture(4, x, [5], [5])
    kids.append(volume("VoiceNear", "weareneardestination", x, 252.0))
    kids.append(person(17, "EndStopWaiting", (x + 8, 0, END_Z), active=True))
    kids.append(person(18, "EndStopGreeting", (x + 8, 0, END_Z + 4), active=False))
    kids.append(person(19, "Porters", (x + 9, 0, END_Z - 6), active=True))
    kids.append(person(21, "Farewell", (x + 10, 0, END_Z + 8), active=False))
    kids += boarding("MiniBus_P_L5", [f"MidBoarding{i}" for i in range(5)], "L5_Mid_Walk", x, MIDDLE_Z + 2.0,
                     PASSENGER_TAGS[4], "l4_mid")
    kids += leaving("MiniBus_P_Stand_L5", 4, "L5_End_Walk", x, END_Z + 2.0, "l4_end")
    return kids


LEVEL_BUILDERS = [level0, level1, level2, level3, level4]


def levels():
    return level_roots(LEVEL_BUILDERS)


def shared():
    """Objects more than one level reaches: kept at the root, shown where their level needs them."""
    return obj("Shared", children=[
        person(20, "Stallholder", (STREET_X[3] + 8, 0, 150.0), active=True),
        thing("OtherObjects", 0, "FestivalBanners", (STREET_X[3] + 12, 0, 20.0), active=False, size=(10, 4, 0.2)),
        *[timeline(i, s, at, camera=(i != 3)) for i, s, at in TIMELINES if at is not None],
    ])


# Timeline lengths cover the waits of the sequence each plays in. [1] serves every
# stop, so it rides with the bus; [3] plays while driving, under the driving camera.
TIMELINES = [
    (0, 54, (STREET_X[0], 0, 0)), (1, 40, None), (2, 66, (STREET_X[1], 0, 0)), (3, 600, (STREET_X[0], 0, 0)),
    (4, 9, (STREET_X[0], 0, END_Z)), (5, 35, (STREET_X[0], 0, END_Z)), (6, 50, (STREET_X[2], 0, 0)),
    (7, 23, (STREET_X[2], 0, MIDDLE_Z)), (8, 34, (STREET_X[3], 0, 0)), (9, 12, (STREET_X[4], 0, 0)),
    (10, 41, (STREET_X[4], 0, END_Z)), (11, 41, (STREET_X[4], 0, END_Z)), (12, 18, (STREET_X[3], 0, 0)),
    (13, 18, (STREET_X[3], 0, 0)), (14, 16, (STREET_X[3], 0, END_Z)),
]


# ---------------------------------------------------------------------------
# The mini bus


WHEELS = (("WheelFL", -1.05, 2.4), ("WheelFR", 1.05, 2.4), ("WheelRL", -1.05, -2.2), ("WheelRR", 1.05, -2.2))


def minibus():
    # The driver (person_1, seated) sits on the model's seat, hands at its wheel.
    cab, cab_fields = bus_cab("minibus", "minibus")
    kids = [
        obj("Body", id="minibus_body", pos=(0, 1.5, 0),
            comps=[modelled(mesh("box", (2.3, 2.2, 7.2), BODY_PAINTS[0]), "minibus", "Body", (0, -1.5, 0))]),
        obj("Windows", pos=(0, 2.05, 0.3)),  # the model's window band
        # Two leaves that slide apart along the side while "Door_Open" is set.
        obj("Doors", id="minibus_doors", pos=(DOOR[0] - 0.15, 0, DOOR[1]),
            comps=[animator("Door_Open", "Door_Close", "Close")], children=[
                obj("FrontLeaf", id="minibus_door_1", pos=(0, 0, 0.4),
                    comps=[dict(modelled(mesh("box", (0.08, 1.9, 0.8), DOOR_PAINTS[3]), "minibus", "LeafFront",
                                         (0.01, 0, -0.95)), openWhen="Door_Open", openOffset=[0.1, 0, 0.55])]),
                obj("RearLeaf", id="minibus_door_2", pos=(0, 0, -0.4),
                    comps=[dict(modelled(mesh("box", (0.08, 1.9, 0.8), DOOR_PAINTS[3]), "minibus", "LeafRear",
                                         (0.01, 0, -0.75)), openWhen="Door_Open", openOffset=[0.1, 0, -0.55])])]),
        # Cylinders on their side: the axis along the axle.
        *[obj(name, id=f"minibus_{name.lower()}", pos=(x, 0.45, z), rot=(0, 0, 90),
              comps=[modelled(mesh("cylinder", (0.9, 0.35, 0.9), "Bus_Tyre"), "minibus", name)]) for name, x, z in WHEELS],
        # The driver and the bus's attendant; the dashboard shows in the wheel view.
        put("OtherPeoples", 2, "otherpeoples_2",
            obj("Driver", id="otherpeoples_2", active=False, pos=(-0.6, 0.9, 2.6), comps=[body(1, 1.2)])),
        put("OtherPeoples", 3, "otherpeoples_3",
            obj("Attendant", id="otherpeoples_3", pos=(2.4, 0, DOOR[1] + 1.2), comps=[body(2)])),
        thing("OtherObjects", 3, "Dashboard", (0, 1.3, 3.2), active=False, size=(2.0, 0.4, 0.4)),
        *cab,
        timeline(1, 40, (0, 0, 0)),
        # The seating volume has a kinematic body of its own: on the bus's body
        # it would pass every volume it meets on to Mini_Bus_Player as well.
        obj("SeatingVolume", pos=(DOOR[0] - 0.6, 0, DOOR[1]),
            comps=[{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                   trigger((1.6, 2.0, 1.6), (0, 1.0, 0)),
                   {"type": "Mini_Player_Destroy", "Mini_GamePlay": "#gameplay", "Count": 0}]),
    ]
    seats = []
    for lvl, n in enumerate(SEAT_COUNTS):
        seats.append(obj(f"Level{lvl + 1}", children=[
            obj(f"Seat{s}", id=f"sit{lvl + 1}_{s}", active=False,
                pos=(0.5 if s % 2 else -0.5, 0.7, 1.8 - (s // 2) * 0.9), comps=[body(s, 1.1)]) for s in range(n)]))
    kids.append(obj("SeatedPassengers", children=seats))
    player = {"type": "Mini_Bus_Player", "Bus_GamePlayRef": "#gameplay", "Mini_Check_Point": None, "Gate": None}
    for n in range(1, 11):
        player[f"Other{n}"] = f"#paint_gate_{n}"
    player.update({"MiniCoach_Mesh1": "#minibus_body", "MiniCoach_Mesh2": "#minibus_door_1",
                   "MiniCoach_Mesh3": "#minibus_door_2"})
    for i, name in enumerate(BODY_PAINTS):
        player[f"MiniCoach_Material{i + 1}"] = name
    for i, name in enumerate(DOOR_PAINTS):
        player[f"MiniCoachDoor{i + 1}_Material{i + 5}"] = name
    player.update({"Comp_Level_Coins": "#comp_level_coins", "Coins": "#coins", "getcoins": 0,
                   "NoInternetPopUp": "#no_internet"})
    for n in range(1, 11):
        player["RewardedAdd" + ("" if n == 1 else str(n))] = f"#offer_{n}"
    comps = [
        {"type": "Rigidbody", "mass": 4200, "autoCenterOfMass": False, "centerOfMass": [0, 0.8, 0]},
        {"type": "BoxCollider", "size": [2.3, 2.2, 7.2], "center": [0, 1.5, 0]},
        {"type": "VehicleController", "controls": "#controls", "engineTorque": 420, "maxSpeed": 70,
         "frontAxle": 2.4, "rearAxle": -2.2, "trackWidth": 2.0, "wheelRadius": 0.45,
         "frontWheels": ["#minibus_wheelfl", "#minibus_wheelfr"], "rearWheels": ["#minibus_wheelrl", "#minibus_wheelrr"],
         **cab_fields},
        player,
    ]
    return obj("MiniBus", id="minibus", tag="Player", pos=(0, BUS_Y, 0), comps=comps, children=kids)


# ---------------------------------------------------------------------------
# Environment, camera, sounds, screens


def environment():
    tiles = [obj(f"Ground_{k}", pos=(x, -0.5, 150.0), comps=[{"type": "BoxCollider", "size": [120, 1, 420]},
                                                              mesh("box", (120, 1, 420), "City_Ground")],
                 children=[obj("Road", comps=[mesh("plane", (10, 0.02, 420), "Road", center=(0, 0.51, 0))])])
             for k, x in enumerate(STREET_X)]
    # The blocks beside the streets are only seen: nothing drives into them.
    blocks = [obj(f"Block_{k}_{j}", pos=(x + 30, 8, z),
                  comps=[modelled(mesh("box", (30, 16, 50), "Town_Block"),
                                  ["building_low", "building_mid", "building_tall"][(k + 2 * j) % 3], center=(0, -8, 0))])
              for k, x in enumerate(STREET_X) for j, z in enumerate((60.0, 200.0))]
    return obj("ENV", id="env", active=False, children=[
        obj("Sun", id="sun", rot=(50, -30, 0), comps=[{"type": "Light", "intensity": 1, "shadows": "Soft"}]),
        obj("Rain", id="rain", active=False,
            comps=[{"type": "AudioSource", "clip": "rain", "loop": True, "playOnAwake": True}],
            children=[obj("Drops", pos=(0, 30, 0), comps=[mesh("plane", (400, 0.05, 400), "Rain_Sheet")])]),
        obj("Ground", children=tiles),
        obj("Blocks", children=blocks),
    ])


def camera_rig():
    return drive_camera_rig(chase=(12, 4, 3), min_fov=50, near=3, fov=55, target="#minibus", active=False)


# [0] doors, [2] drive on, [3] engine start, [4] engine running, [6] second engine,
# [7] tyres, [8] wind, [9] music until the level is complete; [1] and [5] spare.
SOUNDS = [("door", False, False), ("ambience", True, True), ("chime", False, False), ("engine_start", False, False),
          ("engine_run", True, False), ("birds", True, True), ("engine_hum", True, False), ("tyres", True, False),
          ("wind", True, False), ("music", True, True)]


def sounds():
    kids = [obj(f"Sound{k}", id=f"sound_{k}",
                comps=[{"type": "AudioSource", "clip": clip, "loop": loop, "playOnAwake": awake}])
            for k, (clip, loop, awake) in enumerate(SOUNDS)]
    lines = [("WeatherLine", "voice_weather"), ("JourneyLine", "voice_journey"), ("NearLine", "voice_near")]
    for i, (name, clip) in enumerate(lines):
        kids.append(put("AciveSounds", i, f"acivesounds_{i}",
                        obj(name, id=f"acivesounds_{i}", active=False,
                            comps=[{"type": "AudioSource", "clip": clip, "playOnAwake": True}])))
    return obj("Audio", children=kids)


def btn(name, calls, *, id=None, active=True, text=None, hides=None, at=None):
    comps = []
    if hides:
        comps.append({"type": "PanelSwitch", "show": [], "hide": [ref(h) for h in hides]})
        calls = calls + [switch_call(id)]
    comps.append(button(calls))
    if at:
        comps.append(at)
    return obj(name, id=id, active=active, comps=comps, children=[label(text or name)])


def panel(name, oid, kids, *, active=False):
    return obj(name, id=oid, active=active, comps=[shade(0.6)], children=kids)


INSTRUCTIONS = [
    "Pick up the passengers at the market stop, then drive on to the bus station.",
    "Drive to the airport stop; the passengers there are waiting for you.",
    "Start the engine again and take the travellers on to the city.",
    "Last run of the day: take your passengers to the terminal.",
    "The festival road is busy: stop for the passengers, then head for the park.",
]


def canvas():
    top_left, bottom = (0, 1), (0.5, 0)
    controls = obj("Controls", id="controls", active=False, comps=[{"type": "DrivingControls"}], children=[
        btn("EngineOff", [call("Engine_OFF")], text="Engine off", at=place(bottom, (-130, 30), (240, 90))),
        btn("Camera", [call("ChangeCamera")], at=place(bottom, (130, 30), (240, 90))),
    ])
    hud = obj("HUD", children=[
        btn("Pause", [call("GamePause")], at=place(top_left, (30, -90), (220, 90))),
        btn("Rain", [call("Rain_Function")], at=place(top_left, (270, -90), (220, 90))),
        # Evening gives way to day once level 2's intro is over.
        put("GameButtons", 0, "gamebuttons_0", btn("Evening", [call("Evening_Function")], id="gamebuttons_0",
                                                   at=place(top_left, (510, -90), (220, 90)))),
        put("GameButtons", 1, "gamebuttons_1", btn("Day", [call("Day_Function")], id="gamebuttons_1",
                                                   active=False, at=place(top_left, (510, -90), (220, 90)))),
        put("GameButtons", 2, "gamebuttons_2", btn("Skip", [call("SkipBtn")], id="gamebuttons_2", active=False,
                                                   text="Skip intro", at=place((1, 0), (-30, 30), (260, 90)))),
    ])
    start = btn("StartEngine", [call("Engine_Start")], id="start_engine", active=False, text="Start engine",
                hides=["start_engine"], at=place(bottom, (0, 160), (440, 130)))
    start2 = btn("StartEngine2", [call("Engine_Start")], id="start_engine_2", active=False, text="Start engine",
                 hides=["start_engine_2"], at=place(bottom, (0, 160), (440, 130)))
    instructions = []
    for i, words in enumerate(INSTRUCTIONS):
        oid = f"instructions_{i}"
        # After level 2's middle stop the bus stands held back: the button also clears the drag.
        calls = [call("Engine_Start")] + ([call("Game_Resume")] if i == 2 else [])
        instructions.append(put("Instructions", i, oid, panel(f"Instructions{i}", oid, [
            obj("Text", comps=[{"type": "Text", "text": words}]),
            btn("Ok", calls, id=f"{oid}_ok", text="Start engine", hides=[oid])])))
    offer_panels = []
    for n in range(1, 11):
        oid = f"offer_{n}"
        accept = "rewarded_Add" + ("" if n == 1 else str(n))
        # Either answer lets the bus, held back by the offer, drive on.
        offer_panels.append(panel(f"RewardedAdd{n}", oid, [
            obj("Text", comps=[{"type": "Text", "text": "A new paint for your mini bus: watch a short video?"}]),
            btn("Accept", [bus_call(accept), call("Game_Resume")], id=f"{oid}_accept", text="Watch",
                hides=[oid]),
            btn("Decline", [bus_call("Deny_Add"), call("Game_Resume")], id=f"{oid}_decline", text="No thanks")]))
    no_internet = panel("NoInternetPopUp", "no_internet", [
        obj("Text", comps=[{"type": "Text", "text": "No internet connection"}])])
    # A transition's button takes its panel away, so that a second tap cannot start another.
    pause = panel("PausePanel", "pause_panel", [
        btn("Resume", [call("Game_Resume")]),
        btn("Restart", [call("Restart")], id="pause_restart", hides=["pause_panel"]),
        btn("Home", [call("Home_MainMenu_btn")], id="pause_home", hides=["pause_panel"]),
        btn("Steering", [call("SteeringControl")]), btn("Touch", [call("ScreenTouch")])])
    complete = panel("CompletePanel", "complete_panel", [
        obj("Title", comps=[{"type": "Text", "text": "Level complete"}]),
        obj("BalanceCaption", comps=[{"type": "Text", "text": "Your cash before this level"}]),
        obj("Comp_Level_Coins", id="comp_level_coins", comps=[{"type": "Text", "text": "0"}]),
        obj("RewardCaption", comps=[{"type": "Text", "text": "Paid for this level"}]),
        obj("Coins", id="coins", comps=[{"type": "Text", "text": "0"}]),
        *[btn(name, [call(op)], id=f"complete_{name.lower()}", hides=["complete_panel"])
          for name, op in (("Next", "Next_Level"), ("Restart", "Restart"), ("Home", "Home_MainMenu_btn"))]])
    loading = obj("Loading", id="loading", active=False, comps=[shade(1.0)], children=[
        obj("Text", comps=[{"type": "Text", "text": "Loading..."}])])
    black = obj("BPanel", id="bpanel", active=False, comps=[{"type": "Image", "color": [0, 0, 0, 1]}])
    return obj("Canvas", comps=[{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1920, 1080]}],
               children=[hud, controls, start, start2, *instructions, *offer_panels, no_internet, pause, complete,
                         black, loading])


def controller():
    fields = {
        "type": "MiniBusGamePlay",
        "Camera_Rig": "#camera_rig", "Controlls": "#controls", "MiniPlayer": "#minibus",
        "StartEngine": "#start_engine", "StartEngine2": "#start_engine_2", "Loading": "#loading",
        "PausePanel": "#pause_panel", "CompletePanel": "#complete_panel", "BPanel": "#bpanel", "Gate": None,
        "Rain": "#rain",
        "Levels": [ref(f"level_{k}") for k in range(5)],
        "PlayerPosition": REG.refs("PlayerPosition", 5),
        "TimeLine": REG.refs("TimeLine", 15),
        "LevelPosition": REG.refs("LevelPosition", 11),
        "Animations": ["#minibus_doors"],
        "Arrows": REG.refs("Arrows", 6),
        "Parkings": REG.refs("Parkings", 10),
        "ChackPoints": REG.refs("ChackPoints", 6),
        "Animals": REG.refs("Animals", 5),
        "GameButtons": REG.refs("GameButtons", 3),
        "Instructions": REG.refs("Instructions", 5),
        "Traffic": REG.lists["Traffic"],
        "OtherPeoples": REG.refs("OtherPeoples", 38),
        "AciveSounds": REG.refs("AciveSounds", 3),
        "OtherObjects": REG.refs("OtherObjects", 6),
    }
    for lvl, n in enumerate(SEAT_COUNTS):
        fields[f"MiniBus_Sit_L{lvl + 1}"] = [ref(f"sit{lvl + 1}_{s}") for s in range(n)]
    for k in range(1, 6):
        fields[f"MiniBus_P_Stand_L{k}"] = REG.lists[f"MiniBus_P_Stand_L{k}"]
    for name in ("MiniBus_P_L1", "MiniBus_P2_L1", "MiniBus_P_L2", "MiniBus_P2_L2", "MiniBus_Plane_L3",
                 "MiniBus_P_L3", "MiniBus_P_L4", "MiniBus_P_L5"):
        fields[name] = REG.lists[name]
    fields.update({
        "GamePlay_Sounds": [ref(f"sound_{k}") for k in range(len(SOUNDS))],
        "ENV": "#env", "DirectionLight": "#sun",
        "Skybox_MaterialsRain": "Sky_Rain", "Skybox_MaterialsEvening": "Sky_Evening", "Skybox_MaterialDay": "Sky_Day",
    })
    return obj("LevelController", id="gameplay", comps=[fields])


def scene():
    # Content first, so the registry knows every indexed object before the controller lists them.
    content = [levels(), shared(), minibus(), sounds(), canvas()]
    roots = [
        controller(),
        obj("Registry", comps=[{"type": "VehicleRegistry", "playerVehicle": "#minibus",
                                "driveCamera": "#camera_rig"}]),
        environment(),
        camera_rig(),
        *content,
    ]
    return {"objects": roots}


def main(argv):
    return write_or_check(argv, OUT, scene_text(scene()), "tools/scenes/make_minibus.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
