/*
 * Builds simple unit models out of boxes, each fixed to one bone. PlanUnitModel fills a plan of
 * bones and boxes scaled to the asked height, and AuthorUnitMesh turns that plan into a skinned
 * mesh whose vertices are in body space. UnitBonePath names a bone by its place in the same
 * hierarchy. Bones refer to their parents by index into the plan, and the rest pose has no
 * rotations, so a bone's place is the sum of the offsets up to its root.
 */
#include "UnitModelAuthoring.h"

#include "math/Matrix4x4f.h"
#include "math/Vector2f.h"
#include "math/VectorKernels.h"
#include "mesh/Mesh.h"

namespace {

// The order is the order of the palette's cells, since AuthorUnitMesh turns the number into a
// texture coordinate. Reordering these recolours the models.
enum Cell { kUniform, kDark, kSkin, kWeapon, kBoots, kHelmet, kMarks, kMetal };

// Adds bones and boxes to a plan, multiplying every length by s, so the figures below can be
// written in the units of their reference size.
struct Builder {
  UnitModelPlan& plan;
  float s;  // the plan's unit: its reference figure times s is the asked height

  // The position is relative to the parent, with -1 for a root. The returned index serves as
  // parent for later bones, so a parent always stands before its children.
  int Bone(const char* name, int parent, float x, float y, float z) {
    plan.bones.push_back({name, parent, Vector3f(x * s, y * s, z * s)});
    return static_cast<int>(plan.bones.size()) - 1;
  }
  // The centre is relative to the bone, and w, h and d are full sizes along x, y and z.
  void Box(int bone, float x, float y, float z, float w, float h, float d, int colour) {
    plan.boxes.push_back(
        {bone, Vector3f(x * s, y * s, z * s), Vector3f(w * s, h * s, d * s), colour});
  }
};

// A standing figure two units tall facing +z: hips, spine, head, arms and legs; broad widens it.
struct Figure {
  int hips, spine, head, armL, armR, legL, legR;
};

// The feet stand at height 0: the leg bone is at 0.95 - 0.02 = 0.93, and the boot reaches 0.87 +
// 0.06 below it. The helmet's top is at 0.95 + 0.08 + 0.62 + 0.27 + 0.05 = 1.97. broad changes no
// height, so a wide figure keeps the same reference; change these numbers together.
Figure AddFigure(Builder& b, float broad) {
  Figure f;
  f.hips = b.Bone("Hips", -1, 0, 0.95f, 0);
  f.spine = b.Bone("Spine", f.hips, 0, 0.08f, 0);
  f.head = b.Bone("Head", f.spine, 0, 0.62f, 0);
  f.armL = b.Bone("ArmL", f.spine, -0.3f * broad, 0.55f, 0);
  f.armR = b.Bone("ArmR", f.spine, 0.3f * broad, 0.55f, 0);
  f.legL = b.Bone("LegL", f.hips, -0.13f * broad, -0.02f, 0);
  f.legR = b.Bone("LegR", f.hips, 0.13f * broad, -0.02f, 0);
  b.Box(f.hips, 0, 0, 0, 0.42f * broad, 0.2f, 0.25f, kDark);
  b.Box(f.spine, 0, 0.28f, 0, 0.5f * broad, 0.56f, 0.3f, kUniform);
  b.Box(f.spine, 0, 0.02f, 0, 0.52f * broad, 0.07f, 0.32f, kBoots);
  b.Box(f.spine, 0, 0.34f, 0.16f, 0.36f * broad, 0.3f, 0.04f, kDark);
  b.Box(f.head, 0, 0.13f, 0, 0.24f, 0.26f, 0.26f, kSkin);
  b.Box(f.head, 0, 0.27f, -0.01f, 0.31f, 0.1f, 0.33f, kHelmet);
  b.Box(f.head, 0, 0.15f, 0.13f, 0.18f, 0.04f, 0.02f, kMarks);
  for (int arm : {f.armL, f.armR}) {
    b.Box(arm, 0, -0.2f, 0, 0.14f * broad, 0.46f, 0.14f * broad, kUniform);
    b.Box(arm, 0, -0.47f, 0, 0.11f, 0.1f, 0.11f, kSkin);
  }
  for (int leg : {f.legL, f.legR}) {
    b.Box(leg, 0, -0.42f, 0, 0.19f * broad, 0.84f, 0.21f * broad, kDark);
    b.Box(leg, 0, -0.87f, 0.05f, 0.21f * broad, 0.12f, 0.32f, kBoots);
  }
  return f;
}

// A long gun held across the chest, on a bone of its own below the spine.
void AddRifle(Builder& b, const Figure& f, float length, float thickness) {
  const int weapon = b.Bone("Weapon", f.spine, 0.12f, 0.32f, 0.28f);
  b.Box(weapon, 0, 0, 0.18f, 0.07f * thickness, 0.1f * thickness, length, kWeapon);
  // Centred on the gun's rear end, so it follows the length: 0.18 - 0.39 = -0.21 for a length of
  // 0.78.
  b.Box(weapon, 0, -0.05f, 0.18f - 0.5f * length, 0.07f * thickness, 0.15f * thickness, 0.16f,
        kWeapon);
  b.Box(weapon, 0, -0.11f * thickness, 0.22f, 0.05f * thickness, 0.13f * thickness, 0.07f, kMetal);
}

// Writes one kind at the builder's scale and gives the height it is drawn for in reference. An
// unknown kind returns false before adding anything.
bool Plan(const std::string& kind, Builder& b, float* reference) {
  if (kind == "soldier" || kind == "grenadier" || kind == "medic" || kind == "heavy") {
    *reference = 2.0f;
    const bool heavy = kind == "heavy";
    const Figure f = AddFigure(b, heavy ? 1.3f : 1.0f);
    if (kind == "medic") {
      // This weapon hangs from the right arm's bone and so moves with that arm, unlike the rifle,
      // which follows the spine.
      const int weapon = b.Bone("Weapon", f.armR, 0, -0.5f, 0.08f);
      b.Box(weapon, 0, 0, 0.08f, 0.06f, 0.1f, 0.26f, kWeapon);
      b.Box(f.spine, 0, 0.32f, -0.22f, 0.36f, 0.4f, 0.16f, kMetal);
      // Two crossed bars just behind the box on the back: its rear face is at -0.22 - 0.08 =
      // -0.30, and the bars fill -0.32 to -0.30, so they are not buried in it.
      b.Box(f.spine, 0, 0.34f, -0.31f, 0.08f, 0.24f, 0.02f, kMarks);
      b.Box(f.spine, 0, 0.34f, -0.31f, 0.24f, 0.08f, 0.02f, kMarks);
    } else {
      AddRifle(b, f, heavy ? 1.05f : 0.78f, heavy ? 1.6f : 1.0f);
      b.Box(f.spine, 0, 0.3f, -0.2f, 0.34f * (heavy ? 1.3f : 1.0f), 0.36f, 0.14f, kDark);
    }
    if (kind == "grenadier") b.Box(f.hips, 0.26f, -0.05f, 0.02f, 0.12f, 0.18f, 0.22f, kBoots);
    return true;
  }
  if (kind == "creature") {
    *reference = 1.15f;
    const int torso = b.Bone("Torso", -1, 0, 0.8f, 0);
    const int head = b.Bone("Head", torso, 0, 0.1f, 0.7f);
    const int jaw = b.Bone("Jaw", head, 0, -0.12f, 0.15f);
    const int tail = b.Bone("Tail", torso, 0, 0.1f, -0.65f);
    b.Box(torso, 0, 0, 0, 0.6f, 0.5f, 1.2f, kUniform);
    b.Box(torso, 0, 0.28f, 0, 0.2f, 0.08f, 1.0f, kDark);
    b.Box(head, 0, 0.05f, 0.2f, 0.45f, 0.35f, 0.45f, kUniform);
    b.Box(head, 0, 0.12f, 0.43f, 0.36f, 0.06f, 0.02f, kMarks);
    b.Box(jaw, 0, -0.03f, 0.2f, 0.38f, 0.1f, 0.4f, kDark);
    b.Box(jaw, 0, 0.04f, 0.38f, 0.3f, 0.04f, 0.04f, kMetal);
    b.Box(tail, 0, 0, -0.35f, 0.1f, 0.1f, 0.7f, kDark);
    const char* names[4] = {"LegFL", "LegFR", "LegBL", "LegBR"};
    // Even indices go to the left (-x) and the first two to the front (+z), which matches the
    // names: index 3, LegBR, lands at x 0.25, z -0.45.
    for (int i = 0; i < 4; ++i) {
      const int leg =
          b.Bone(names[i], torso, i % 2 == 0 ? -0.25f : 0.25f, -0.1f, i < 2 ? 0.45f : -0.45f);
      b.Box(leg, 0, -0.33f, 0, 0.16f, 0.66f, 0.16f, kDark);
      b.Box(leg, 0, -0.66f, 0.04f, 0.2f, 0.08f, 0.24f, kBoots);
    }
    return true;
  }
  if (kind == "turret" || kind == "mortar") {
    const bool mortar = kind == "mortar";
    *reference = mortar ? 2.0f : 1.5f;
    const int base = b.Bone("Base", -1, 0, 0, 0);
    const int head = b.Bone("Head", base, 0, 0.9f, 0);
    const int barrel = b.Bone("Barrel", head, 0, 0.15f, 0.3f);
    b.Box(base, 0, 0.2f, 0, 1.9f, 0.4f, 1.9f, kBoots);
    b.Box(base, 0, 0.55f, 0, 1.2f, 0.7f, 1.2f, kDark);
    b.Box(head, 0, 0.15f, 0, 0.8f, 0.5f, 0.9f, kUniform);
    if (mortar) {
      b.Box(barrel, 0, 0.4f, -0.2f, 0.32f, 1.0f, 0.32f, kWeapon);
      b.Box(barrel, 0, 0.92f, -0.2f, 0.38f, 0.08f, 0.38f, kMetal);
    } else {
      b.Box(barrel, 0, 0, 0.6f, 0.14f, 0.14f, 1.2f, kWeapon);
      b.Box(head, 0, 0.25f, 0.5f, 1.0f, 0.6f, 0.08f, kMetal);
    }
    return true;
  }
  return false;
}

// Adding offsets is enough only because the plan's bones carry no rotation or scale. The walk ends
// at the root's parent, -1.
Vector3f BodyPosition(const UnitModelPlan& plan, int bone) {
  Vector3f at(0, 0, 0);
  for (int i = bone; i >= 0; i = plan.bones[i].parent) at = at + plan.bones[i].localPosition;
  return at;
}

}  // namespace

