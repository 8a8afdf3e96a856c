#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "AnimationTestRig.h"
#include "LogCapture.h"
#include "ObjectModelTestSetup.h"
#include "TransferTestSupport.h"
#include "animation/AnimationClasses.h"
#include "animation/AnimationClip.h"
#include "animation/CompressedAnimationCurve.h"
#include "serialize/TransferNameConversions.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

class AnimationClipTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModelForTests(&RegisterAnimationTestClasses); }

  AnimationClip* NewClip(const char* name) {
    AnimationClip* clip = NewObject<AnimationClip>(kMemAnimation);
    clip->SetName(name);
    m_Clips.push_back(clip);
    return clip;
  }
  void TearDown() override {
    for (Object* clip : m_Clips) DestroyObjectNow(clip);
  }

  std::vector<Object*> m_Clips;
};

QuaternionCurve Rotation(const char* path, std::initializer_list<float> times) {
  QuaternionCurve record;
  record.path = path;
  for (float t : times)
    record.curve.GetKeys().push_back(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
  return record;
}

Vector3Curve Position(std::initializer_list<float> times) {
  Vector3Curve record;
  record.path = "Root";
  for (float t : times)
    record.curve.GetKeys().push_back(KeyframeTpl<Vector3f>(t, Vector3f(t, 0, 0)));
  return record;
}

AnimationEvent Event(float time, const char* function) {
  AnimationEvent event;
  event.time = time;
  event.functionName = function;
  return event;
}

template <class T>
T ReadAt(const transfer_test::Bytes& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

TEST_F(AnimationClipTest, TimeRange) {
  AnimationClip* never = NewClip("never");
  EXPECT_EQ(never->GetTimeRange(), std::make_pair(0.0f, 0.0f));  // never loaded

  AnimationClip* empty = NewClip("empty");
  empty->AwakeFromLoad(0);
  EXPECT_EQ(empty->GetTimeRange(), std::make_pair(0.0f, 1.0f));

  AnimationClip* clip = NewClip("walk");
  clip->GetRotationCurves().push_back(Rotation("a", {0.5f, 2.0f}));
  clip->GetPositionCurves().push_back(Position({0.25f, 1.0f}));
  clip->AwakeFromLoad(0);
  EXPECT_EQ(clip->GetTimeRange(), std::make_pair(0.25f, 2.0f));
  EXPECT_EQ(clip->GetLength(), 2.0f);  // the end of the range, not its length
  clip->GetEvents().push_back(Event(3.0f, "Step"));
  EXPECT_EQ(clip->GetTimeRange().second, 2.0f);  // cached until the clip is loaded again
  clip->AwakeFromLoad(0);
  EXPECT_EQ(clip->GetTimeRange(), std::make_pair(0.25f, 3.0f));
}

TEST_F(AnimationClipTest, EventsStoredOutOfOrderAreReadInTimeOrder) {
  AnimationClip* clip = NewClip("events");
  clip->GetEvents().push_back(Event(2.0f, "Late"));
  clip->GetEvents().push_back(Event(0.5f, "Early"));
  clip->GetEvents().push_back(Event(1.0f, "Middle"));
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*clip);
  AnimationClip* read = NewClip("read");
  transfer_test::ReadBytes(bytes, *read);
  read->AwakeFromLoad(0);
  ASSERT_EQ(read->GetEvents().size(), 3u);
  EXPECT_EQ(read->GetEvents()[0].functionName, "Early");
  EXPECT_EQ(read->GetEvents()[2].functionName, "Late");
  EXPECT_EQ(read->GetTimeRange(), std::make_pair(0.5f, 2.0f));
}

TEST_F(AnimationClipTest, UncompressedLayoutAndRoundTrip) {
  AnimationClip* clip = NewClip("ab");
  clip->GetRotationCurves().push_back(Rotation("r", {0.0f, 1.0f}));
  clip->GetPositionCurves().push_back(Position({0.0f}));
  FloatCurve property;
  property.path = "Root";
  property.attribute = "m_Intensity";
  property.classID = 108;
  property.curve.AddKey(Keyframe(0.0f, 1.0f));
  clip->GetFloatCurves().push_back(property);
  clip->SetWrapMode(kWrapLoop);
  clip->GetEvents().push_back(Event(0.5f, "Hit"));

  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*clip);
  // m_Name "ab" padded to 8 bytes, then m_Compressed padded to 4, then the rotation curves.
  EXPECT_EQ(ReadAt<SInt32>(bytes, 0), 2);
  EXPECT_EQ(bytes[8], 0);
  EXPECT_EQ(ReadAt<SInt32>(bytes, 12), 1);         // one rotation curve
  EXPECT_EQ(ReadAt<SInt32>(bytes, 16), 2);         // two keys of 52 bytes
  EXPECT_EQ(ReadAt<float>(bytes, 20 + 52), 1.0f);  // second key's time
  const size_t afterKeys = 20 + 2 * 52;
  EXPECT_EQ(ReadAt<SInt32>(bytes, afterKeys), kInternalClamp);
  EXPECT_EQ(ReadAt<SInt32>(bytes, afterKeys + 8), 1);   // path "r"
  EXPECT_EQ(ReadAt<SInt32>(bytes, afterKeys + 16), 0);  // no compressed curves

  AnimationClip* read = NewClip("read");
  EXPECT_EQ(transfer_test::ReadBytes(bytes, *read), bytes.size());
  EXPECT_EQ(std::string(read->GetName()), "ab");
  ASSERT_EQ(read->GetRotationCurves().size(), 1u);
  EXPECT_EQ(read->GetRotationCurves()[0].path, "r");
  EXPECT_EQ(read->GetRotationCurves()[0].curve.GetKeyCount(), 2);
  ASSERT_EQ(read->GetFloatCurves().size(), 1u);
  EXPECT_EQ(read->GetFloatCurves()[0].attribute, "m_Intensity");
  EXPECT_EQ(read->GetFloatCurves()[0].classID, 108);
  EXPECT_EQ(read->GetWrapMode(), kWrapLoop);
  EXPECT_EQ(read->GetSampleRate(), 60.0f);
  EXPECT_EQ(transfer_test::WriteBytes(*read), bytes);
}

