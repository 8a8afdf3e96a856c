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

ZQFetchManager& ZQFetchManager::sharedInstance() {
  static ZQFetchManager manager;
  return manager;
}

void ZQFetchManager::stopFetching() { ZQRecordCall("ZQFetchManager.stopFetching"); }

void ZQFetchManager::clearDataWithCompleteClean(bool complete) {
  ZQRecordCall(std::string("ZQFetchManager.clearDataWithCompleteClean ") +
               (complete ? "YES" : "NO"));
}

void ZQFetchManager::clearUrlFromCache(const std::string& url) {
  ZQRecordCall("ZQFetchManager.clearUrlFromCache " + url);
}

std::shared_ptr<ZQAbstractServerData> ZQFetchManager::serverDataForURL(const std::string&) {
  return nullptr;
}

void ZQFetchManager::queueServerDataForFetchWithPriority(
    const std::shared_ptr<ZQAbstractServerData>& data, uint32_t priority, uint32_t subPriority) {
  ZQRecordCall("ZQFetchManager.queueServerData " +
               ZQAbstractServerData::stringFromDataType(data->_dataType) + " " +
               (data->_url ? data->_url->absoluteString() : std::string("(null)")) + " " +
               std::to_string(priority) + "+" + std::to_string(subPriority));
}

ZQLoginHandler& ZQLoginHandler::sharedInstance() {
  static ZQLoginHandler handler;
  return handler;
}

void ZQLoginHandler::setIsFirstUiActivationToday(bool first) {
  ZQRecordCall(std::string("ZQLoginHandler.setIsFirstUiActivationToday ") + (first ? "YES" : "NO"));
}

bool ZQLoginHandler::hasActivatedUI() const {
  std::optional<PlatformValue> value =
      ZQDataStore::sharedInstance().objectForKey(ZQDataStoreKey::kLoginUiActivated);
  return value && value->BoolValue();
}

bool ZQLoginHandler::isUserTOSAccepted() const {
  std::optional<PlatformValue> value =
      ZQDataStore::sharedInstance().objectForKey(ZQDataStoreKey::kLoginTosAccepted);
  return value && value->BoolValue();
}
