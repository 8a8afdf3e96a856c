/*
 * Answers whether a tweet can be sent: the call is recorded, the answer false.
 */
#include "playerservices/ServiceStandIns.h"

#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQAbstractServerData.h"
#include "playerservices/ZQDataStore.h"

bool ZQTwitterServiceManager::canSendTweet() {
  ZQRecordCall("ZQTwitterServiceManager.canSendTweet");
  return false;
}
