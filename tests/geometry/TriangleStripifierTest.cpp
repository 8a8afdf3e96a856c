#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/TriangleStripifier.h"

namespace {

using Indices = std::vector<uint32_t>;

std::vector<uint16_t> To16(const Indices& indices) {
  return std::vector<uint16_t>(indices.begin(), indices.end());
}

// A triangle keyed by its winding: the rotation that starts at the smallest index.
std::vector<uint32_t> CanonicalTriangles(const Indices& list) {
  std::vector<uint32_t> keys;
  for (size_t t = 0; t + 2 < list.size(); t += 3) {
    uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
    if (a == b || b == c || a == c) continue;
    while (a > b || a > c) {
      uint32_t first = a;
      a = b;
      b = c;
      c = first;
    }
    keys.push_back(a);
    keys.push_back(b);
    keys.push_back(c);
  }
  std::vector<std::vector<uint32_t>> triangles;
  for (size_t i = 0; i < keys.size(); i += 3)
    triangles.push_back({keys[i], keys[i + 1], keys[i + 2]});
  std::sort(triangles.begin(), triangles.end());
  std::vector<uint32_t> flat;
  for (const auto& triangle : triangles) flat.insert(flat.end(), triangle.begin(), triangle.end());
  return flat;
}

Indices Destripify(const Indices& strip) {
  std::vector<uint16_t> strip16 = To16(strip);
  Indices list;
  AppendDestripifiedIndices(strip16.data(), int(strip16.size()), list);
  return list;
}

// A w x h grid of quads, two triangles each, clockwise seen from +z.
Indices Grid(int w, int h) {
  Indices indices;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  }
  return indices;
}

}  // namespace

TEST(Stripify, SharedEdgeGivesOneStripWithTheInputWindings) {
  Indices strip;
  ASSERT_TRUE(Stripify(Indices{0, 1, 2, 2, 1, 3}.data(), 6, strip));
  EXPECT_EQ(strip, (Indices{3, 2, 1, 0}));
  EXPECT_EQ(strip.capacity(), strip.size());
  EXPECT_EQ(CanonicalTriangles(Destripify(strip)), CanonicalTriangles({0, 1, 2, 2, 1, 3}));
}

TEST(Stripify, SeparateTrianglesAreJoinedWithDegenerates) {
  Indices strip;
  ASSERT_TRUE(Stripify(Indices{0, 1, 2, 3, 4, 5}.data(), 6, strip));
  EXPECT_EQ(strip, (Indices{2, 0, 1, 1, 5, 5, 5, 3, 4}));
  std::vector<uint16_t> strip16 = To16(strip);
  EXPECT_EQ(CountTrianglesInStrip(strip16.data(), int(strip16.size())), 2);
  EXPECT_EQ(CanonicalTriangles(Destripify(strip)), CanonicalTriangles({0, 1, 2, 3, 4, 5}));
}

TEST(Stripify, EqualConnectivityStartsInFaceOrder) {
  // Three lone triangles: each is its own strip, joined in face order.
  Indices strip;
  ASSERT_TRUE(Stripify(Indices{6, 7, 8, 0, 1, 2, 3, 4, 5}.data(), 9, strip));
  EXPECT_EQ(strip, (Indices{8, 6, 7, 7, 2, 2, 2, 0, 1, 1, 5, 5, 5, 3, 4}));
  EXPECT_EQ(CanonicalTriangles(Destripify(strip)), CanonicalTriangles({6, 7, 8, 0, 1, 2, 3, 4, 5}));
}

TEST(Stripify, RefusesAndLeavesOutputUntouched) {
  const Indices sentinel{42, 43};
  struct Case {
    const char* name;
    Indices indices;
    int count;
  };
  const Case cases[] = {
      {"three faces on one edge", {0, 1, 2, 1, 0, 3, 0, 1, 4}, 9},
      {"fully degenerate face", {5, 5, 5}, 3},
      {"no whole triangle", {0, 1}, 2},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    Indices out = sentinel;
    EXPECT_FALSE(Stripify(c.indices.data(), c.count, out)) << c.name;
    EXPECT_EQ(out, sentinel) << c.name;
  }
  Indices out = sentinel;
  EXPECT_FALSE(Stripify(nullptr, 3, out));
  EXPECT_EQ(out, sentinel);
}

