/*
 * Runs a table of uniform updates through one cache and checks, row by row, whether the cache says
 * the value must be sent to GL. The rows build on each other: each sees what earlier rows left at
 * its location, so moving or inserting a row can change later results. A final step clears the
 * cache and repeats a value it held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/gles20/ProgramUniformCacheGLES20.h"

namespace {

using Cache = ProgramUniformCacheGLES20;

// Each step updates one location and says whether the value had to be sent.
struct Step {
  int location;
  Cache::Kind kind;
  // Has to hold as many floats as the kind takes, since Update receives only the pointer: 16 for
  // kMatrix4, 9 for kMatrix3.
  std::vector<float> value;
  bool sent;
  const char* why;
};

}  // namespace

TEST(ProgramUniformCacheGLES20, SendsWhatTheLocationDoesNotHold) {
  const float negativeZero = -0.0f;
  const Step steps[] = {
      {3, Cache::kVector4, {1, 2, 3, 4}, true, "nothing kept yet"},
      {3, Cache::kVector4, {1, 2, 3, 4}, false, "the same value"},
      {3, Cache::kVector4, {1, 2, 3, 5}, true, "its last float changed"},
      {3, Cache::kVector3, {1, 2, 3}, true, "another kind at the location"},
      {3, Cache::kVector4, {1, 2, 3, 5}, true, "the vector again after the other kind"},
      {3, Cache::kVector4, {1, 2, negativeZero, 5}, true, "-0 is not 0"},
      {0, Cache::kMatrix4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}, true, "a matrix"},
      {0, Cache::kMatrix4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}, false, "again"},
      {0,
       Cache::kMatrix4,
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 2},
       true,
       "its last float"},
      {0, Cache::kMatrix3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, true, "a 3x3 at the matrix's place"},
      {0, Cache::kMatrix3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, false, "the 3x3 again"},
      {900, Cache::kVector1, {2}, true, "a location past the kept ones"},
      {900, Cache::kVector1, {2}, false, "kept once seen"},
      {-1, Cache::kVector4, {1, 2, 3, 4}, true, "no location: never kept"},
      {-1, Cache::kVector4, {1, 2, 3, 4}, true, "no location again"},
      {Cache::kMaxLocation, Cache::kVector2, {1, 2}, true, "out of range"},
      {Cache::kMaxLocation, Cache::kVector2, {1, 2}, true, "out of range again"},
  };
  Cache cache;
  for (const Step& step : steps)
    EXPECT_EQ(step.sent, cache.Update(step.location, step.kind, step.value.data())) << step.why;
  cache.Clear();
  // Row 5 is the last value stored at location 3, so without the Clear this update would return
  // false.
  EXPECT_TRUE(cache.Update(3, Cache::kVector4, steps[5].value.data())) << "forgotten";
}
