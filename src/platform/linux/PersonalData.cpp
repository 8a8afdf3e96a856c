/*
 * Holds the process's one PersonalData, built on first use.
 */
#include "platform/linux/PersonalData.h"

PersonalData& GetPersonalData() {
  static PersonalData data;
  return data;
}
