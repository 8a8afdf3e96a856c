// Addresses of the kit: an IPv4 system address (address and port) and the 64-bit GUID each peer
// draws at start-up, with their text forms and their wire form in a bit stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "netkit/BitStream.h"

namespace NetKit {

struct SystemAddress {
  uint32_t ip = 0xFFFFFFFFu;  // host order: the first dotted byte is the highest
  uint16_t port = 0xFFFF;

  static SystemAddress FromOctets(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
    return {uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d, port};
  }
  // "a.b.c.d" or "a.b.c.d:port" (port 0 when absent); nothing for any other text.
  static std::optional<SystemAddress> Parse(std::string_view text);

  bool operator==(const SystemAddress& o) const { return ip == o.ip && port == o.port; }
  bool operator!=(const SystemAddress& o) const { return !(*this == o); }
  bool IsUnassigned() const;
  // "a.b.c.d:port", or only "a.b.c.d" without the port.
  std::string ToString(bool withPort = true) const;
};

inline constexpr SystemAddress kUnassignedSystemAddress{0xFFFFFFFFu, 0xFFFF};
inline bool SystemAddress::IsUnassigned() const { return *this == kUnassignedSystemAddress; }

// Wire form: the four address bytes in dotted order, each complemented, then the port in
// network order (48 bits, no alignment).
void WriteSystemAddress(BitStream& stream, const SystemAddress& address);
bool ReadSystemAddress(BitStream& stream, SystemAddress& address);  // false: nothing read

struct NetGuid {
  uint64_t g = 0xFFFFFFFFFFFFFFFFull;
  bool operator==(const NetGuid& o) const { return g == o.g; }
  bool operator!=(const NetGuid& o) const { return g != o.g; }
  std::string ToString() const;  // decimal
  static std::optional<NetGuid> Parse(std::string_view text);
};

inline constexpr NetGuid kUnassignedGuid{0xFFFFFFFFFFFFFFFFull};

// The kit clock: one process-wide monotonic clock in milliseconds.
uint64_t GetTime();
void Sleep(uint32_t milliseconds);

}  // namespace NetKit
