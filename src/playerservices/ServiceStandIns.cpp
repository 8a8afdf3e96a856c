#include "playerservices/ServiceStandIns.h"

#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQAbstractServerData.h"
#include "playerservices/ZQDataStore.h"

ZQTheming& ZQTheming::sharedInstance() {
  static ZQTheming theming;
  return theming;
}

std::optional<std::string> ZQTheming::setCurrentTheme(const std::optional<std::string>& name) {
  ZQRecordCall("ZQTheming.setCurrentTheme " + name.value_or("(nil)"));
  m_Current = name && !name->empty() ? name : std::nullopt;
  return m_Current;
}

bool ZQTheming::validateTheme(std::string*) {
  ZQRecordCall("ZQTheming.validateTheme");
  return true;
}

void ZQGameCenterPostManager::startPosting() {
  ZQRecordCall("ZQGameCenterPostManager.startPosting");
}

void ZQGameCenterPostManager::retryAllPosts() {
  ZQRecordCall("ZQGameCenterPostManager.retryAllPosts");
}