TEST_F(AnimationClipTest, CompressedClipsStoreRotationsPackedAndExpandThem) {
  AnimationClip* clip = NewClip("run");
  clip->SetCompressed(true);
  clip->GetRotationCurves().push_back(Rotation("spine", {0.0f, 0.5f, 1.0f}));
  clip->GetRotationCurves().push_back(Rotation("head", {0.0f, 0.25f}));
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*clip);
  EXPECT_EQ(ReadAt<SInt32>(bytes, 12), 0);  // m_RotationCurves written empty
  EXPECT_EQ(ReadAt<SInt32>(bytes, 16), 2);  // two compressed records
  EXPECT_EQ(ReadAt<SInt32>(bytes, 20), 5);  // the first record starts with its path
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 24, 5), "spine");

  AnimationClip* read = NewClip("read");
  transfer_test::ReadBytes(bytes, *read);
  EXPECT_TRUE(read->GetCompressed());
  ASSERT_EQ(read->GetRotationCurves().size(), 2u);
  EXPECT_EQ(read->GetRotationCurves()[0].path, "spine");
  EXPECT_EQ(read->GetRotationCurves()[1].path, "head");
  EXPECT_EQ(read->GetRotationCurves()[0].curve.GetKeyCount(), 3);
  EXPECT_FLOAT_EQ(read->GetRotationCurves()[1].curve.GetKey(1).time, 0.25f);
}

