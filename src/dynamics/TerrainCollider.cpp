/*
 * Builds a height-field shape from a terrain's heightmap and, if wanted, one static capsule actor
 * per tree. Create starts with Cleanup, makes the shape, then links a list node into the
 * heightmap, through which the heightmap can have the shape rebuilt or released. Cleanup undoes
 * all three, and also runs when the terrain announces its destruction. Tree capsules live in
 * actors of their own, so they are tracked and released apart from the main shape.
 */
#include "dynamics/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "baseclasses/MessageHandler.h"
#include "baseclasses/MessageIdentifier.h"
#include "core/Logging.h"
#include "dynamics/CapsuleCollider.h"
#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "graphics/Transform.h"
#include "physics/NxPhysicsSDK.h"

namespace {

const LogSite kHeightmapSite{"Runtime/Graphics/Heightmap", 0};
const char kPrototypeMissing[] = "Prototype for tree missing.";
const char kTreeCollidersRefused[] =
    "Could not create tree colliders. Maybe there are more Trees then PhysX can handle?";

// Sizes below this are raised to it, so that no tree gets an empty capsule.
constexpr float kMinimumTreeExtent = 0.00001f;

void HandleTerrainChanged(Object* receiver, int, MessageData& data) {
  if (data.GetInt() == TerrainData::kWillBeDestroyed)
    static_cast<TerrainCollider*>(receiver)->Cleanup();
}

// The actor group every collider of a static actor gets from its scene object's messages.
NxU16 ActorGroupFor(Korva::GameObject& gameObject) {
  UInt32 mask = gameObject.GetSupportedMessages();
  // kSupportsAllMessages is treated as a mask not yet worked out, so the real one is computed
  // before its bits are tested.
  if (mask == Korva::kSupportsAllMessages) mask = gameObject.CalculateSupportedMessages();
  // Stay is tested first, so an object that handles both stay and enter/exit messages gets group
  // 2.
  return (mask & Korva::kSupportsCollisionStay)        ? 2
         : (mask & Korva::kSupportsCollisionEnterExit) ? 1
                                                       : 0;
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(TerrainCollider, false)

TerrainCollider::TerrainCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode), m_HeightmapNode(this) {}

// The qualified call names this class's Cleanup: once the base destructor runs, virtual dispatch
// no longer reaches it and the tree actors would stay in the scene.
TerrainCollider::~TerrainCollider() { TerrainCollider::Cleanup(); }

void TerrainCollider::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnTerrainChanged, &HandleTerrainChanged, kMessageIntParameter);
}

TerrainData* TerrainCollider::GetTerrainData() { return m_TerrainData; }

void TerrainCollider::SetTerrainData(TerrainData* terrain) {
  m_TerrainData = terrain;
  // Trees are tested too, because Create builds them even when the height-field shape could not be
  // made.
  if (m_Shape != nullptr || !m_TreeColliderShapes.empty()) Cleanup();
  CreateIfNeeded();
}

void TerrainCollider::SetCreateTreeColliders(bool create) {
  if (create == m_CreateTreeColliders) return;
  m_CreateTreeColliders = create;
  // Without a shape nothing is rebuilt; the new flag is read at the next Create.
  if (m_Shape != nullptr) ReCreate();
}

void TerrainCollider::Create(Rigidbody* ignore) {
  // Runs before the early returns, so a missing terrain or height field leaves the collider with
  // no shapes instead of the old ones.
  Cleanup();
  TerrainData* terrain = m_TerrainData;
  if (terrain == nullptr) return;
  Heightmap& heightmap = terrain->GetHeightmap();
  NxHeightField* field = heightmap.GetHeightField();
  if (field == nullptr) return;

  const Vector3f scale = heightmap.GetScale();
  const int material = heightmap.GetMaterialIndex();
  NxHeightFieldShapeDesc desc;
  desc.heightField = field;
  // Samples are integers, so a sample of kMaxHeight comes out scale.y high and half of it half as
  // high.
  desc.heightScale = scale.y / static_cast<float>(Heightmap::kMaxHeight);
  desc.rowScale = scale.x;
  desc.columnScale = scale.z;
  // Drops the low 7 bits of the index: material 300 is 2 * 128 + 44, so 2 goes here.
  desc.materialIndexHighBits = static_cast<NxU16>(material >> 7);
  // The terrain never marks holes: every sample carries the terrain's own material.
  desc.holeMaterial = 1;
  desc.meshFlags = NX_MESH_SMOOTH_SPHERE_COLLISIONS;

  const Vector3f size = heightmap.GetSize();
  m_InverseTerrainSize = Vector3f(1.0f / size.x, 1.0f / size.y, 1.0f / size.z);

  CreateShape(desc, true, ignore);
  // Linked only once a shape exists; Cleanup unlinks it again.
  if (m_Shape != nullptr) heightmap.AddCollider(m_HeightmapNode);
  if (m_CreateTreeColliders) CreateTreeColliders(*terrain);
}

