// The SDK's own id for a player: the canonical text of a new random UUID, 36 characters, upper
// case. Coded (archived) as one field "ZQUniqueId_uid"; an object without an id codes nothing.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"

class ZQUniqueId {
 public:
  static constexpr const char* kClassName = "ZQUniqueId";
  static constexpr const char* kCodingKey = "ZQUniqueId_uid";

  ZQUniqueId() { createUniqueId(); }                                  // init
  explicit ZQUniqueId(std::string id) : m_UniqueId(std::move(id)) {}  // initWithId:
  // initWithCoder: a fresh id, replaced by the coded one (nothing when the field is absent).
  static ZQUniqueId initWithCoder(const PlatformValue& coded);
  PlatformValue encodeWithCoder() const;

  void createUniqueId();
  const std::optional<std::string>& uid() const { return m_UniqueId; }
  const std::optional<std::string>& uniqueId() const { return m_UniqueId; }
  void setUniqueId(std::optional<std::string> id) { m_UniqueId = std::move(id); }

 private:
  std::optional<std::string> m_UniqueId;
};
