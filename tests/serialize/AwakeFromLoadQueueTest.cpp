// The awake-from-load queue: class groups, their calling order and the order inside a group.
#include <gtest/gtest.h>

#include "baseclasses/Object.h"
#include "serialize/AwakeFromLoadQueue.h"

namespace {

// Kept at file scope because the probes' overrides write to it and the tests read it. Its order is
// the order of the calls.
std::vector<std::pair<SInt32, int>> g_Awoken;  // (instance id, mode)

// Defines a class whose awakening only records itself. The override doesn't call its base, so a
// probe derived from another, such as ProbeTransform, adds one entry per call and not two.
#define AWAKE_PROBE(Name, Base, ID)                                                         \
  class Name : public Base {                                                                \
    DECLARE_OBJECT_CLASS(Name, Base, ID)                                                    \
   public:                                                                                  \
    Name(MemoryLabel label, ObjectCreationMode mode) : Base(label, mode) {}                 \
    void AwakeFromLoad(int mode) override { g_Awoken.emplace_back(GetInstanceID(), mode); } \
  };                                                                                        \
  IMPLEMENT_OBJECT_CLASS(Name, false)

// The numbers are the class ids that the queue files objects by. Rigidbody and MonoBehaviour
// derive from ProbeComponent on purpose: they must leave the group their base belongs to.
AWAKE_PROBE(ProbeAsset, Object, 1100)
AWAKE_PROBE(ProbeGameObject, Object, 1)
AWAKE_PROBE(ProbeComponent, Object, 2)
AWAKE_PROBE(ProbeTransform, ProbeComponent, 4)
AWAKE_PROBE(ProbeRigidbody, ProbeComponent, 54)
AWAKE_PROBE(ProbeMonoBehaviour, ProbeComponent, 114)
AWAKE_PROBE(ProbeTerrainData, Object, 156)

class AwakeFromLoadQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The derivation table is built by InitializeAllClasses from the registration callbacks.
    const std::pair<int, Object::ClassCallback*> classes[] = {
        {0, &Object::RegisterClass},
        {1100, &ProbeAsset::RegisterClass},
        {1, &ProbeGameObject::RegisterClass},
        {2, &ProbeComponent::RegisterClass},
        {4, &ProbeTransform::RegisterClass},
        {54, &ProbeRigidbody::RegisterClass},
        {114, &ProbeMonoBehaviour::RegisterClass},
        {156, &ProbeTerrainData::RegisterClass}};
    for (const auto& [classID, registerClass] : classes)
      Object::ReplaceClassCallbacks(classID, registerClass, nullptr, nullptr);
    // Must come after the loop, since it works from the callbacks put in place there.
    Object::InitializeAllClasses();
  }
  void SetUp() override { g_Awoken.clear(); }
  void TearDown() override {
    // Destroys whatever is still listed, so a test that destroys an object itself has to take it
    // off the list first.
    for (Object* object : m_Objects) DestroyObjectNow(object);
  }
  template <class T>
  T* Make() {
    T* object = NewObject<T>();
    m_Objects.push_back(object);
    return object;
  }
  std::vector<Object*> m_Objects;
};

TEST_F(AwakeFromLoadQueueTest, ClassesAreFiledIntoTheirGroups) {
  // Pairs of class id and expected group. 54 and 114 derive from 2, yet go to groups 4 and 3
  // instead of the base's group 1; 4 stays with its base.
  const std::pair<int, int> table[] = {{114, 3}, {156, 2}, {54, 4},   {1, 1},
                                       {2, 1},   {4, 1},   {1100, 0}, {0, 0}};
  for (const auto& [classID, queue] : table)
    EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(classID), queue) << classID;
}

TEST_F(AwakeFromLoadQueueTest, GroupsAwakeAssetsRigidbodiesSceneObjectsTerrainThenScripts) {
  Object* script = Make<ProbeMonoBehaviour>();
  Object* terrain = Make<ProbeTerrainData>();
  Object* transform = Make<ProbeTransform>();
  Object* body = Make<ProbeRigidbody>();
  Object* gameObject = Make<ProbeGameObject>();
  Object* asset = Make<ProbeAsset>();

  AwakeFromLoadQueue queue;
  // Fewer than the six objects added below, so the queue also has to grow past its reservation.
  queue.Reserve(4);
  for (Object* object : {script, terrain, transform, body, gameObject, asset}) queue.Add(*object);
  queue.AwakeFromLoad(kAwakeCreatedAtRuntime);

  // Group numbers are not the calling order: the groups run as 0, 4, 1, 2, 3. Transform and game
  // object share group 1 and keep the order in which they were added. The 4 in each pair is the
  // mode handed to AwakeFromLoad.
  const std::vector<std::pair<SInt32, int>> expected = {
      {asset->GetInstanceID(), 4},     {body->GetInstanceID(), 4},
      {transform->GetInstanceID(), 4}, {gameObject->GetInstanceID(), 4},
      {terrain->GetInstanceID(), 4},   {script->GetInstanceID(), 4}};
  EXPECT_EQ(g_Awoken, expected);
}

TEST_F(AwakeFromLoadQueueTest, SortedByIdForFilesInsertionOrderForClonesAndDestroyedSkipped) {
  // Ids 40, 12, 26 in one queue.
  std::vector<Object*> assets;
  // Neither ascending nor descending, so sorting by id and keeping the insertion order give
  // different results. The ids are chosen here, which Make doesn't allow.
  for (SInt32 id : {40, 12, 26}) {
    Object* object = Object::CreateObjectOfClass(1100, id, kMemBaseObject, kCreateObjectLocked);
    m_Objects.push_back(object);
    assets.push_back(object);
  }
  struct Case {
    bool sorted;
    std::vector<SInt32> order;
  };
  for (const Case& c : {Case{true, {12, 26, 40}}, Case{false, {40, 12, 26}}}) {
    g_Awoken.clear();
    // A fresh queue for each case, so that nothing is carried over from the one before.
    AwakeFromLoadQueue queue;
    for (Object* object : assets) queue.Add(*object);
    if (c.sorted)
      queue.PersistentManagerAwakeFromLoad(kAwakeFromLoadThreaded);
    else
      queue.AwakeFromLoad(kAwakeCreatedAtRuntime);
    std::vector<SInt32> order;
    for (const auto& [id, mode] : g_Awoken) order.push_back(id);
    EXPECT_EQ(order, c.order);
  }

  g_Awoken.clear();
  AwakeFromLoadQueue queue;
  for (Object* object : assets) queue.Add(*object);
  // Destroyed between Add and the awakening: the queue must notice that id 12 is gone and pass
  // over it, leaving 26 and 40.
  DestroyObjectNow(assets[1]);
  // Off the list, or TearDown would destroy it a second time.
  m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), assets[1]));
  queue.PersistentManagerAwakeFromLoad(kAwakeFromLoadThreaded);
  const std::vector<std::pair<SInt32, int>> expected = {{26, 3}, {40, 3}};
  EXPECT_EQ(g_Awoken, expected);
}

}  // namespace
