#!/usr/bin/env python3
"""Writes content/scenes/GamePlay.json: the city-bus scene with its five levels.

    python3 tools/scenes/make_gameplay.py            # writes the scene
    python3 tools/scenes/make_gameplay.py --check    # fails if the file is stale

The city is five parallel streets, one per level, each a straight route of
about 330 m running north (+z) on a ground of box tiles. Level k's street
runs along x = STREET_X[k]; its bus starts at z = 0 and its final stop is at
z = FINAL_Z. Every stop volume lies on the route, in route order; the fail
volumes sit in side streets well off it. Walkers who board wait on the
pavement on the bus's right (+x), near the door, and walk the bus's own door
path, which follows the bus (see door_path), so it serves every stop. The
boarding volume at the door seats them: bus 0's fills its seat models by
level, bus 1's its own; bus 2 has no seat models, and walkers who reach its
door step in and are gone.

Standard library only; the output is deterministic.
"""
import sys

from scenekit import (DAY_SKY, bus_cab, glide, ROOT, SHIRTS, Registry, animator, button, drive_camera_rig, follower, label, level_roots,
                      mesh, modelled, obj, path_obj, place, ref, scene_text, shade, switch_call, trigger, write_or_check)

OUT = ROOT / "content" / "scenes" / "GamePlay.json"

STREET_X = [120.0 * k for k in range(5)]
FINAL_Z = 300.0
ROUTE_START_Z = -5.0
ROUTE_END_Z = 330.0
BUS_Y = 0.3                 # bus roots are placed a little above the road and settle
DOOR = (1.9, 4.8)           # door volume in the bus's frame (x right, z forward)
DOOR_PATH = [(4.5, 0.0, 4.8), (3.0, 0.0, 4.8), (1.9, 0.0, 4.8)]
EXIT_PATH = [(2.2, 0.0, 4.8), (5.0, 0.0, 6.0), (9.0, 0.0, 9.0)]

BOARDING_TAGS = ["Peoples_in_Bus", "Peoples_in_Bus_2", "Peoples_in_Bus_3",
                 "Peoples_in_Bus_4", "Peoples_in_Bus_5"]


def call(op, target="#gameplay", script="GamePlay"):
    return {"target": target, "script": script, "op": op}


# ---------------------------------------------------------------------------
# Looks: the meshes that let a player tell what each thing is.


BUS_MODELS = ["bus_city", "bus_double", "bus_coach"]
PEOPLE_MODELS = 6  # person_0 .. person_5


def person_model(index, name):
    return f"person_{(index + len(name)) % PEOPLE_MODELS}"


# Animals by the start of their name: body size (x, y, z) and colour.
ANIMAL_LOOKS = [("Goat", (0.45, 0.75, 1.1), (0.92, 0.9, 0.85)), ("Elephant", (2.4, 3.0, 4.5), (0.5, 0.5, 0.52)),
                ("Lion", (0.9, 1.1, 2.0), (0.8, 0.6, 0.3)), ("Deer", (0.55, 1.3, 1.5), (0.6, 0.4, 0.25))]


def figure(list_name, index, name):
    """The visible body of a person or an animal, standing on the object's origin."""
    for prefix, size, color in ANIMAL_LOOKS:
        if name.startswith(prefix):
            return mesh("box", size, color=color, center=(0, size[1] / 2, 0))
    if list_name == "Animals":
        return mesh("box", (0.5, 0.8, 1.0), color=(0.7, 0.6, 0.5), center=(0, 0.4, 0))
    return modelled(mesh("capsule", (0.5, 1.75, 0.5), color=SHIRTS[index % len(SHIRTS)]), person_model(index, name),
                    clip="Idle")


def seated(index):
    """A passenger sitting in the bus."""
    return [modelled(mesh("capsule", (0.45, 1.1, 0.45), color=SHIRTS[index % len(SHIRTS)]),
                     person_model(index, "Seat"), center=(0, -0.85, 0), clip="Sit")]


def wheel(name, oid, x, z, model):
    # A cylinder on its side: its axis along the axle.
    return obj(name, id=oid, pos=(x, 0.5, z), rot=(0, 0, 90),
               comps=[modelled(mesh("cylinder", (1.0, 0.5, 1.0), "Bus_Tyre"), model, name)])


# ---------------------------------------------------------------------------
# People and animals, registered under their lists and indices.

REG = Registry()


def person(list_name, index, name, at, *, bools=(), tag=None, path=None, active=True, walker=True,
           speed=1.5):
    """A person or animal; a walker carries its Animator and PathFollower on itself."""
    oid = f"{list_name.lower()}_{index}"
    comps = []
    if walker:
        comps.append(animator(*bools))
        comps.append(follower(path, speed))
    if tag:
        # Boarding walkers need a collider for the door volume to see them.
        comps.append(trigger((0.6, 1.8, 0.6)))
    REG.put(list_name, index, oid)
    return obj(name, id=oid, tag=tag, active=active, pos=at, comps=comps + [figure(list_name, index, name)])


def filler(list_name, index, at):
    """An index the sequences never reach, kept so the list's indices mean what they say."""
    return person(list_name, index, f"{list_name}_{index}_Bystander", at, walker=False)


