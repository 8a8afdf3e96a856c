// The packed-key pass sort against the record-by-record comparison it replaces, over generated
// queues of both loops: narrow fields (the packed path), tied and signed-zero distances, distances
// spread as a scene's are (a key of several radix digits), and fields too wide for one key or
// records out of object order (the comparison path).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "CameraTestKit.h"
#include "camera/PassRecordSort.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

namespace {

class PassRecordSortTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    for (int i = 0; i < 3; ++i) shaders.push_back(NewObject<Shader>());
    for (int i = 0; i < 9; ++i) materials.push_back(NewObject<Korva::Material>());
  }
  void TearDown() override {
    for (Korva::Material* m : materials) DestroyObjectNow(m);
    for (Shader* s : shaders) DestroyObjectNow(s);
    CameraTest::TearDown();
  }

  // A queue of count records and its pass records (one to three per object, in object order
  // unless shuffled). Wide fields take values far apart; narrow ones a few, with ties; spread
  // distances are the negated squares of distances from 0.3 to 60.
  template <class Record>
  void Generate(std::mt19937& random, int count, bool wide, bool spread, RenderQueue& queue,
                std::vector<Record>& records) {
    const int16_t queues[] = {2000, 2000, 2450, 3000, 2001, 1000};
    const float distances[] = {-1.0f, -2.0f, 0.5f, 0.0f, -0.0f, 7.25f, -1000.0f, 1e-40f};
    const int32_t batches[] = {0, 0, 0, 1, 2, 7};
    std::uniform_real_distribution<float> anyDistance(-1e30f, 1e30f), sceneDistance(0.3f, 60.0f);
    for (int i = 0; i < count; ++i) {
      RenderQueueRecord q;
      // Missing materials and shaders (ID 0) widen the ID fields.
      q.material = wide && random() % 7 == 0 ? nullptr : materials[random() % materials.size()];
      q.shader = wide && random() % 7 == 0 ? nullptr : shaders[random() % shaders.size()];
      q.queue = queues[random() % 6];
      const float d = sceneDistance(random);
      q.sortDistance = wide ? anyDistance(random) : spread ? -d * d : distances[random() % 8];
      q.staticBatchIndex =
          wide && random() % 2 ? static_cast<int32_t>(random()) : batches[random() % 6];
      q.materialIndex =
          wide ? static_cast<int32_t>(random()) : static_cast<int32_t>(random() % 4) - 1;
      queue.push_back(q);
      const int passes = 1 + static_cast<int>(random() % 3);
      for (int p = 0; p < passes; ++p) {
        Record r{i, static_cast<uint32_t>(random() % 6)};
        if (p == 0) r.flags |= Record::kFirstPass;
        if (passes > 1) r.flags |= Record::kMultiPass;
        records.push_back(r);
      }
    }
  }

  template <class Record>
  void ExpectSameOrder(int seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    for (int count : {0, 1, 2, 9, 300, 3000}) {
      // narrow, wide, narrow out of object order, narrow with spread distances
      for (int kind = 0; kind < 4; ++kind) {
        RenderQueue queue;
        std::vector<Record> records;
        Generate(random, count, kind == 1, kind == 3, queue, records);
        if (kind == 2) std::shuffle(records.begin(), records.end(), random);
        for (bool opaque : {true, false}) {
          std::vector<Record> packed = records, compared = records;
          const bool byKey = SortPassRecords(queue, opaque, packed);
          SortPassRecordsByComparison(queue, opaque, compared);
          if (count >= 300)
            EXPECT_EQ(byKey, kind == 0 || kind == 3) << "count " << count << " kind " << kind;
          ASSERT_EQ(packed.size(), compared.size());
          for (size_t i = 0; i < packed.size(); ++i) {
            ASSERT_EQ(packed[i].object, compared[i].object)
                << "count " << count << " kind " << kind << " opaque " << opaque << " at " << i;
            ASSERT_EQ(packed[i].flags, compared[i].flags) << i;
          }
        }
      }
    }
  }

  std::vector<Shader*> shaders;
  std::vector<Korva::Material*> materials;
};

TEST_F(PassRecordSortTest, ForwardLoopOrderEqualsTheComparisonSort) {
  ExpectSameOrder<ForwardPassRecord>(3);
}

TEST_F(PassRecordSortTest, VertexLitLoopOrderEqualsTheComparisonSort) {
  ExpectSameOrder<VertexLitPassRecord>(5);
}

}  // namespace
