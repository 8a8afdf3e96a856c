/*
 * Checks the merging of equal vertex positions and the hash that goes with it. WeldVertices
 * shrinks the positions and rewrites the indices in place, fills a remap from old to new vertex
 * numbers, and returns whether anything merged. The cases run from four vertices to the full range
 * of 16-bit indices, with signed zeros and NaNs as the special values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "containers/VertexWelding.h"

namespace {

struct Position {
  float x, y, z;
};

dynamic_array<Position> Positions(std::initializer_list<Position> list) {
  dynamic_array<Position> positions;
  for (const Position& p : list) positions.push_back(p);
  return positions;
}

dynamic_array<uint16_t> Indices(std::initializer_list<uint16_t> list) {
  dynamic_array<uint16_t> indices;
  for (uint16_t i : list) indices.push_back(i);
  return indices;
}

template <class T>
std::vector<T> Vec(const dynamic_array<T>& array) {
  return std::vector<T>(array.begin(), array.end());
}

}  // namespace

TEST(VertexWelding, HashOfRawBits) {
  // (11*y + x - 17*z) on the bit patterns, top bit cleared, then folded with >>12 and >>22.
  const float x = 1.0f, y = 2.0f, z = -3.5f;
  // Copying the bytes gives the bit patterns without breaking the aliasing rules, and unsigned
  // arithmetic wraps where the difference would be negative.
  uint32_t ix, iy, iz;
  std::memcpy(&ix, &x, 4);
  std::memcpy(&iy, &y, 4);
  std::memcpy(&iz, &z, 4);
  uint32_t h = (11u * iy + ix - 17u * iz) & 0x7fffffffu;
  h ^= (h >> 12) ^ (h >> 22);
  EXPECT_EQ(HashWeldPosition(x, y, z), h);
  EXPECT_EQ(HashWeldPosition(0.0f, 0.0f, 0.0f), 0u);
  // A sign bit is 2^31, and times the odd factors 11, 1 or 17 it is still 2^31 modulo 2^32. It
  // therefore changes only the top bit, which the mask clears, so 0 and -0, which compare equal,
  // hash alike.
  EXPECT_EQ(HashWeldPosition(-0.0f, -0.0f, -0.0f), 0u);
  EXPECT_EQ(HashWeldPosition(-0.0f, 1.0f, 0.0f), HashWeldPosition(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(HashWeldPosition(5.0f, -0.0f, 2.0f), HashWeldPosition(5.0f, 0.0f, 2.0f));
}

TEST(VertexWelding, MergesEqualPositions) {
  auto positions = Positions({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}});
  auto indices = Indices({0, 1, 3, 2, 3, 1});
  dynamic_array<uint16_t> remap;
  // Vertex 2 repeats vertex 0 and maps to it, so vertex 3 moves down to slot 2. In the indices, 3
  // becomes 2 and 2 becomes 0.
  EXPECT_TRUE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(Vec(remap), (std::vector<uint16_t>{0, 1, 0, 2}));
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[2].y, 1.0f);
  EXPECT_EQ(Vec(indices), (std::vector<uint16_t>{0, 1, 2, 0, 2, 1}));
}

TEST(VertexWelding, SignedZerosMergeAndDistinctInputIsUntouched) {
  auto positions = Positions({{0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}});
  auto indices = Indices({1, 0, 1});
  dynamic_array<uint16_t> remap;
  EXPECT_TRUE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(positions.size(), 1u);
  EXPECT_EQ(Vec(indices), (std::vector<uint16_t>{0, 0, 0}));

  positions = Positions({{1, 2, 3}, {3, 2, 1}, {1, 2, 4}});
  indices = Indices({2, 1, 0});
  // These share coordinates but no whole position. Nothing merges, yet the remap is still filled,
  // with the identity.
  EXPECT_FALSE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[1].x, 3.0f);
  EXPECT_EQ(Vec(indices), (std::vector<uint16_t>{2, 1, 0}));
  EXPECT_EQ(Vec(remap), (std::vector<uint16_t>{0, 1, 2}));

  dynamic_array<Position> none;
  dynamic_array<uint16_t> noIndices;
  // The remap arrives with three entries from the call above, so empty input must clear it too.
  EXPECT_FALSE(WeldVertices(none, noIndices, remap));
  EXPECT_TRUE(remap.empty());
}

TEST(VertexWelding, GridWeldKeepsEveryPositionInFirstOccurrenceOrder) {
  // A 64x64 quad grid with four vertices per quad: 16384 input vertices, 4225 distinct.
  dynamic_array<Position> positions;
  dynamic_array<uint16_t> indices;
  for (int qy = 0; qy < 64; ++qy)
    for (int qx = 0; qx < 64; ++qx) {
      // The last quad starts at 16380, so the cast loses nothing.
      const uint16_t base = static_cast<uint16_t>(positions.size());
      // Corner 1 of one quad and corner 0 of the next both give x = 0.25. Multiples of 0.25 are
      // exact here, so shared corners are equal and can merge.
      for (int corner = 0; corner < 4; ++corner)
        positions.push_back(
            Position{float(qx + corner % 2) * 0.25f, 0.0f, float(qy + corner / 2) * 0.25f});
      for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(base + k));
    }
  // Copied first, because the weld overwrites both arrays.
  const std::vector<Position> input = Vec(positions);
  const std::vector<uint16_t> inputIndices = Vec(indices);
  dynamic_array<uint16_t> remap;
  ASSERT_TRUE(WeldVertices(positions, indices, remap));
  EXPECT_EQ(positions.size(), 65u * 65u);
  for (size_t i = 0; i < input.size(); ++i) {
    const Position& p = positions[remap[i]];
    ASSERT_TRUE(p.x == input[i].x && p.y == input[i].y && p.z == input[i].z) << i;
  }
  for (size_t i = 0; i < indices.size(); ++i) ASSERT_EQ(indices[i], remap[inputIndices[i]]);
  // Kept in order of first occurrence: a kept position's first input vertex maps to it, and the
  // first occurrences are in increasing order.
  int next = 0;
  // Advances when a vertex maps to the lowest number not yet counted: a remap of 0 1 0 2 takes it
  // to 3.
  for (size_t i = 0; i < input.size(); ++i)
    if (remap[i] == next) ++next;
  EXPECT_EQ(next, 65 * 65);
}

TEST(VertexWelding, IdenticalNaNsMergeAndOtherPayloadsStayApart) {
  // A stored mesh whose vertex bytes are all 0xff: every position is the same NaN.
  float nan, other;
  // Both patterns are NaNs with different payloads. A NaN is unequal even to itself under ==, so
  // merging them takes a comparison of bits.
  const uint32_t bits = 0xffffffffu, otherBits = 0x7fc00001u;
  std::memcpy(&nan, &bits, 4);
  std::memcpy(&other, &otherBits, 4);
  dynamic_array<Position> positions;
  dynamic_array<uint16_t> indices;
  // The last index is 65535, the largest a uint16_t holds.
  for (int i = 0; i < 65536; ++i) {
    positions.push_back(Position{nan, nan, nan});
    indices.push_back(static_cast<uint16_t>(i));
  }
  // One differing coordinate keeps vertex 1 apart, while the other 65535 merge into vertex 0.
  positions[1] = Position{nan, other, nan};
  dynamic_array<uint16_t> remap;
  ASSERT_TRUE(WeldVertices(positions, indices, remap));
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(remap[0], 0);
  EXPECT_EQ(remap[1], 1);
  EXPECT_EQ(remap[65535], 0);
  EXPECT_EQ(indices[2], 0);
}
