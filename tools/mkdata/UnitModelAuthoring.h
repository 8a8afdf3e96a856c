// Low-polygon skinned models of the game's units, built by the data tool:
//
//     unitmodel "Soldier" soldier "Squad Look" height=6.5 [body=Body]
//
// puts under the object a child (named by body=, "Body" by default) with a skinned mesh renderer
// of the material, and below that child the kind's bones, so that clips key them by their paths
// ("Body/Hips/Spine/ArmR"). Each bone carries boxes bound to it alone; a box takes its colour
// from cell k of an eight-cell palette picture (PictureAuthoring.h): 0 the uniform, 1 its dark
// shade, 2 skin, 3 the weapon, 4 boots and belts, 5 the helmet, 6 eyes and marks, 7 light metal.
//
// The kinds: soldier (rifle), medic (pack, pistol), heavy (broad, big gun), grenadier (rifle,
// satchel), creature (four legs, jaws, tail), turret (base, turning head, barrel), mortar (base,
// steep tube).
#pragma once

#include <string>
#include <vector>

#include "math/Vector3f.h"

class Mesh;

struct UnitBone {
  std::string name;
  int parent;              // index of an earlier bone, -1 for one right under the body
  Vector3f localPosition;  // in its parent's space at the bind pose
};

struct UnitBox {
  int bone;
  Vector3f centre, size;  // in the bone's space
  int colour;             // palette cell
};

struct UnitModelPlan {
  std::vector<UnitBone> bones;
  std::vector<UnitBox> boxes;
};

constexpr int kUnitPaletteCells = 8;

// The bones and boxes of a kind at the given standing height; false for an unknown kind.
bool PlanUnitModel(const std::string& kind, float height, UnitModelPlan* plan);
// The bone's path below the body, as clips name it ("Hips/Spine").
std::string UnitBonePath(const UnitModelPlan& plan, int bone);
// Fills mesh with the plan's boxes, every vertex bound to its box's bone with weight 1, and the
// bind poses (the inverse of each bone's place in the body's space).
void AuthorUnitMesh(const std::string& name, const UnitModelPlan& plan, Mesh& mesh);
