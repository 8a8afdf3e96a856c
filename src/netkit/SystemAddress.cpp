#include "netkit/SystemAddress.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

namespace NetKit {

namespace {
bool ParseNumber(std::string_view text, uint64_t max, uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out <= max;
}
}  // namespace

std::optional<SystemAddress> SystemAddress::Parse(std::string_view text) {
  uint64_t port = 0;
  size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    if (!ParseNumber(text.substr(colon + 1), 65535, port)) return std::nullopt;
    text = text.substr(0, colon);
  }
  uint32_t ip = 0;
  for (int part = 0; part < 4; ++part) {
    size_t dot = text.find('.');
    std::string_view piece = part < 3 ? text.substr(0, dot) : text;
    if (part < 3 && dot == std::string_view::npos) return std::nullopt;
    uint64_t octet;
    if (!ParseNumber(piece, 255, octet)) return std::nullopt;
    ip = ip << 8 | uint32_t(octet);
    if (part < 3) text = text.substr(dot + 1);
  }
  return SystemAddress{ip, uint16_t(port)};
}

std::string SystemAddress::ToString(bool withPort) const {
  char text[32];
  if (withPort) {
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255,
                  ip & 255, unsigned(port));
  } else {
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255,
                  ip & 255);
  }
  return text;
}

void WriteSystemAddress(BitStream& stream, const SystemAddress& address) {
  stream.WriteBitsOf(~address.ip & 0xFFFFFFFFu, 32);
  stream.WriteBitsOf(address.port, 16);
}

bool ReadSystemAddress(BitStream& stream, SystemAddress& address) {
  if (stream.GetNumberOfUnreadBits() < 48) return false;
  // Zero first: the reads leave a value untouched only when the bits are missing, which the
  // check above rules out.
  uint64_t ip = 0, port = 0;
  stream.ReadBitsOf(ip, 32);
  stream.ReadBitsOf(port, 16);
  address.ip = ~uint32_t(ip);
  address.port = uint16_t(port);
  return true;
}

std::string NetGuid::ToString() const { return std::to_string(g); }

std::optional<NetGuid> NetGuid::Parse(std::string_view text) {
  uint64_t v;
  if (!ParseNumber(text, UINT64_MAX, v)) return std::nullopt;
  return NetGuid{v};
}

uint64_t GetTime() {
  // The monotonic clock counts from boot, so every process on one machine reads the same time
  // (timestamps from a peer on this machine compare directly). Never 0, which means "no time".
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count()) +
         1;
}

void Sleep(uint32_t milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

}  // namespace NetKit
