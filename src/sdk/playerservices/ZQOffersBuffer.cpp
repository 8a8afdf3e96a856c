/*
 * Reports an offer through the session's post queue and remembers its id so that it is not
 * reported twice. The record is a dictionary read from the data store on construction and saved
 * after each change. An offer is looked up in the record, its older queued posts are dropped, a
 * signed URL is built and queued, and only then is the id recorded.
 */
#include "playerservices/ZQOffersBuffer.h"

#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQURLString.h"

namespace {
constexpr const char* kOffersBufferKey = "ZQOffersBuffer";
}

ZQOffersBuffer::ZQOffersBuffer() { loadFromFile(); }

void ZQOffersBuffer::loadFromFile() {
  std::optional<PlatformValue> saved = ZQDataStore::sharedInstance().objectForKey(kOffersBufferKey);
  if (saved && saved->IsDictionary()) _offersDict = *saved;
}

void ZQOffersBuffer::writeToFile() {
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setObject(kOffersBufferKey, _offersDict);
  store.writeToFile();
}

void ZQOffersBuffer::postOffer(const std::string& offerId) {
  // The presence of the id decides, not its value.
  if (_offersDict.Find(offerId) != nullptr) return;
  // Recorded only once its post is queued: a refused one may be reported again.
  if (!doPostOffer(offerId)) return;
  _offersDict.Set(offerId, PlatformValue::Bool(true));
  writeToFile();
}

bool ZQOffersBuffer::doPostOffer(const std::string& offerId) {
  // Drops posts of the same offer that still wait in the queue, so that scheduling again does not
  // leave two. This happens even if the new post is then refused.
  clearPostQueueForOfferId(offerId);
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Without a session or a post manager the offer is refused, and postOffer leaves it unrecorded.
  if (session == nullptr || session->postManager() == nullptr) return false;
  const std::string signature =
      ZQOfferSignature(session->appId().value_or(""), session->secretKey().value_or(""));
  const std::optional<std::string> text =
      urlStringUsingDomain(GetIntegrationSettings().pageBaseUrl, "post_app_install",
                           PlatformValue::Dictionary({{"offerID", PlatformValue::String(offerId)},
                                                      {"value", PlatformValue::Integer(1)},
                                                      {"sig", PlatformValue::String(signature)}}));
  // A failure to build the text and a failure to parse it both end as no URL.
  std::optional<URL> url = text ? URL::Parse(*text) : std::nullopt;
  if (!url) {
    ZQLog(
        ZQFormat("%s The offer post for '%s' forms no URL", kLantrelErrorPrefix, offerId.c_str()));
    return false;
  }
  session->postManager()->scheduleDataForPost(std::make_shared<ZQNullPost>(std::move(url)));
  return true;
}

void ZQOffersBuffer::clearPostQueueForOfferId(const std::string& offerId) {
  if (ZQPrivateSession* session = ZQPrivateSession::sharedInstance())
    if (ZQAsyncPostManager* posts = session->postManager())
      posts->clearPostsWithQueryItem("offerID", offerId);
}

void ZQOffersBuffer::clearBuffer() {
  // Forgets the reported ids, so each offer can be posted again afterwards.
  _offersDict = PlatformValue::Dictionary();
  writeToFile();
}
