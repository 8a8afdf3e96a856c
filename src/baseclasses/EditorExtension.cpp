/*
 * Implements class registration for both types and naming for assets, where a null name is treated
 * as empty text.
 */
#include "baseclasses/EditorExtension.h"

#include <cstring>

IMPLEMENT_OBJECT_CLASS(EditorExtension, false)
IMPLEMENT_OBJECT_CLASS(NamedObject, true)

void NamedObject::SetName(const char* name) {
  if (name == nullptr) name = "";
  size_t length = std::strlen(name);
  if (m_Name.size() == length && std::memcmp(m_Name.data(), name, length) == 0) return;
  m_Name.assign(name, length);
}
