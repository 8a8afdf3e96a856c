// The id that names a network view on every machine: a scene id (stored with the scene, with the
// level prefix current at load) or an allocated id (handed out in batches by the server), with
// its text form and its compact 16- or 32-bit wire form.
#pragma once

#include <cstdint>
#include <string>

#include "netkit/BitStream.h"

struct NetworkViewID {
  enum : uint32_t { kAllocated = 0, kScene = 1 };
  static constexpr uint32_t kMaxAllocatedID = (1u << 29) - 1;  // the long allocated form's limit

  uint32_t m_LevelPrefix = 0;
  uint32_t m_ID = 0;
  uint32_t m_Type = kAllocated;

  static NetworkViewID Scene(uint32_t id, uint32_t levelPrefix) {
    return {levelPrefix, id, kScene};
  }
  static NetworkViewID Allocated(uint32_t id) { return {0, id, kAllocated}; }

  bool operator==(const NetworkViewID& o) const {
    return m_LevelPrefix == o.m_LevelPrefix && m_ID == o.m_ID && m_Type == o.m_Type;
  }
  bool operator!=(const NetworkViewID& o) const { return !(*this == o); }
  bool IsUnassigned() const { return m_LevelPrefix == 0 && m_ID == 0 && m_Type == 0; }

  // "SceneID: %lu Level Prefix: %lu" or "AllocatedID: %ld".
  std::string ToString() const;

  // Bits of the compact form, 0 when no form can carry the id.
  int EncodedBits() const;
  // Writes the compact form. An id no form can carry is refused with an error and nothing is
  // written: the message that would carry it must not be sent.
  bool Write(NetKit::BitStream& stream) const;
  // Reads a compact form into this id. On failure the id is all zero and the read cursor is
  // where it was.
  bool Read(NetKit::BitStream& stream);
};