TEST_F(AnimationClipTest, NegativeKeyTimesAreReportedOncePerCompressedWrite) {
  struct Case {
    bool compressed;
    std::vector<float> firstTimes;
    int messages;
  };
  const Case cases[] = {{true, {-0.5f, 0.0f, -1.0f}, 1},
                        {true, {-0.000005f}, 0},
                        {false, {-0.5f}, 0},
                        {true, {0.0f}, 0}};
  for (const Case& c : cases) {
    AnimationClip* clip = NewClip("neg");
    clip->SetCompressed(c.compressed);
    for (float t : c.firstTimes) clip->GetRotationCurves().push_back(Rotation("x", {t, 2.0f}));
    LogCapture log;
    transfer_test::WriteBytes(*clip);
    EXPECT_EQ(log.Count("Animation Clip neg contains negative time keys. This may cause your "
                        "animation to look wrong, as negative time keys are not supported in "
                        "compressed animation clips!"),
              c.messages);
    for (const LogRecord& record : log.Records()) {
      EXPECT_EQ(record.mode, kLogModeLog);
      EXPECT_EQ(record.instanceID, clip->GetInstanceID());
    }
  }
}

TEST_F(AnimationClipTest, ADamagedCompressedCurveIsLoggedAndLeftEmpty) {
  AnimationClip* clip = NewClip("brk");
  clip->SetCompressed(true);
  clip->GetRotationCurves().push_back(Rotation("arm", {0.0f, 0.5f}));
  transfer_test::Bytes bytes = transfer_test::WriteBytes(*clip);
  // Name "brk" (8 bytes), flag (4), two counts (8), path "arm" (8), then m_Times.m_NumItems.
  const size_t numItems = 28;
  ASSERT_EQ(ReadAt<UInt32>(bytes, numItems), 2u);
  const UInt32 tooMany = 50;
  std::memcpy(bytes.data() + numItems, &tooMany, 4);
  LogCapture log;
  AnimationClip* read = NewClip("read");
  transfer_test::ReadBytes(bytes, *read);
  ASSERT_EQ(read->GetRotationCurves().size(), 1u);
  EXPECT_EQ(read->GetRotationCurves()[0].curve.GetKeyCount(), 0);
  EXPECT_EQ(read->GetRotationCurves()[0].path, "arm");
  EXPECT_EQ(log.Records().size(), 1u);
}

TEST_F(AnimationClipTest, TypeTreeAndFieldRename) {
  AnimationClip* clip = NewClip("tree");
  TypeTree root;
  GenerateTypeTree(*clip, &root);
  EXPECT_EQ(root.m_Type, "AnimationClip");
  EXPECT_EQ(root.m_Version, 3);
  const char* order[] = {
      "m_Name",           "m_Compressed",  "m_RotationCurves", "m_CompressedRotationCurves",
      "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves",    "m_SampleRate",
      "m_WrapMode",       "m_Bounds",      "m_Events"};
  size_t i = 0;
  for (const TypeTree& child : root.m_Children) {
    ASSERT_LT(i, std::size(order));
    EXPECT_EQ(child.m_Name, order[i++]);
  }
  EXPECT_EQ(i, std::size(order));
  EXPECT_NE(root.FindChild("m_Compressed")->m_MetaFlag & kAlignBytesFlag, 0u);
  const TypeTree* script = root.FindChild("m_FloatCurves.Array.data.script");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->m_Type, "PPtr<MonoScript>");
  const TypeTree* bits = root.FindChild("m_CompressedRotationCurves.Array.data.m_Slopes.m_BitSize");
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits->m_Type, "UInt8");
  auto& renames = TransferNameConversions::Get().GetRenameMap();
  auto found = renames.find({"AnimationClip", "m_Compressed"});
  ASSERT_NE(found, renames.end());
  EXPECT_EQ(found->second.count("m_UseCompression"), 1u);
}

TEST_F(AnimationClipTest, TheChangeHookHearsLoadsAndDestruction) {
  static std::vector<AnimationClip*> calls;
  calls.clear();
  AnimationClip::SetChangeHook(
      [](AnimationClip* clip, List<AnimationState>&) { calls.push_back(clip); });
  AnimationClip* clip = NewClip("hooked");
  clip->AwakeFromLoad(0);
  m_Clips.pop_back();
  DestroyObjectNow(clip);
  AnimationClip::SetChangeHook(nullptr);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], clip);
  EXPECT_EQ(calls[1], nullptr);
}

}  // namespace
