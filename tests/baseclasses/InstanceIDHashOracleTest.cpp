#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "baseclasses/InstanceIDMap.h"

// The hash and the probe path agree with an independent Python implementation.
TEST(InstanceIDMap, HashAndProbePathMatchTheOracle) {
  std::string command =
      std::string("python3 ") + KORVA_SOURCE_DIR + "/tests/baseclasses/instance_id_hash_oracle.py";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[512];
  int lines = 0;
  InstanceIDMap map;  // 131,072 buckets, as at start-up
  while (fgets(line, sizeof(line), pipe) != nullptr) {
    std::istringstream in(line);
    long long id = 0, hash = 0;
    in >> id >> hash;
    SInt32 key = static_cast<SInt32>(id);
    EXPECT_EQ(InstanceIDMap::Hash(key), static_cast<UInt32>(hash)) << id;
    size_t index = InstanceIDMap::Hash(key) & (131072 - 1);
    long long expected;
    // An id lands in its first probe bucket unless an earlier id took that one.
    std::istringstream first(line);
    long long ignored, home;
    first >> ignored >> ignored >> home;
    bool free = map.Buckets()[home].key == InstanceIDMap::kEmptyKey;
    if (key != InstanceIDMap::kDeletedKey && map.Insert(key, nullptr) && free) {
      EXPECT_EQ(map.Buckets()[home].key, key) << id;
    }
    for (size_t step = 1; in >> expected; ++step) {
      EXPECT_EQ(index, static_cast<size_t>(expected)) << id;
      index = (index + step) & (131072 - 1);
    }
    ++lines;
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(lines, 10);
}