TEST(Stripify, TrailingIndicesBeyondWholeTrianglesAreIgnored) {
  Indices strip;
  ASSERT_TRUE(Stripify(Indices{0, 1, 2, 2, 1, 3, 9, 9}.data(), 8, strip));
  EXPECT_EQ(strip, (Indices{3, 2, 1, 0}));
}

// Every triangle of the input comes back once with its winding, for meshes of many shapes.
TEST(Stripify, KeepsEveryTriangleAndWindingOnRandomMeshes) {
  std::mt19937 random(1234);
  for (int round = 0; round < 40; ++round) {
    const int w = 1 + int(random() % 17), h = 1 + int(random() % 13);
    Indices grid = Grid(w, h);
    // Drop some faces, flip some windings and shuffle the face order.
    std::vector<std::array<uint32_t, 3>> faces;
    for (size_t t = 0; t < grid.size(); t += 3) {
      if (round % 3 != 0 && random() % 5 == 0) continue;
      std::array<uint32_t, 3> face{grid[t], grid[t + 1], grid[t + 2]};
      if (round % 4 == 1 && random() % 3 == 0) std::swap(face[1], face[2]);
      faces.push_back(face);
    }
    if (round % 2 == 0) std::shuffle(faces.begin(), faces.end(), random);
    Indices list;
    for (const auto& face : faces) list.insert(list.end(), face.begin(), face.end());
    if (list.empty()) continue;
    Indices strip;
    ASSERT_TRUE(Stripify(list.data(), int(list.size()), strip)) << "round " << round;
    Indices back = Destripify(strip);
    EXPECT_EQ(back.size(), list.size()) << "round " << round;
    EXPECT_EQ(CanonicalTriangles(back), CanonicalTriangles(list)) << "round " << round;
  }
}

TEST(Stripify, GridBecomesLongStrips) {
  // A 16 x 16 grid has 512 triangles; strips run along rows, so the joined strip stays far
  // below three indices per triangle.
  Indices grid = Grid(16, 16), strip;
  ASSERT_TRUE(Stripify(grid.data(), int(grid.size()), strip));
  EXPECT_LT(strip.size(), grid.size() / 2);
  EXPECT_EQ(CanonicalTriangles(Destripify(strip)), CanonicalTriangles(grid));
}

TEST(Destripify, SkipsDegeneratesAndFollowsStripParity) {
  const uint16_t strip[] = {0, 1, 2, 2, 3, 4};
  EXPECT_EQ(CountTrianglesInStrip(strip, 6), 2);
  uint16_t list16[6] = {};
  DestripifyIndices(strip, 6, list16);
  EXPECT_EQ(std::vector<uint16_t>(list16, list16 + 6), (std::vector<uint16_t>{0, 1, 2, 3, 2, 4}));
  std::vector<uint32_t> appended{7, 7, 7};
  AppendDestripifiedIndices(strip, 6, appended);
  EXPECT_EQ(appended, (Indices{7, 7, 7, 0, 1, 2, 3, 2, 4}));
  EXPECT_EQ(CountTrianglesInStrip(strip, 2), 0);
}