// The plan is emptied first, so after a false result, for an unknown kind or a height of zero or
// less, it holds no bones or boxes.
bool PlanUnitModel(const std::string& kind, float height, UnitModelPlan* plan) {
  *plan = UnitModelPlan();
  // The scale depends on the kind's reference height, which Plan reports only while building. A
  // trial run at scale 1 finds it, and the second run builds the real plan: a soldier of height
  // 1.8 gets s = 1.8 / 2 = 0.9.
  UnitModelPlan reference;
  Builder probe{reference, 1.0f};
  float size = 1.0f;
  if (!Plan(kind, probe, &size) || height <= 0) return false;
  Builder builder{*plan, height / size};
  return Plan(kind, builder, &size);
}

// Joins the names from the root down, the root included, such as "Hips/Spine/Head".
std::string UnitBonePath(const UnitModelPlan& plan, int bone) {
  std::string path = plan.bones[bone].name;
  for (int i = plan.bones[bone].parent; i >= 0; i = plan.bones[i].parent)
    path = plan.bones[i].name + "/" + path;
  return path;
}

void AuthorUnitMesh(const std::string& name, const UnitModelPlan& plan, Mesh& mesh) {
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uvs;
  std::vector<SInt32> triangles;
  std::vector<BoneInfluence> skin;
  for (const UnitBox& box : plan.boxes) {
    const Vector3f c = BodyPosition(plan, box.bone) + box.centre;
    const Vector3f h = box.size * 0.5f;
    // The centre of the colour's cell, so that filtering does not mix in its neighbours: cell 2 is
    // read at 2.5 / kUnitPaletteCells. All corners of a box share this point.
    const Vector2f uv((box.colour + 0.5f) / kUnitPaletteCells, 0.5f);
    // The six faces: normal axis, then the two axes across it (their cross product is the normal).
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
      for (float sign : {1.0f, -1.0f}) {
        const Vector3f n = axes[axis] * sign;
        // Only u takes the sign. For the face towards -x, u is -y and v is z, whose cross product
        // is -x, the normal; flipping both would cancel out and turn the face inwards.
        const Vector3f u = axes[(axis + 1) % 3] * sign, v = axes[(axis + 2) % 3];
        const float hn = axis == 0 ? h.x : axis == 1 ? h.y : h.z;
        const float hu = (axis + 1) % 3 == 0 ? h.x : (axis + 1) % 3 == 1 ? h.y : h.z;
        const float hv = (axis + 2) % 3 == 0 ? h.x : (axis + 2) % 3 == 1 ? h.y : h.z;
        // Each face has four vertices of its own, as its normal differs from its neighbours' at
        // the shared corners. That makes 24 vertices and 36 indices per box.
        const SInt32 first = static_cast<SInt32>(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
          positions.push_back(c + n * hn + u * (k[0] * hu) + v * (k[1] * hv));
          normals.push_back(n);
          uvs.push_back(uv);
          // Full weight on the box's one bone, so boxes move rigidly and do not bend at joints.
          skin.push_back({{1, 0, 0, 0}, {box.bone, 0, 0, 0}});
        }
        // Counter-clockwise seen from outside: u × v points along n.
        for (SInt32 i : {0, 1, 2, 0, 2, 3}) triangles.push_back(first + i);
      }
    }
  }
  // A bind pose takes a vertex from body space into its bone's space. With unrotated bones that is
  // just a shift back by the bone's position: a head at height 1.65 gets a translation of -1.65.
  std::vector<Matrix4x4f> bindPoses(plan.bones.size());
  for (size_t i = 0; i < plan.bones.size(); ++i)
    bindPoses[i].SetTranslate(BodyPosition(plan, static_cast<int>(i)) * -1.0f);
  mesh.Reset();
  mesh.SetName(name.c_str());
  // One count serves all four vertex arrays, because the loop above adds to each of them once per
  // corner.
  const UInt32 n = static_cast<UInt32>(positions.size());
  mesh.SetVertices(positions.data(), n);
  mesh.SetChannelArray(kVertexChannelNormal, normals.data(), n, "normals");
  mesh.SetChannelArray(kVertexChannelUV, uvs.data(), n, "uv");
  mesh.SetTriangles(triangles.data(), static_cast<UInt32>(triangles.size()));
  mesh.SetBoneWeights(skin.data(), n);
  mesh.SetBindPoses(bindPoses.data(), static_cast<int>(bindPoses.size()));
  mesh.RecalculateBounds();
}
