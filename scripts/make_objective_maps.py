#!/usr/bin/env python3
"""Writes the objective maps on Harbor's geometry: HarborCTF, HarborBomb, HarborCP and HarborGR.

Each is Harbor's scene (spawns, navmesh settings, HUD, match object) with the objectives of its mode added,
its static geometry instanced from the template HarborGeometry (written from Harbor's), and is listed in the
catalogue's AllScenes. Harbor.json itself is read, never written. Run it
again after changing Harbor to carry the change over: python3 scripts/make_objective_maps.py
"""
import copy
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
GEOMETRY = "HarborGeometry"  # the template of Harbor's static geometry


def cube(name, position, scale, color, **extra):
    visual = {"name": name, "position": position, "scale": scale,
              "components": [{"type": "MeshRenderer", "mesh": "Cube",
                              "materials": [{"name": name, "properties": [{"name": "_Color", "color": color}]}]}]}
    visual.update(extra)
    return visual


def ui(name, components, children=None, **rect):
    obj = {"name": name, "components": [dict({"type": "RectTransform"}, **rect)] + components}
    if children:
        obj["children"] = children
    return obj


def bomb_site(name, view, team, position):
    path = "BombSites/" + name
    return {
        "name": name, "position": position,
        "comment": "bomb site defended by " + team + ": attackers hold the action button inside to plant",
        "components": [
            {"type": "NetView", "viewId": view},
            {"type": "BoxCollider", "isTrigger": True, "size": [4, 2.5, 4], "center": [0, 1.25, 0]},
            {"type": "AudioSource"},
            {"type": "gx_BombDefuse", "BombTeam": team, "TimeToExplote": 20, "TimeToActive": 7,
             "TimeForNextRound": 5, "XPForExplote": 200, "BombObject": path + "/Bomb", "Source": path,
             "ColorRender": path + "/Marking"},
        ],
        "children": [
            cube("Bomb", [0, 0.25, 0], [0.6, 0.5, 0.6], "#3A3A3A"),
            cube("Marking", [0, 0.02, 0], [4, 0.02, 4], "#FFFFFF"),
        ],
    }


def action_controls():
    # The touch controls' action button: E on the bomb sites.
    return ui("ActionControls", [{"type": "Canvas", "sortingOrder": 11}, {"type": "gx_ActionButton"}], [
        ui("Action", [
            {"type": "Image", "sprite": "touch_action", "color": [1, 0.85, 0.3, 0.35]},
            {"type": "PointerTrigger",
             "onPointerDown": [{"target": "ActionControls", "method": "SetActionDown", "mode": 2,
                                "boolArgument": True}],
             "onPointerUp": [{"target": "ActionControls", "method": "SetActionDown", "mode": 2,
                              "boolArgument": False}]},
            {"type": "gx_TouchBloquer"},
        ], anchorMin=[1, 0], anchorMax=[1, 0], pivot=[1, 0], anchoredPosition=[-200, 400], sizeDelta=[110, 110]),
    ])


def cover_base(index, view, position):
    name = "Base%d" % index
    return {
        "name": name, "position": position,
        "components": [
            {"type": "NetView", "viewId": view},
            {"type": "BoxCollider", "isTrigger": True, "size": [4, 2.5, 4], "center": [0, 1.25, 0]},
            {"type": "gx_CoverPointLogic", "m_BaseID": name, "TimeToCoverPoint": 7,
             "BaseRenderer": "CoverPoints/" + name + "/Marking", "BaseIcon": "HUD/BaseIcons/" + name},
        ],
        "children": [cube("Marking", [0, 0.02, 0], [4, 0.02, 4], "#FFFFFF")],
    }


def cover_room():
    return {"name": "CoverPointRoom", "components": [
        {"type": "AudioSource"},
        {"type": "gx_CoverPointRoom", "CoverBarUI": "HUD/CoverBar", "BarImage": "HUD/CoverBar/Fill",
         "BarText": "HUD/CoverBar/Label", "Source": "CoverPointRoom"}]}


def cover_bar():
    return ui("CoverBar", [], [
        ui("Fill", [{"type": "Image", "color": [1, 1, 1, 0.8], "fillAmount": 0}]),
        ui("Label", [{"type": "Text", "text": ""}]),
    ], anchorMin=[0.5, 0.6], anchorMax=[0.5, 0.6], sizeDelta=[240, 24])


