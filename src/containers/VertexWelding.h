// Vertex welding: merges vertices with identical positions and rewrites a triangle index list to
// use the merged vertices (collision meshes want closed meshes without duplicate positions).
#pragma once

#include <cstdint>
#include <cstring>

#include "containers/dynamic_array.h"
#include "core/MemoryManager.h"

// The bucket hash of a position, from the raw bit patterns of x, y and z. The sign bit of a zero
// only reaches the top bit, which is cleared, so -0 and +0 share a bucket.
inline uint32_t HashWeldPosition(float x, float y, float z) {
  uint32_t ix, iy, iz;
  std::memcpy(&ix, &x, 4);
  std::memcpy(&iy, &y, 4);
  std::memcpy(&iz, &z, 4);
  uint32_t h = (11u * iy + ix - 17u * iz) & 0x7fffffffu;
  return h ^ (h >> 12) ^ (h >> 22);
}

// Two coordinates weld when they compare equal or have the same bits: NaNs never compare equal,
// and stored meshes full of one NaN would otherwise put every vertex in one chain that is walked
// again for each vertex (quadratic in the vertex count).
inline bool SameWeldCoordinate(float a, float b) {
  return a == b || std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Vector3: any type with float members x, y and z (Vector3f). positions (at most 65,536) keep the
// distinct positions (identical NaNs are one) in order of first occurrence; remap[i] receives the
// new index of input vertex i and every index is replaced by remap[index]. True when at least
// one vertex merged; otherwise positions and indices are left as they were (remap is the identity).
template <class Vector3>
bool WeldVertices(dynamic_array<Vector3>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap) {
  const size_t n = positions.size();
  size_t buckets = 1;
  while (buckets < n) buckets <<= 1;
  // Bucket heads, then one chain link per kept position; -1 ends a chain.
  int32_t* table = static_cast<int32_t*>(
      MallocWithLabel((buckets + n) * sizeof(int32_t), kMemDefaultTemp, __FILE__, __LINE__));
  int32_t* heads = table;
  int32_t* links = table + buckets;
  for (size_t i = 0; i < buckets; ++i) heads[i] = -1;

  remap.resize_uninitialized(n);
  Vector3* data = positions.data();
  size_t kept = 0;
  for (size_t j = 0; j < n; ++j) {
    const Vector3 p = data[j];
    const uint32_t bucket = HashWeldPosition(p.x, p.y, p.z) & static_cast<uint32_t>(buckets - 1);
    int32_t k = heads[bucket];
    while (k != -1 && !(SameWeldCoordinate(data[k].x, p.x) && SameWeldCoordinate(data[k].y, p.y) &&
                        SameWeldCoordinate(data[k].z, p.z)))
      k = links[k];
    if (k != -1) {
      remap[j] = static_cast<uint16_t>(k);
      continue;
    }
    remap[j] = static_cast<uint16_t>(kept);
    data[kept] = p;
    links[kept] = heads[bucket];
    heads[bucket] = static_cast<int32_t>(kept);
    ++kept;
  }
  FreeWithLabel(table, kMemDefaultTemp);
  if (kept == n) return false;

  positions.resize_uninitialized(kept);
  for (uint16_t& index : indices) index = remap[index];
  return true;
}