void TerrainCollider::Cleanup() {
  Collider::Cleanup();
  ReleaseTreeColliders();
  m_HeightmapNode.RemoveFromList();
}

void TerrainCollider::ReleaseTreeColliders() {
  for (NxShape* shape : m_TreeColliderShapes) {
    NxActor& actor = shape->getActor();
    // Each tree's actor holds a single shape, so releasing the actor frees the shape as well. The
    // stored pointers dangle from here until the clear below.
    actor.getScene().releaseActor(actor);
  }
  m_TreeColliderShapes.clear();
}

void TerrainCollider::TransformChanged(int changeMask) {
  Collider::TransformChanged(changeMask);
  if (m_Shape != nullptr) UpdateStaticActorPose();
}

void TerrainCollider::UpdateStaticActorPose() {
  if (m_Shape == nullptr) return;
  // A default NxMat34 is the identity, so setting just the translation keeps the terrain
  // axis-aligned. A position with NaN or infinity is not passed on, and the shape keeps its last
  // pose.
  NxMat34 pose;
  pose.t = ToNx(GetComponentTransform().GetPosition());
  if (!pose.isFinite()) {
    LogError("Invalid parameter because it was infinity or nan.", GetInstanceID());
    return;
  }
  m_Shape->setGlobalPose(pose);
}

Vector2f TerrainCollider::GetTextureCoordinate(const Vector3f& point) {
  const Vector3f origin = GetComponentTransform().GetPosition();
  // With a terrain 200 wide, a point 50 along x from the origin gives 50 * 0.005 = 0.25. Points
  // off the terrain fall outside 0 to 1, as nothing clamps them.
  return Vector2f((point.x - origin.x) * m_InverseTerrainSize.x,
                  (point.z - origin.z) * m_InverseTerrainSize.z);
}

void TerrainCollider::CreateTreeColliders(TerrainData& terrain) {
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return;
  Korva::GameObject& gameObject = GetGameObject();

  NxCapsuleShapeDesc capsule;
  capsule.radius = 1.0f;
  capsule.height = 1.0f;
  capsule.materialIndex = GetMaterialIndex();
  capsule.userData = static_cast<Collider*>(this);
  NxActorDesc actorDesc;
  // The actor descriptor holds a pointer to this capsule, so the values the loop writes into it
  // reach the next createActor.
  actorDesc.shapes.push_back(&capsule);
  actorDesc.userData = nullptr;
  actorDesc.group = ActorGroupFor(gameObject);

  const Vector3f origin = GetComponentTransform().GetPosition();
  const Vector3f size = terrain.GetHeightmap().GetSize();
  TreeDatabase& trees = terrain.GetTreeDatabase();
  const std::vector<TreePrototype>& prototypes = trees.GetTreePrototypes();
  for (const TreeInstance& tree : trees.GetInstances()) {
    if (tree.index < 0 || tree.index >= static_cast<int>(prototypes.size())) {
      LogAt(kLogModeError, kPrototypeMissing, kHeightmapSite, GetInstanceID());
      continue;
    }
    Korva::GameObject* prefab = prototypes[static_cast<size_t>(tree.index)].prefab;
    if (prefab == nullptr) continue;
    CapsuleCollider* shape = prefab->QueryComponent<CapsuleCollider>();
    if (shape == nullptr) continue;

    const float w = tree.widthScale, hs = tree.heightScale;
    const float r = shape->GetRadius(), h = shape->GetHeight();
    const Vector3f& c = shape->GetCenter();
    const float radius = std::fabs(w) * r;
    capsule.radius = std::max(radius, kMinimumTreeExtent);
    // The kit's height is the distance between the cap centres, so both caps come off the full
    // height. With w 2, r 0.5, hs 3 and h 2, the radius is 1 and the height 6 - 2 = 4. A tree
    // wider than tall would go negative and gets the minimum.
    capsule.height = std::max(std::max(std::fabs(h * hs), kMinimumTreeExtent) - 2.0f * radius,
                              kMinimumTreeExtent);
    capsule.group = static_cast<NxU16>(prefab->GetLayer());
    // The kit's capsule stands along Y whatever axis the prefab's capsule has.
    actorDesc.globalPose = NxMat34();
    // Tree positions are fractions of the terrain size: 0.25 on a width of 200 lies 50 from the
    // origin. The capsule's centre is scaled by width along x and z and by height along y.
    actorDesc.globalPose.t = NxVec3(origin.x + size.x * tree.position.x + w * c.x,
                                    origin.y + size.y * tree.position.y + hs * c.y,
                                    origin.z + size.z * tree.position.z + w * c.z);
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr || actor->getNbShapes() == 0) {
      // An actor without shapes is not in the list yet, so it must be released here;
      // ReleaseTreeColliders then drops the trees made so far, while the height field stays.
      if (actor != nullptr) scene->releaseActor(*actor);
      LogAt(kLogModeError, kTreeCollidersRefused, kHeightmapSite, GetInstanceID());
      ReleaseTreeColliders();
      return;
    }
    m_TreeColliderShapes.push_back(actor->getShapes()[0]);
  }
}