def base_icons(count):
    # One HUD icon per base: its colour is the holder's, its fill the capture's progress.
    return ui("BaseIcons", [], [
        ui("Base%d" % n, [{"type": "Image", "color": [1, 1, 1, 0.9]}], anchoredPosition=[(n - 2) * 50, 0],
           sizeDelta=[40, 40]) for n in range(1, count + 1)
    ], anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1], anchoredPosition=[0, -60], sizeDelta=[160, 40])


def flag(name, view, team, position):
    path = "Flags/" + name
    return {
        "name": name, "position": position,
        "components": [
            {"type": "NetView", "viewId": view},
            {"type": "SphereCollider", "isTrigger": True, "radius": 1.2, "center": [0, 1, 0]},
            {"type": "gx_FlagInfo", "Team": team, "ReturnTime": 15, "IconTarget": path + "/Top",
             "FlagIcon": "flag_marker",
             "SpheCollider": path},
        ],
        "children": [
            cube("Pole", [0, 1.25, 0], [0.1, 2.5, 0.1], "#D0D0D0"),
            cube("Cloth", [0.45, 2.1, 0], [0.8, 0.5, 0.05], "#2E5BFF" if team == "Delta" else "#2EBF4F"),
            {"name": "Top", "position": [0, 2.6, 0]},
        ],
    }


def gun_race():
    # Five weapons every soldier's gun manager carries, in race order.
    return {"name": "GunRace", "components": [{"type": "gx_GunRace", "GunOrderList": [0, 2, 6, 8, 11]}]}


def hud(scene):
    return next(o for o in scene["objects"] if o["name"] == "HUD")


def make(harbor, name, objectives, hud_children=()):
    scene = copy.deepcopy(harbor)
    scene["name"] = name
    # The static geometry (and so the navmesh) is Harbor's, shared through one template.
    scene["objects"] = [{"name": "Geometry", "template": GEOMETRY} if o["name"] == "Geometry" else o
                        for o in scene["objects"]]
    scene["objects"].extend(objectives)
    hud(scene).setdefault("children", []).extend(hud_children)
    return scene


def main():
    harbor = json.loads((CONTENT / "scenes" / "Harbor.json").read_text())
    geometry = next(o for o in harbor["objects"] if o["name"] == "Geometry")
    (CONTENT / "templates" / (GEOMETRY + ".json")).write_text(json.dumps(geometry, indent=1) + "\n")
    maps = {
        "HarborCTF": make(harbor, "HarborCTF", [{"name": "Flags", "children": [
            flag("FlagDelta", 31, "Delta", [0, 0, -19]),
            flag("FlagRecon", 32, "Recon", [0, 0, 19])]}]),
        "HarborBomb": make(harbor, "HarborBomb", [{"name": "BombSites", "children": [
            bomb_site("SiteA", 11, "Delta", [-4, 0, -12]),
            bomb_site("SiteB", 12, "Recon", [4, 0, 12])]}, action_controls()]),
        "HarborCP": make(harbor, "HarborCP", [cover_room(), {"name": "CoverPoints", "children": [
            cover_base(1, 21, [-16, 0, -6]), cover_base(2, 22, [-10, 0, 4]), cover_base(3, 23, [16, 0, 6])]}],
            [cover_bar(), base_icons(3)]),
        "HarborGR": make(harbor, "HarborGR", [gun_race()]),
    }
    for name, scene in maps.items():
        (CONTENT / "scenes" / (name + ".json")).write_text(json.dumps(scene, indent=1) + "\n")

    catalogue_path = CONTENT / "GameData.json"
    catalogue = json.loads(catalogue_path.read_text())
    listed = {s["RealSceneName"] for s in catalogue["AllScenes"]}
    for name in maps:
        if name not in listed:
            catalogue["AllScenes"].append({"ShowName": name, "m_Scene": "scenes/%s.json" % name,
                                           "RealSceneName": name, "Preview": "Previews/Harbor"})
    catalogue_path.write_text(json.dumps(catalogue, indent=2) + "\n")


if __name__ == "__main__":
    main()