TEST(IndexRadixSorter, StableSignedAndChained) {
  IndexRadixSorter sorter;
  // Signed keys: negatives first, ascending; equal keys keep their positions' order.
  const uint32_t keys[] = {5, uint32_t(-1), 0x01000000, 5, uint32_t(-300), 0, 5, 0x80000000};
  ASSERT_TRUE(sorter.Sort(keys, 8, true));
  const uint32_t* order = sorter.GetOrder();
  EXPECT_EQ(std::vector<uint32_t>(order, order + 8),
            (std::vector<uint32_t>{7, 4, 1, 5, 0, 3, 6, 2}));

  IndexRadixSorter unsignedSorter;
  ASSERT_TRUE(unsignedSorter.Sort(keys, 8, false));
  order = unsignedSorter.GetOrder();
  EXPECT_EQ(std::vector<uint32_t>(order, order + 8),
            (std::vector<uint32_t>{5, 0, 3, 6, 2, 7, 4, 1}));

  // Sorting by minor key, then by major key orders by (major, minor).
  IndexRadixSorter chained;
  const uint32_t minor[] = {2, 1, 0, 1, 0};
  const uint32_t major[] = {1, 0, 1, 1, 0};
  ASSERT_TRUE(chained.Sort(minor, 5, true));
  ASSERT_TRUE(chained.Sort(major, 5, true));
  order = chained.GetOrder();
  EXPECT_EQ(std::vector<uint32_t>(order, order + 5), (std::vector<uint32_t>{4, 1, 2, 3, 0}));

  // A later, shorter sort starts afresh instead of reusing positions past its keys.
  const uint32_t few[] = {3, 1, 2};
  ASSERT_TRUE(chained.Sort(few, 3, false));
  order = chained.GetOrder();
  EXPECT_EQ(std::vector<uint32_t>(order, order + 3), (std::vector<uint32_t>{1, 2, 0}));
}

TEST(IndexRadixSorter, MatchesStableSortOnRandomKeys) {
  std::mt19937 random(99);
  IndexRadixSorter sorter;
  for (int round = 0; round < 20; ++round) {
    const uint32_t count = 1 + random() % 3000;
    std::vector<uint32_t> keys(count);
    // Few distinct values in some rounds, so that byte passes are skipped and ties abound.
    for (uint32_t& key : keys) key = round % 2 ? random() : (random() % 4) << (8 * (round % 4));
    const bool isSigned = round % 3 != 0;
    IndexRadixSorter fresh;
    ASSERT_TRUE(fresh.Sort(keys.data(), count, isSigned));
    std::vector<uint32_t> expected(count);
    for (uint32_t i = 0; i < count; ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      return isSigned ? int32_t(keys[a]) < int32_t(keys[b]) : keys[a] < keys[b];
    });
    EXPECT_EQ(std::vector<uint32_t>(fresh.GetOrder(), fresh.GetOrder() + count), expected)
        << "round " << round;
  }
}

TEST(BlockArray, CollapsesAcrossBlocksInOrder) {
  BlockArray array;
  EXPECT_EQ(array.Collapse(), nullptr);
  const uint32_t count = 1024 + 2048 + 4096 + 7;  // fills three blocks and starts a fourth
  for (uint32_t i = 0; i < count; ++i) ASSERT_TRUE(array.Store(i * 3));
  const uint32_t* values = array.Collapse();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(array.GetSize(), count);
  for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(values[i], i * 3) << i;
}

TEST(Stripify, DegenerateInputFacesLeaveTheOthersIntact) {
  // Degenerate faces count their repeated edge twice, so they may not touch other faces' edges.
  Indices list = Grid(3, 2);
  list.insert(list.end(), {100, 100, 101, 102, 103, 102});
  Indices strip;
  ASSERT_TRUE(Stripify(list.data(), int(list.size()), strip));
  EXPECT_EQ(CanonicalTriangles(Destripify(strip)), CanonicalTriangles(Grid(3, 2)));
}

