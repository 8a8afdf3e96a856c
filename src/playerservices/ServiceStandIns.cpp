#include "playerservices/ServiceStandIns.h"

#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQAbstractServerData.h"
#include "playerservices/ZQDataStore.h"

void ZQGameCenterPostManager::startPosting() {
  ZQRecordCall("ZQGameCenterPostManager.startPosting");
}

void ZQGameCenterPostManager::retryAllPosts() {
  ZQRecordCall("ZQGameCenterPostManager.retryAllPosts");
}

bool ZQTwitterServiceManager::canSendTweet() {
  ZQRecordCall("ZQTwitterServiceManager.canSendTweet");
  return false;
}
