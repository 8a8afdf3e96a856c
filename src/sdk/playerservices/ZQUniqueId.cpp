/*
 * Makes a player's random id and moves it to and from its coded form, where a missing id stays
 * missing in both directions.
 */
#include "playerservices/ZQUniqueId.h"

#include <uuid/uuid.h>

void ZQUniqueId::createUniqueId() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  // 36 characters of UUID text and the closing zero.
  char text[37];
  uuid_unparse_upper(uuid, text);
  m_UniqueId = std::string(text);
}

ZQUniqueId ZQUniqueId::initWithCoder(const PlatformValue& coded) {
  ZQUniqueId id;
  const PlatformValue* field = coded.Find(kCodingKey);
  if (field != nullptr && field->IsString())
    id.m_UniqueId = field->StringValue();
  else
    id.m_UniqueId.reset();
  return id;
}

PlatformValue ZQUniqueId::encodeWithCoder() const {
  PlatformValue coded = PlatformValue::Object(kClassName);
  if (m_UniqueId) coded.Set(kCodingKey, PlatformValue::String(*m_UniqueId));
  return coded;
}