TEST(TriangleStripifier, SixteenBitIndicesGiveTheSameStrip) {
  const Indices list = Grid(5, 4);
  const std::vector<uint16_t> list16 = To16(list);
  TriangleStripifier from32, from16;
  StripResult result32, result16;
  ASSERT_TRUE(from32.Init(uint32_t(list.size() / 3), list.data(), nullptr));
  ASSERT_TRUE(from16.Init(uint32_t(list.size() / 3), nullptr, list16.data()));
  ASSERT_TRUE(from32.Compute(result32));
  ASSERT_TRUE(from16.Compute(result16));
  ASSERT_EQ(result32.stripCount, 1u);
  ASSERT_EQ(result16.stripCount, 1u);
  EXPECT_EQ(Indices(result32.indices, result32.indices + result32.lengths[0]),
            Indices(result16.indices, result16.indices + result16.lengths[0]));
  TriangleStripifier uninitialised;
  StripResult none;
  EXPECT_FALSE(uninitialised.Compute(none));
}

// The strips of generated meshes (grids with faces dropped, windings flipped, face order
// shuffled, and random soups of shared edges) are pinned by their digests, taken from the
// stripifier that reset its scratch arrays for every strip start: the stripifier that undoes
// only what a start touched must build exactly the same strips.
TEST(Stripify, StripsOfGeneratedMeshesStayTheSame) {
  const uint64_t expected[] = {
      18062672048126697849ull, 14378052649557808347ull, 0ull,
      5525298785858039957ull,  338181572087336179ull,   4514199009366349088ull,
      14141913515524184500ull, 2994859696415577529ull,  5065665432181310091ull,
      17155740822486193611ull, 3488875878070087581ull,  13081784601270342172ull,
      4343619377004418255ull,  16553672474887917897ull, 0ull,
      5378861307572730101ull,  13422077302521267122ull, 0ull,
      752680705866458371ull,   1946707252331058549ull,  5006265310050016647ull,
      11338262933525479741ull, 3780873871053153474ull,  17109270375618290519ull,
      12159125519063630633ull, 15757031717198543583ull, 4697905693401618637ull,
      609683329388101385ull,   129021344100696384ull,   1245834525973569270ull};
  std::mt19937 random(77);
  for (size_t round = 0; round < std::size(expected); ++round) {
    Indices list;
    if (round % 3 != 2) {
      const int w = 1 + int(random() % 60), h = 1 + int(random() % 40);
      const Indices grid = Grid(w, h);
      std::vector<std::array<uint32_t, 3>> faces;
      for (size_t t = 0; t < grid.size(); t += 3) {
        if (round % 2 == 0 && random() % 4 == 0) continue;
        std::array<uint32_t, 3> face{grid[t], grid[t + 1], grid[t + 2]};
        if (round % 4 == 1 && random() % 3 == 0) std::swap(face[1], face[2]);
        faces.push_back(face);
      }
      if (round % 5 < 2) std::shuffle(faces.begin(), faces.end(), random);
      for (const auto& face : faces) list.insert(list.end(), face.begin(), face.end());
    } else {
      // Random triangles over few vertices: many shared edges, some shared three times.
      const uint32_t vertices = 6 + random() % 60;
      const int triangles = 4 + int(random() % 24);
      for (int t = 0; t < triangles; ++t) {
        const uint32_t a = random() % vertices, b = random() % vertices, c = random() % vertices;
        list.insert(list.end(), {a, b, c});
      }
    }
    Indices strip;
    uint64_t digest = 1469598103934665603ull;
    if (Stripify(list.data(), int(list.size()), strip)) {
      for (uint32_t v : strip) digest = (digest ^ v) * 1099511628211ull;
    } else {
      digest = 0;
    }
    EXPECT_EQ(digest, expected[round]) << "round " << round;
  }
}