def waiting_at_door(x, bus_z, i):
    """The i-th boarding walker's place on the pavement beside the door of a bus standing at bus_z."""
    return (x + 6.0 + (i % 2) * 1.2, 0.0, bus_z + DOOR[1] - 3.0 + (i // 2) * 1.3)


def volume(name, tag, x, z, size=(8.0, 4.0, 3.0), extra=None):
    comps = [trigger(size)] + (extra or [])
    # A stop has its shelter on the pavement beside it.
    if name.startswith("Stop_"):
        comps.append(modelled(mesh("box", (1.6, 2.6, 4.0), "Bus_Stop"), "shelter", center=(8.5, 0.15, 0)))
    return obj(name, tag=tag, pos=(x, 0, z), comps=comps)


def parking(index, x, z, active):
    oid = f"parking_{index}"
    REG.put("Parking", index, oid)
    return obj(f"Parking{index}", id=oid, active=active, pos=(x, 0, z),
               comps=[animator("Inside", "Outside"), trigger((4.0, 3.0, 14.0)), {"type": "ParkingPoint"},
                      modelled(mesh("plane", (4.0, 1, 14.0), "Parking_Mark"), "parking", center=(0, 0.02, 0))])


def arrow(index, x, z):
    oid = f"arrow_{index}"
    REG.put("Arrows", index, oid)
    return obj(f"Arrow{index}", id=oid, active=False, pos=(x, 0, z),
               comps=[modelled({"type": "MeshRenderer", "shape": "plane", "size": [2, 0.1, 4], "material": "Route_Arrow"},
                               "arrow")])


def checkpoints(level, x, zs):
    oid = f"checkpoints_{level}"
    REG.put("Level_CheckPoints", level, oid)
    cps = []
    for j, z in enumerate(zs):
        cps.append(obj(f"CheckPoint{j}", tag="Check_Point", pos=(x, 0, z), comps=[trigger((10.0, 4.0, 2.0))],
                       children=[obj("Pending", comps=[modelled(mesh("box", (1, 1, 1)), "checkpoint")]),
                                 obj("Passed", active=False)]))
    return obj("CheckPoints", id=oid, active=False, children=cps)


def route(level, x):
    pts = [(x, 0.0, ROUTE_START_Z), (x, 0.0, 100.0), (x, 0.0, 200.0), (x, 0.0, ROUTE_END_Z)]
    return path_obj("Route", f"route_{level}", pts)


def exit_path(name, oid, x, z_door):
    """A walk from the door of a bus standing with its door at z_door out to the pavement."""
    return path_obj(name, oid, [(x + 2.5, 0, z_door), (x + 6.0, 0, z_door + 2.0), (x + 8.0, 0, z_door + 12.0)])


# ---------------------------------------------------------------------------
# Levels


def level0():
    x = STREET_X[0]
    kids = [route(0, x)]
    stop_z = 60.0  # Level_Positions[0]
    kids += [volume("Stop_Boarding", "LevelOne", x, 62.0), parking(0, x, 62.0, False)]
    kids += [volume("Stop_Final", "Level_One", x, FINAL_Z), parking(1, x, FINAL_Z, False)]
    kids.append(arrow(0, x, 90.0))
    kids.append(checkpoints(0, x, [110.0, 200.0]))
    kids.append(volume("PowerUp", "Increase_Torque", x, 160.0, (10.0, 4.0, 2.0)))
    kids.append(volume("GoatZone", "Goat_run", x, 130.0, (10.0, 4.0, 2.0)))
    kids.append(volume("WrongTurn", "Fail_Level", x - 24.0, 180.0, (6.0, 4.0, 6.0)))
    names = ["Man_11_Walk", "Man_12_Walk", "Man_13_Walk", "Girl_12_Walk_BriefCase", "Girl_13_Walk", "Girl_14_Walk"]
    for i, b in enumerate(names):
        kids.append(person("Peoples", i, f"Boarding{i}", waiting_at_door(x, stop_z, i), bools=[b],
                           tag=BOARDING_TAGS[0]))
    door_z = FINAL_Z - 2.0
    kids.append(exit_path("ExitPath", "exit_l0", x, door_z))
    kids.append(person("Peoples", 6, "StopWaiter", (x + 8.0, 0, door_z + 3.0), active=False, walker=False))
    off = ["Bus_Girl_12", "Bus_Girl_13", "Bus_Girl_14", "Bus_Man_11", "Bus_Man_12", "Bus_Man_13"]
    for j, b in enumerate(off):
        kids.append(person("Peoples", 7 + j, f"Leaving{j}", (x + 3.0, 0, door_z - 1.0 + j * 0.4), bools=[b],
                           path="exit_l0"))
    kids.append(path_obj("StrollPath", "stroll_l0", [(x + 7, 0, door_z - 6), (x + 7, 0, door_z - 40)]))
    kids.append(person("Peoples", 14, "Stroller", (x + 7.0, 0, door_z - 6), bools=["Man_15_path1"],
                       path="stroll_l0"))
    # Goats run along the left pavement when the bus comes by.
    kids.append(path_obj("GoatPath", "goat_path", [(x - 7, 0, 136), (x - 7, 0, 170)]))
    goat_bools = ["Goat_PBR", "Goat_PBR_Run", "Goat_PBR (2)", "Goat_PBR (3)"]
    for j, b in enumerate(goat_bools):
        kids.append(person("Animals", 3 + j, f"Goat{j}", (x - 7.0 - j * 0.8, 0, 134.0 - j * 1.5), bools=[b],
                           path="goat_path", speed=3.0))
    return kids


def level1():
    x = STREET_X[1]
    kids = [route(1, x)]
    kids += [volume("Stop_Event", "Level_Two", x, 80.0), parking(2, x, 80.0, True)]
    kids += [volume("Stop_Boarding", "Level_Two2", x, 200.0), parking(3, x, 200.0, True)]
    kids += [volume("Stop_Final", "LevelTwo", x, FINAL_Z), parking(4, x, FINAL_Z, True)]
    kids += [arrow(1, x, 40.0), arrow(2, x, 220.0)]
    kids.append(checkpoints(1, x, [140.0, 250.0]))
    kids.append(volume("SlowZone", "Decrease_Torque", x, 110.0, (10.0, 4.0, 2.0)))
    kids.append(volume("PowerZone", "Torque1000", x, 170.0, (10.0, 4.0, 2.0)))
    kids.append(volume("ElephantZone", "Elephant", x, 125.0, (10.0, 4.0, 2.0)))
    kids.append(volume("WrongTurn", "Fail_Level", x + 24.0, 150.0, (6.0, 4.0, 6.0)))
    first = ["Good_Boy", "Cheap_Officer", "Gooda_Baba", "Girl_14_Walk", "Girl_13_Walk", "Man_13_Walk"]
    for j, b in enumerate(first):
        kids.append(person("Peoples", 15 + j, f"Boarding{j}", waiting_at_door(x, 0.0, j), bools=[b],
                           tag=BOARDING_TAGS[1]))
    second = [(21, "Girl_16_Waiting_L2"), (30, "Man_11_L2_P2"), (31, "Man_12_L2_P2")]
    for j, (i, b) in enumerate(second):
        kids.append(person("Peoples", i, f"SecondStop{j}", waiting_at_door(x, 200.0, j), bools=[b],
                           tag=BOARDING_TAGS[1]))
    door_z = FINAL_Z - 4.0 + DOOR[1]  # the final stop puts the bus at Player_Position[5]
    kids.append(exit_path("ExitPath", "exit_l1", x, door_z))
    kids.append(person("Peoples", 22, "StopWaiter", (x + 8.0, 0, door_z + 3.0), active=False, walker=False))
    off = ["Cheap_Officer_S_L2", "Gooda_Baba_mx_S_L2", "Good_boy1_S_L2", "Girl_16_S_L2", "Girl_13_S_L2",
           "Girl_14_S_L2", "Man_11_S_L2"]
    for j, b in enumerate(off):
        kids.append(person("Peoples", 23 + j, f"Leaving{j}", (x + 3.0, 0, door_z - 1.5 + j * 0.4), bools=[b],
                           path="exit_l1"))
    # The event at the first stop: a broken-down van, then its tow truck.
    REG.put("Animations", 0, "anim_0")
    REG.put("Animations", 1, "anim_1")
    kids.append(obj("BrokenVan", id="anim_0", active=False, pos=(x - 3.0, 0, 95.0)))
    kids.append(obj("TowTruck", id="anim_1", active=False, pos=(x - 3.0, 0, 102.0)))
    kids.append(path_obj("ElephantPath", "elephant_path", [(x - 12, 0, 150), (x - 12, 0, 190)]))
    kids.append(person("Animals", 1, "Elephant", (x - 12.0, 0, 148.0), bools=["African_elephant"],
                       path="elephant_path"))
    return kids


def level2():
    x = STREET_X[2]
    kids = [route(2, x)]
    kids.append(volume("Stop_Event", "Level_Three_Animation", x, 90.0))
    kids += [volume("Stop_Boarding", "Level_Three", x, 190.0), parking(5, x, 190.0, False)]
    kids += [volume("Stop_Final", "LevelThree", x, FINAL_Z), parking(6, x, FINAL_Z, True)]
    kids.append(arrow(3, x, 40.0))
    kids.append(checkpoints(2, x, [150.0, 250.0]))
    kids.append(volume("PowerZone", "Increase_Torques", x, 120.0, (10.0, 4.0, 2.0)))
    kids.append(volume("PowerZone2", "Torque800", x, 230.0, (10.0, 4.0, 2.0)))
    kids.append(volume("LionZone", "Lion_Tag", x, 135.0, (10.0, 4.0, 2.0)))
    kids.append(volume("WrongTurn", "Fail_Level", x - 24.0, 210.0, (6.0, 4.0, 6.0)))
    first = ["Smart_Girl_L3", "Pencil_lady_L3", "T-Pose_L3", "Brown_Eyes_Girl_L3", "Cute_lady_L3",
             "Cheap_Officer_L3", "Gooda_Baba_L3", "Girl_14_L3"]
    for j, b in enumerate(first):
        kids.append(person("Peoples_L3", j, f"Boarding{j}", waiting_at_door(x, 0.0, j), bools=[b],
                           tag=BOARDING_TAGS[2]))
    second = [(8, "Girl_13_L3"), (10, "Girl_15_L3"), (12, "Man_11_L3"), (13, "Man_12_L3")]
    for j, (i, b) in enumerate(second):
        kids.append(person("Peoples_L3", i, f"SecondStop{j}", waiting_at_door(x, 190.0, j), bools=[b],
                           tag=BOARDING_TAGS[2]))
    for i in (9, 11, 14, 15, 16, 33):
        kids.append(filler("Peoples_L3", i, (x + 10.0, 0, 20.0 + i)))
    door_z = FINAL_Z - 2.0
    kids.append(exit_path("ExitPath", "exit_l2", x, door_z))
    kids.append(person("Peoples_L3", 17, "StopWaiter", (x + 8.0, 0, door_z + 3.0), active=False, walker=False))
    off = [(18, "Smart_Girl_S_L3"), (19, "Pencil_lady_S_L3"), (20, "T-Pose_S_L3"), (21, "Brown_Eyes_Girl_S_L3"),
           (22, "Cute_lady_S_L3"), (23, "Cheap_Officer_S_L3"), (24, "Gooda_Baba_S_L3"), (25, "Girl_13_S_L3"),
           (28, "Man_13_S_L3"), (29, "Man_11_S_L3"), (26, "Girl_16_S_L3"), (27, "Girl_12_S_L3"),
           (30, "Girl_14_S_L3"), (31, "Girl_15_S_L3"), (32, "Man_12_S_L3")]
    for j, (i, b) in enumerate(off):
        kids.append(person("Peoples_L3", i, f"Leaving{j}", (x + 3.0, 0, door_z - 3.0 + j * 0.4), bools=[b],
                           path="exit_l2"))
    # The event at the first stop: a crowd at a market stall; one stall keeper walks off.
    kids.append(person("Peoples_L3", 34, "StallKeeper", (x + 7.0, 0, 100.0), active=False, walker=False))
    kids.append(person("Peoples_L3", 35, "Shopper0", (x + 8.0, 0, 98.0), walker=False))
    kids.append(person("Peoples_L3", 36, "Shopper1", (x + 8.5, 0, 99.5), walker=False))
    REG.put("Others", 0, "others_0")
    REG.put("Others", 1, "others_1")
    REG.put("Others", 2, "others_2")
    kids.append(obj("StallClosed", id="others_0", pos=(x + 9.0, 0, 100.0)))
    kids.append(obj("StallOpen", id="others_1", active=False, pos=(x + 9.0, 0, 100.0)))
    kids.append(path_obj("CartPath", "cart_path", [(x + 9, 0, 104), (x + 9, 0, 120)]))
    kids.append(obj("Cart", id="others_2", pos=(x + 9.0, 0, 104.0), comps=[follower("cart_path", 2.0)]))
    kids.append(path_obj("LionPath", "lion_path", [(x + 16, 0, 150), (x + 16, 0, 190)]))
    kids.append(person("Animals", 32, "Lion", (x + 16.0, 0, 148.0), bools=["Lion_Walk"], path="lion_path"))
    return kids


def level3():
    x = STREET_X[3]
    kids = [route(3, x)]
    kids.append(volume("Stop_DeerCrossing", "Level_Four", x, 150.0))
    kids += [volume("Stop_Final", "LevelFour", x, FINAL_Z), parking(7, x, FINAL_Z, False)]
    kids.append(arrow(4, x, 40.0))
    kids.append(checkpoints(3, x, [120.0, 250.0]))
    kids.append(volume("SlowZone", "Decrease_Torque2", x, 200.0, (10.0, 4.0, 2.0)))
    kids.append(volume("PowerZone", "Increase_Torque", x, 230.0, (10.0, 4.0, 2.0)))
    kids.append(volume("WrongTurn", "Fail_Level", x + 24.0, 90.0, (6.0, 4.0, 6.0)))
    first = ["Man_11", "Girl_13", "T-Pose", "Brown_Eyes_Gir", "Pencil_lady", "Smart_Girl", "Man_12", "Girl_14"]
    for j, b in enumerate(first):
        kids.append(person("Peoples_L4", 9 + j, f"Boarding{j}", waiting_at_door(x, 0.0, j), bools=[b],
                           tag=BOARDING_TAGS[3]))
    door_z = FINAL_Z - 2.0
    kids.append(exit_path("ExitPath", "exit_l3", x, door_z))
    off = ["Man_11_S_L4", "Girl_13_S_L4", "T-Pose_S_L4", "Brown_Eyes_Gir_S_L4", "Pencil_lady_S_L4",
           "Smart_Girl_S_L4", "Walk", "Girl_14_S_L4"]
    for j, b in enumerate(off):
        kids.append(person("Peoples_L4", j, f"Leaving{j}", (x + 3.0, 0, door_z - 1.5 + j * 0.4), bools=[b],
                           path="exit_l3"))
    kids.append(person("Peoples_L4", 8, "StopWaiter", (x + 8.0, 0, door_z + 3.0), active=False, walker=False))
    # The deer cross the road ahead of the stopped bus, left to right.
    kids.append(path_obj("DeerPath", "deer_path", [(x - 9, 0, 170), (x + 14, 0, 172)]))
    for k in range(7, 32):
        b = f"DeerStag_PBR{k - 6}" if k <= 18 else f"DeerDoe_PBR{k - 6}"
        j = k - 7
        kids.append(person("Animals", k, f"Deer{j}", (x - 12.0 - (j % 5) * 1.5, 0, 166.0 + (j // 5) * 1.6),
                           bools=[b], path="deer_path", speed=2.0))
    return kids


def level4():
    x = STREET_X[4]
    kids = [route(4, x)]
    mid_z = 150.0  # Level_Positions[3]
    kids += [volume("Stop_Middle", "Level_Five", x, mid_z), parking(8, x, mid_z, False)]
    kids += [volume("Stop_Final", "LevelFive", x, FINAL_Z), parking(9, x, FINAL_Z, False)]
    kids.append(arrow(5, x, 40.0))
    kids.append(checkpoints(4, x, [120.0, 260.0]))
    kids.append(volume("PowerZone", "Increase_Torques", x, 200.0, (10.0, 4.0, 2.0)))
    kids.append(volume("RunnerZone", "Girl_Run", x, 95.0, (10.0, 4.0, 2.0)))
    kids.append(volume("WrongTurn", "Fail_Level", x - 24.0, 240.0, (6.0, 4.0, 6.0)))
    # The girl who slips at the kerb as the bus passes: the volume is the girl herself.
    kids.append(obj("Girl_Kerb", tag="Girl", pos=(x + 1.5, 0, 230.0),
                    comps=[animator("Fall"), trigger((3.0, 2.0, 1.5))]))
    boarders = []
    for j in range(11):
        oid = f"l5_board_{j}"
        boarders.append(ref(oid))
        kids.append(obj(f"Boarding{j}", id=oid, tag=BOARDING_TAGS[4], pos=waiting_at_door(x, 0.0, j),
                        comps=[animator("Animator_L5"), follower(), trigger((0.6, 1.8, 0.6))]))
    REG.lists["Peoples_L5_refs"] = boarders
    mid_door = mid_z + DOOR[1]
    kids.append(exit_path("MidExitPath", "exit_l4_mid", x, mid_door))
    standing1 = []
    for j in range(3):
        oid = f"l5_mid_{j}"
        standing1.append(ref(oid))
        kids.append(obj(f"MidLeaving{j}", id=oid, pos=(x + 3.0, 0, mid_door - 1.0 + j * 0.5),
                        comps=[animator("Mid_Animator", "Idle_stand"), follower("exit_l4_mid")]))
    REG.lists["Bus_Standing1_L5_refs"] = standing1
    door_z = FINAL_Z - 2.0
    kids.append(exit_path("ExitPath", "exit_l4", x, door_z))
    standing = []
    for j in range(3):
        oid = f"l5_end_{j}"
        standing.append(ref(oid))
        kids.append(obj(f"Leaving{j}", id=oid, pos=(x + 3.0, 0, door_z - 1.0 + j * 0.5),
                        comps=[animator("End_Animator"), follower("exit_l4")]))
    REG.lists["Bus_Standing_L5_refs"] = standing
    kids.append(person("Peoples", 35, "StopWaiter", (x + 8.0, 0, door_z + 3.0), active=False, walker=False))
    kids.append(person("Peoples", 36, "MidWaiter", (x + 8.0, 0, mid_door + 3.0), active=False, walker=False))
    for j in range(3):
        kids.append(person("Peoples", 37 + j, f"MidArrived{j}", (x + 9.0, 0, mid_door + 6.0 + j), active=False,
                           walker=False))
    kids.append(path_obj("RunnerPath", "runner_path", [(x + 8, 0, 104), (x + 8, 0, 150)]))
    kids.append(person("Peoples", 40, "Runner", (x + 8.0, 0, 102.0), bools=["Girl_16_L5_3", "Girll_Run_OFF"],
                       path="runner_path", speed=3.0))
    return kids


LEVEL_BUILDERS = [level0, level1, level2, level3, level4]


def levels():
    return level_roots(LEVEL_BUILDERS)


# ---------------------------------------------------------------------------
# Buses

SEAT_COUNTS = [7, 10, 16, 9, 12]   # Bus_Sitting1..5, index 0 unused
BUS02_SEATS = 16
DROP_COUNTS = {"Drop_CharactersL1": 6, "Drop_CharactersL2": 9, "Drop_CharactersL3": 12,
               "Drop_CharactersL4": 8, "Drop_CharactersL5_1": 3, "Drop_CharactersL5_2": 8}


def door_path(name, oid, i, points, to_bus):
    """A walk at the bus's door, in the bus's frame, that follows the bus.

    A path reshapes itself when one of its waypoint objects is moved, and the
    bus root is the object that physics moves, so the bus root is listed as
    a waypoint: last for the walk in (the door volume takes the walker
    before it gets there), first for the walk out (from the aisle).
    """
    marks = [obj(f"Point{j}", id=f"{oid}_{j}", pos=p) for j, p in enumerate(points)]
    way = [ref(f"{oid}_{j}") for j in range(len(points))]
    way = way + [ref(f"bus_{i}")] if to_bus else [ref(f"bus_{i}")] + way
    return obj(name, id=oid, comps=[{"type": "WaypointPath", "waypoints": way, "smooth": False}], children=marks)


def bus(i):
    kids = []
    kids.append(obj("Body", id=f"busbody_{i}", pos=(0, 2.0, 0.5),
                    comps=[modelled({"type": "MeshRenderer", "shape": "box", "size": [2.5, 2.8, 12],
                                     "material": f"Bus0{i + 1}_Body"}, BUS_MODELS[i], "Body", (0, -2.0, -0.5))]))
    # Rain on the bus, with the storm that comes and goes with it.
    kids.append(obj("Rain", id=f"busrain_{i}", active=False, comps=[modelled(mesh("box", (1, 1, 1)), "rain", clip="Fall")], children=[
        obj("Storm", comps=[{"type": "AudioSource", "playOnAwake": False},
                            {"type": "Lightning", "lightning": ref(f"flash_{i}"),
                             "Thunder": ["thunder1", "thunder2"]}]),
        obj("Flash", id=f"flash_{i}", active=False, pos=(0, 60, 40),
            comps=[{"type": "Light", "lightType": "Point", "intensity": 4, "range": 400}]),
    ]))
    kids.append(obj("CutSceneCamera", id=f"buscam_{i}", active=False, pos=(7.0, 3.5, 14.0), rot=(10, 215, 0),
                    comps=[{"type": "Camera", "fieldOfView": 55, "backgroundColor": DAY_SKY}]))
    kids.append(obj("Windows", pos=(0, 2.55, 0.9)))  # the model's window bands
    m = BUS_MODELS[i]
    kids += [wheel("WheelFL", f"wheel_{i}_0", -1.05, 3.8, m), wheel("WheelFR", f"wheel_{i}_1", 1.05, 3.8, m),
             wheel("WheelRL", f"wheel_{i}_2", -1.05, -2.8, m), wheel("WheelRR", f"wheel_{i}_3", 1.05, -2.8, m)]
    # The door leaves slide apart along the side: the model's "Open" and "Close" animations.
    kids.append(obj("Doors", id=f"busdoors_{i}", pos=(1.3, 0, DOOR[1]), comps=[animator("Open", "Close")],
                    children=[obj("Leaf", comps=[
                        modelled(mesh("box", (0.08, 2.5, 1.3), "Bus_Door"), m, "DoorFront", (-0.04, 0, 0))])]))
    kids.append(obj("Mirrors", id=f"busmirrors_{i}", pos=(0, 2.2, 6.2),
                    comps=[modelled(mesh("box", (1, 1, 1)), m, "BusMirrors", (0, -2.2, -6.2))]))
    kids.append(obj("Driver", id=f"busdriver_{i}", pos=(-0.8, 1.6, 5.0),
                    comps=[modelled(mesh("box", (1, 1, 1)), m, "BusDriver", (0.8, -1.6, -5.0))]))
    cab, cab_fields = bus_cab(m, f"bus_{i}")
    kids += cab
    kids.append(obj("RoofPickTimeline", id=f"roofpick_{i}", active=False,
                    comps=[{"type": "SequencePlayer", "duration": 3}]))
    kids.append(obj("RoofDropTimeline", id=f"roofdrop_{i}", active=False,
                    comps=[{"type": "SequencePlayer", "duration": 10}]))
    kids.append(obj("RoofGirls", id=f"roofgirls_{i}", active=False, pos=(0, 3.4, 0)))
    kids.append(obj("Listener", id=f"listener_{i}", comps=[{"type": "AudioListener"}]))
    kids.append(door_path("DoorPath", f"doorpath_{i}", i, DOOR_PATH, to_bus=True))
    # The boarding volume has a kinematic body of its own: on the bus's body
    # it would pass every volume it meets on to the bus's Player as well.
    if i == 1:
        seat_script = {"type": "Bus02characterdestroy", "Bus02Ref": "#gameplay"}
    else:
        # Bus 2 has no seat models: walkers who reach its door step in and
        # vanish; the seats this fills belong to bus 0, which is not in play.
        seat_script = {"type": "characterdestroy", "gameplay": "#gameplay"}
    kids.append(obj("DoorVolume", pos=(DOOR[0], 0, DOOR[1]),
                    comps=[{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                           trigger((1.4, 2.0, 1.6), (0, 1.0, 0)), seat_script]))
    seats = []
    if i == 0:
        for lvl, n in enumerate(SEAT_COUNTS):
            seats.append(obj(f"Level{lvl + 1}", children=[
                obj(f"Seat{s}", id=f"sit{lvl + 1}_{s}", active=False, pos=(0.6 if s % 2 else -0.6, 1.2, 4.0 - s * 0.6),
                    comps=seated(s))
                for s in range(n)]))
    elif i == 1:
        seats = [obj(f"Seat{s}", id=f"sp2_{s}", active=False, pos=(0.6 if s % 2 else -0.6, 1.2, 4.0 - s * 0.6),
                     comps=seated(s))
                 for s in range(BUS02_SEATS)]
    kids.append(obj("SeatedPassengers", id=f"seats_{i}", children=seats or None))
    player = {"type": "Player", "GamePlay_Ref": "#gameplay", "Girl": None,
              "BusSittingPersons": ref(f"seats_{i}")}
    if i == 1:
        kids.append(door_path("ExitPath", "exitpath_1", i, EXIT_PATH, to_bus=False))
        kids.append(door_path("DoorPathL3_2", "doorpath_l3_2", i, DOOR_PATH, to_bus=True))
        drops = []
        for field, n in DROP_COUNTS.items():
            group = []
            for d in range(n):
                oid = f"{field.lower()}_{d}"
                group.append(obj(f"Passenger{d}", id=oid, active=False,
                                 pos=(0.6 if d % 2 else -0.6, 0.4, 3.0 - d * 0.5),
                                 comps=[animator("Walk", "Idle"), follower("exitpath_1"),
                                        figure("Passengers", d, "Passenger")]))
                player.setdefault(field, []).append(ref(oid))
            drops.append(obj(field.replace("Drop_Characters", "Leaving"), children=group))
        kids.append(obj("LeavingPassengers", children=drops))
        player["Pick_PersonsL3_2"] = [ref(f"peoples_l3_{n}") for n in (8, 10, 12, 13)]
        player["Bus02WaypointsL3_2"] = "#doorpath_l3_2"
    else:
        for field in DROP_COUNTS:
            player[field] = []
        player["Pick_PersonsL3_2"] = []
        player["Bus02WaypointsL3_2"] = ref(f"doorpath_{i}")
    player["Comp_Level_Coins"] = "#comp_level_coins"
    player["Coins"] = "#coins"
    comps = [
        {"type": "Rigidbody", "mass": 12000, "autoCenterOfMass": False, "centerOfMass": [0, 1.0, 0]},
        {"type": "BoxCollider", "size": [2.5, 2.6, 12], "center": [0, 1.8, 0.5]},
        {"type": "VehicleController", "controls": "#controls",
         "engineTorque": [650, 650, 700][i], "maxSpeed": 80,
         "frontWheels": [ref(f"wheel_{i}_0"), ref(f"wheel_{i}_1")], "rearWheels": [ref(f"wheel_{i}_2"), ref(f"wheel_{i}_3")],
         **cab_fields},
        player,
    ]
    return obj(f"Bus0{i + 1}", id=f"bus_{i}", tag="Player", active=False, pos=(0, BUS_Y, 0), comps=comps,
               children=kids)


# ---------------------------------------------------------------------------
# City, lights, cameras, traffic


def environment():
    # One tile per street, 120 m wide and 420 m long; the wheels' rays are
    # exact against boxes, so the seams between tiles are smooth.
    tiles = [obj(f"Ground_{ix}", pos=(x, -0.5, 150.0), comps=[{"type": "BoxCollider", "size": [120, 1, 420]},
                                                               mesh("box", (120, 1, 420), "City_Ground")],
                 children=[obj("Road", comps=[modelled(mesh("plane", (12, 1, 420), "Road"), "road", center=(0, 0.515, 0))])])
             for ix, x in enumerate(STREET_X)]
    # The blocks between the streets are only seen: nothing drives into them.
    blocks = []
    for k, x in enumerate(STREET_X):
        for j, z in enumerate((30.0, 130.0, 250.0)):
            blocks.append(obj(f"Block_{k}_{j}", pos=(x + 60, 10, z),
                              comps=[modelled({"type": "MeshRenderer", "shape": "box", "size": [40, 20, 60],
                                               "material": "City_Block"},
                                              ["building_low", "building_mid", "building_tall"][(k + j) % 3],
                                              center=(0, -10, 0))]))
    # Trees and lamps along the pavements, for the eye only.
    props = []
    for k, x in enumerate(STREET_X):
        for n, z in enumerate(range(-40, 360, 24)):
            props.append(obj(f"Tree_{k}_{n}", pos=(x - 9.0, 0, z + 6), comps=[modelled(mesh("box", (1, 1, 1)), "tree")]))
            props.append(obj(f"Lamp_{k}_{n}", pos=(x + 8.5, 0, z), comps=[modelled(mesh("box", (1, 1, 1)), "lamp")]))
    return obj("ENV", id="env", children=[
        obj("Sun", id="sun", rot=(50, -30, 0),
            comps=[{"type": "Light", "intensity": 1, "shadows": "Soft"}]),
        obj("Ground", children=tiles),
        obj("Blocks", children=blocks),
        obj("Props", children=props),
    ])


TRAFFIC_Z = [35.0, 112.0, 172.0, 238.0, 268.0]
# The traffic groups each level's sequences switch; a street gets a car of
# those groups only.
TRAFFIC_BY_LEVEL = [(0, 1, 3), (0, 1, 2, 3, 4), (2, 3, 4), (0, 1, 3), (0, 1, 3)]
SENSOR_STREET = [0, 1, 1, 2, 2]


def traffic():
    groups = []
    for g, z in enumerate(TRAFFIC_Z):
        cars = []
        for k, x in enumerate(STREET_X):
            if g not in TRAFFIC_BY_LEVEL[k]:
                continue
            # Parked on the right of the street. The cars of the street where
            # each group first takes part carry a sensor reaching into the lane
            # and the rigid body it holds; the rest are only seen, which costs
            # the physics nothing.
            body = [modelled(mesh("box", (2.0, 1.5, 4.4), "Traffic_Car", SHIRTS[(g + k) % len(SHIRTS)]), "car")]
            if k == SENSOR_STREET[g]:
                body += [{"type": "Rigidbody", "mass": 1400},
                         {"type": "BoxCollider", "size": [2.0, 1.5, 4.4], "center": [0, 0.75, 0]},
                         trigger((4.5, 3.0, 6.0), (-4.5, 1.5, 0)), {"type": "TrafficStop"}]
            cars.append(obj(f"Car{k}", pos=(x + 6.5, 0.0, z), comps=body))
        groups.append(obj(f"Traffic{g}", id=f"traffic_{g}", active=(g == 1), children=cars))
    return obj("Traffic", children=groups)


def police():
    return obj("PoliceCar", pos=(STREET_X[2] - 7.0, 0, 60.0), comps=[
        {"type": "PoliceLIght", "RedLight": "#red_light", "BlueLight": "#blue_light", "WithTime": 0.2},
        modelled(mesh("box", (2.0, 1.5, 4.6), "Police_Car"), "car")],
        children=[
            obj("RedLight", id="red_light", pos=(-0.4, 1.7, 0),
                comps=[{"type": "Light", "lightType": "Point", "color": [1, 0, 0], "range": 8}, mesh("sphere", (0.35, 0.25, 0.35), color=(1, 0.1, 0.1))]),
            obj("BlueLight", id="blue_light", active=False, pos=(0.4, 1.7, 0),
                comps=[{"type": "Light", "lightType": "Point", "color": [0, 0, 1], "range": 8}, mesh("sphere", (0.35, 0.25, 0.35), color=(0.2, 0.3, 1))]),
        ])


def town():
    # People the intros of several levels show, and indices no sequence reaches.
    # The intros of levels 1 to 3 show the same crowd: it stands on each of their streets.
    REG.put("Peoples", 34, "peoples_34")
    crowd = obj("BusStopCrowd", id="peoples_34", active=False, children=[
        obj(f"Crowd{k}", pos=(STREET_X[k] + 8.0, 0, 12.0), comps=[figure("Peoples", 34, "BusStopCrowd")])
        for k in (1, 2, 3)])
    kids = [crowd]
    for i in (13, 32, 33):
        kids.append(filler("Peoples", i, (STREET_X[0] - 40.0, 0, 10.0 + i)))
    for i in (0, 2):
        kids.append(filler("Animals", i, (STREET_X[0] - 40.0, 0, 60.0 + i)))
    return obj("Town", children=kids)


TIMELINE_SECONDS = [26, 1, 37, 13, 30, 22, 28, 15, 28]


# Where each cut-scene camera stands: the even ones are the level intros
# (behind the bus at its street's start), the odd ones the stop scenes
# (facing the stop from the pavement ahead of it).
TIMELINE_STOP_Z = {1: 60.0, 3: 80.0, 5: 190.0, 7: 150.0}


def timeline_camera_pose(k):
    x = STREET_X[min(k // 2, len(STREET_X) - 1)]
    if k % 2 == 0:
        return (x + 11.0, 5.0, -12.0), (9.4, -31.4, 0)
    return (x + 12.0, 4.0, TIMELINE_STOP_Z[k] + 14.0), (8.6, -147.3, 0)


def timelines():
    kids = []
    for k, s in enumerate(TIMELINE_SECONDS):
        at, turn = timeline_camera_pose(k)
        kids.append(obj(f"TimeLine{k}", id=f"timeline_{k}", active=False,
                        comps=[{"type": "SequencePlayer", "duration": s}],
                        children=[obj("Camera", pos=at, rot=turn,
                                      comps=[{"type": "Camera", "backgroundColor": DAY_SKY}, glide(at, turn, 4.0)])]))
    return obj("TimeLines", children=kids)


def poses():
    start = [obj(f"Start{k}", id=f"start_{k}", pos=(x, BUS_Y, 0)) for k, x in enumerate(STREET_X)]
    start.append(obj("FinalStopL2", id="start_5", pos=(STREET_X[1], BUS_Y, FINAL_Z - 4.0)))
    stops = [
        obj("FirstStopL1", id="stop_0", pos=(STREET_X[0], BUS_Y, 60.0)),
        obj("EventStopL2", id="stop_1", pos=(STREET_X[1], BUS_Y, 80.0)),
        obj("SecondStopL2", id="stop_2", pos=(STREET_X[1], BUS_Y, 200.0)),
        obj("MiddleStopL5", id="stop_3", pos=(STREET_X[4], BUS_Y, 150.0)),
        obj("SecondStopL3", id="stop_4", pos=(STREET_X[2], BUS_Y, 190.0)),
    ]
    return [obj("StartPositions", children=start), obj("StopPositions", children=stops)]


def camera_rig():
    return drive_camera_rig(chase=(19, 5.5, 3.5), min_fov=48, near=0.3, fov=50)


GAME_AUDIOS = [("city_ambience", True, True), ("music", True, True), ("bus_idle", True, False),
               ("bus_engine", True, False), ("bus_tyres", True, False), ("bus_wind", True, False),
               ("girl_fall", False, False)]


def audio():
    kids = []
    for k, (clip, loop, awake) in enumerate(GAME_AUDIOS):
        kids.append(obj(f"GameAudio{k}", id=f"audio_{k}",
                        comps=[{"type": "AudioSource", "clip": clip, "loop": loop, "playOnAwake": awake}]))
    kids.append(obj("BusDoorSound", id="door_sound",
                    comps=[{"type": "AudioSource", "clip": "bus_door", "playOnAwake": False}]))
    return obj("Audio", children=kids)


def btn(name, calls, *, id=None, active=True, text=None, extra=None, at=None):
    comps = (extra or []) + [button(calls)] + ([at] if at else [])
    return obj(name, id=id, active=active, comps=comps, children=[label(text or name)])


def canvas():
    def bottom(k):
        return place((0.5, 0), (-520 + 260 * k, 30), (240, 90))
    controls = obj("Controls", id="controls", active=False, comps=[{"type": "DrivingControls"}], children=[
        btn("EngineOff", [call("Engine_OFF"), switch_call("engine_off")], id="engine_off",
            extra=[{"type": "PanelSwitch", "show": ["#start_engine"], "hide": []}], text="Engine off", at=bottom(0)),
        btn("Camera", [call("ChangeCamera")], at=bottom(1)),
        btn("Fuel", [call("Fuel_Filling")], at=bottom(2)),
        btn("Steering", [call("SteeringControl")], at=bottom(3)),
        btn("Touch", [call("ScreenTouch")], at=bottom(4)),
    ])
    top_left = (0, 1)
    hud = obj("HUD", children=[
        btn("Pause", [call("GamePause")], at=place(top_left, (30, -90), (220, 90))),
        btn("RainButton", [call("Rain_Function"), switch_call("rain_button")], id="rain_button",
            extra=[{"type": "PanelSwitch", "show": ["#day_button", "#rain_image"],
                    "hide": ["#rain_button", "#day_image"]}], text="Rain", at=place(top_left, (270, -90), (220, 90))),
        btn("DayButton", [call("Day_Function"), switch_call("day_button")], id="day_button", active=False,
            extra=[{"type": "PanelSwitch", "show": ["#rain_button", "#day_image"],
                    "hide": ["#day_button", "#rain_image"]}], text="Day", at=place(top_left, (270, -90), (220, 90))),
        obj("DayImage", id="day_image", comps=[{"type": "Image", "texture": "Textures/Weather_Day", "color": [1, 1, 1, 1]},
                                              place(top_left, (510, -90), (90, 90))]),
        obj("RainImage", id="rain_image", active=False,
            comps=[{"type": "Image", "texture": "Textures/Weather_Rain", "color": [1, 1, 1, 1]},
                   place(top_left, (510, -90), (90, 90))]),
    ])
    start = btn("StartEngine", [call("Engine_Start"), switch_call("start_engine")], id="start_engine",
                active=False, extra=[{"type": "PanelSwitch", "show": [], "hide": ["#start_engine"]}],
                text="Start engine", at=place((0.5, 0), (0, 160), (440, 130)))
    pause = obj("Pause_Panel", id="pause_panel", active=False, comps=[shade(0.6)], children=[
        btn("Resume", [call("Game_Resume")]), btn("Restart", [call("Restart")]),
        btn("Home", [call("Home_MainMenu_btn")])])
    complete = obj("Complete_Panel", id="complete_panel", active=False, comps=[shade(0.6)], children=[
        obj("Title", comps=[{"type": "Text", "text": "Level complete"}]),
        obj("Comp_Level_Coins", id="comp_level_coins", comps=[{"type": "Text", "text": "0", "label": "Total cash"}]),
        obj("Coins", id="coins", comps=[{"type": "Text", "text": "0", "label": "Level pay"}]),
        btn("Next", [call("Next_Level")]), btn("Restart", [call("Restart")]),
        btn("Home", [call("Home_MainMenu_btn")])])
    failed = obj("L_Fail_Panel", id="fail_panel", active=False, comps=[shade(0.6)], children=[
        obj("Title", comps=[{"type": "Text", "text": "Level failed"}]),
        btn("Restart", [call("Restart")]), btn("Home", [call("Home_MainMenu_btn")])])
    instructions = obj("FuelInstructions", id="instructions_0", active=False, comps=[shade(0.5)], children=[
        obj("Text", comps=[{"type": "Text", "text": "Fill up at the next stop"}]),
        btn("Ok", [switch_call("instructions_ok"), call("Controlles_Function")], id="instructions_ok",
            extra=[{"type": "PanelSwitch", "show": [], "hide": ["#instructions_0"]}])])
    loading = obj("Loading", id="loading", active=False, comps=[shade(1.0)], children=[
        obj("Text", comps=[{"type": "Text", "text": "Loading..."}])])
    black = obj("Black_P", id="black_p", active=False, comps=[{"type": "Image", "color": [0, 0, 0, 1]}])
    return obj("Canvas", comps=[{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1920, 1080]}],
               children=[hud, controls, start, instructions, pause, complete, failed, black, loading])


def controller():
    people = REG.refs("Peoples", 41)
    fields = {
        "type": "GamePlay",
        "Bus_Player": [ref(f"bus_{i}") for i in range(3)],
        "BusRain": [ref(f"busrain_{i}") for i in range(3)],
        "BusCamera": [ref(f"buscam_{i}") for i in range(3)],
        "BusDoors": [ref(f"busdoors_{i}") for i in range(3)],
        "BusMirrors": [ref(f"busmirrors_{i}") for i in range(3)],
        "BusDriver": [ref(f"busdriver_{i}") for i in range(3)],
        "BusRoofPickTimeline": [ref(f"roofpick_{i}") for i in range(3)],
        "BusRoofDropTimeline": [ref(f"roofdrop_{i}") for i in range(3)],
        "BusRoofGirls": [ref(f"roofgirls_{i}") for i in range(3)],
        "BusAudioListener": [ref(f"listener_{i}") for i in range(3)],
        "BusWaypoints": [ref(f"doorpath_{i}") for i in range(3)],
        "Levels": [ref(f"level_{k}") for k in range(5)],
        "Player_Position": [ref(f"start_{k}") for k in range(6)],
        "Level_Positions": [ref(f"stop_{k}") for k in range(5)],
        "TimeLine": [ref(f"timeline_{k}") for k in range(9)],
        "Parking": REG.refs("Parking", 10),
        "Arrows": REG.refs("Arrows", 6),
        "Level_CheckPoints": REG.refs("Level_CheckPoints", 5),
        "Traffic": [ref(f"traffic_{g}") for g in range(5)],
        "Peoples": people,
        "Peoples_L3": REG.refs("Peoples_L3", 37),
        "Peoples_L4": REG.refs("Peoples_L4", 17),
        "Peoples_L5": REG.lists["Peoples_L5_refs"],
        "Bus_Standing_L5": REG.lists["Bus_Standing_L5_refs"],
        "Bus_Standing1_L5": REG.lists["Bus_Standing1_L5_refs"],
        "Animals": REG.refs("Animals", 33),
        "Animations": REG.refs("Animations", 2),
        "Others": REG.refs("Others", 3),
        "Instructions": ["#instructions_0"],
    }
    for lvl, n in enumerate(SEAT_COUNTS):
        fields[f"Bus_Sitting{lvl + 1}"] = [ref(f"sit{lvl + 1}_{s}") for s in range(n)]
    fields["SitPersonsBus02"] = [ref(f"sp2_{s}") for s in range(BUS02_SEATS)]
    fields["PickPersonsL1"] = people[0:6]
    # [7], [8], [9] are the walkers of the second stop; the stop volume sets their path again.
    fields["PickPersonsL2"] = people[15:21] + [people[21], people[21], people[30], people[31]]
    fields["PickPersonsL3"] = [ref(f"peoples_l3_{n}") for n in (0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13)]
    fields["PickPersonsL4"] = [ref(f"peoples_l4_{n}") for n in range(9, 17)]
    fields["PickPersonsL5"] = REG.lists["Peoples_L5_refs"]
    fields.update({
        "Camera_Rig": "#camera_rig",
        "Controlles": "#controls",
        "StartEngine": "#start_engine",
        "Pause_Panel": "#pause_panel",
        "Complete_Panel": "#complete_panel",
        "L_Fail_Panel": "#fail_panel",
        "Loading": "#loading",
        "Black_P": "#black_p",
        "DayButton": "#day_button",
        "DayImage": "#day_image",
        "RainButton": "#rain_button",
        "RainImage": "#rain_image",
        "ENV": "#env",
        "GameAudios": [ref(f"audio_{k}") for k in range(len(GAME_AUDIOS))],
        "BusDoorSound": "#door_sound",
        "Bus_body": "#busbody_0",
        "Bus_Material1": "Bus01_Level_Livery",
        "Skyboxes": ["Sky_Day", "Sky_Rain"],
        "Directional_Light": "#sun",
    })
    return obj("LevelController", id="gameplay", comps=[fields])


def load_customization():
    """The garage's decorations on the buses' body materials (same lists as the garage's)."""
    fields = {"type": "LoadCustomization"}
    for n in range(3):
        bus = f"Bus0{n + 1}"
        fields[f"vehicleMaterial0{n + 1}"] = f"{bus}_Body"
        fields[f"{bus}bodyTextures"] = [f"Textures/{bus}_Body_{k}" for k in range(4)]
        fields[f"{bus}Flagtextures"] = [f"Textures/Flag_{k}" for k in range(4)]
    return obj("LoadCustomization", comps=[fields])


def scene():
    # Content first, so the registry knows every person before the controller lists them.
    content = [levels(), town()]
    roots = [
        {"__controller__": True},
        obj("Quality", comps=[{"type": "QualityScript", "QualityRef": "#gameplay"}]),
        load_customization(),
        obj("Registry", comps=[{"type": "VehicleRegistry", "playerVehicle": None, "driveCamera": "#camera_rig"}]),
        environment(),
        obj("Buses", children=[bus(i) for i in range(3)]),
        *content,
        *poses(),
        timelines(),
        traffic(),
        police(),
        camera_rig(),
        audio(),
        canvas(),
    ]
    roots[0] = controller()
    return {"objects": roots}


def main(argv):
    return write_or_check(argv, OUT, scene_text(scene()), "tools/scenes/make_gameplay.py")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