namespace {

// The adjacency as the stripifier first built it: every face edge sorted by (larger vertex,
// smaller vertex, face), runs of two equal edges linked, a run of three a failure.
bool SortedAdjacency(const Indices& list, std::vector<std::array<uint32_t, 3>>& links) {
  struct Edge {
    uint32_t ref0, ref1, face;
  };
  const uint32_t faceCount = uint32_t(list.size() / 3);
  std::vector<Edge> edges;
  std::vector<AdjacencyFace> faces(faceCount);
  for (uint32_t f = 0; f < faceCount; ++f) {
    const uint32_t u = list[f * 3], v = list[f * 3 + 1], w = list[f * 3 + 2];
    faces[f] = AdjacencyFace{{u, v, w}, {kNoAdjacency, kNoAdjacency, kNoAdjacency}};
    for (auto [a, b] : {std::pair{u, v}, std::pair{u, w}, std::pair{v, w}})
      edges.push_back({std::min(a, b), std::max(a, b), f});
  }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
    return std::tie(a.ref1, a.ref0, a.face) < std::tie(b.ref1, b.ref0, b.face);
  });
  for (size_t i = 0; i < edges.size();) {
    size_t j = i;
    while (j < edges.size() && edges[j].ref0 == edges[i].ref0 && edges[j].ref1 == edges[i].ref1)
      ++j;
    if (j - i > 2) return false;
    if (j - i == 2) {
      const uint32_t a = edges[i].face, b = edges[i + 1].face;
      const uint8_t ea = faces[a].FindEdge(edges[i].ref0, edges[i].ref1);
      const uint8_t eb = faces[b].FindEdge(edges[i].ref0, edges[i].ref1);
      faces[a].links[ea] = b | (uint32_t(eb) << 30);
      faces[b].links[eb] = a | (uint32_t(ea) << 30);
    }
    i = j;
  }
  links.clear();
  for (const AdjacencyFace& face : faces)
    links.push_back({face.links[0], face.links[1], face.links[2]});
  return true;
}

}  // namespace

// Grids (dense vertex numbers, bucketed by vertex), the same with sparse numbers (sorted), and
// soups over few vertices with degenerate faces and edges of three faces: the links, and the
// refusals, are those of the sorting build, from 32- and 16-bit indices alike.
TEST(FaceAdjacency, LinksEqualTheSortedBuildOnGeneratedMeshes) {
  std::mt19937 random(11);
  int refused = 0, linked = 0;
  for (int round = 0; round < 120; ++round) {
    Indices list;
    if (round % 3 == 2) {
      const uint32_t vertices = 3 + random() % 40;
      const int triangles = 1 + int(random() % 60);
      for (int t = 0; t < 3 * triangles; ++t) list.push_back(random() % vertices);
    } else {
      list = Grid(1 + int(random() % 30), 1 + int(random() % 30));
      for (size_t t = 0; t < list.size(); t += 3)
        if (random() % 3 == 0) std::swap(list[t + 1], list[t + 2]);
      if (round % 3 == 1)
        for (uint32_t& v : list) v = v * 977 + 60000 * (round % 2);
    }
    std::vector<std::array<uint32_t, 3>> expected;
    const bool expectedOk = SortedAdjacency(list, expected);
    (expectedOk ? linked : refused)++;
    const uint32_t faceCount = uint32_t(list.size() / 3);
    FaceAdjacency adjacency;
    ASSERT_EQ(adjacency.Init(faceCount, list.data(), nullptr), expectedOk) << "round " << round;
    if (!expectedOk) continue;
    for (uint32_t f = 0; f < faceCount; ++f) {
      const uint32_t* got = adjacency.GetFaces()[f].links;
      ASSERT_EQ((std::array<uint32_t, 3>{got[0], got[1], got[2]}), expected[f])
          << "round " << round << " face " << f;
    }
    if (*std::max_element(list.begin(), list.end()) <= 0xFFFF) {
      const std::vector<uint16_t> list16 = To16(list);
      FaceAdjacency from16;
      ASSERT_TRUE(from16.Init(faceCount, nullptr, list16.data()));
      EXPECT_EQ(
          std::memcmp(from16.GetFaces(), adjacency.GetFaces(), faceCount * sizeof(AdjacencyFace)),
          0);
    }
  }
  EXPECT_GT(refused, 5);
  EXPECT_GT(linked, 60);
}
