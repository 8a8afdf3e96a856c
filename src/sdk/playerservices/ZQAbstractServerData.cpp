/*
 * Turns server objects into JSON envelopes and back, archives them, and runs their HTTP requests.
 * StartRequest fills the headers and hands the object to URLConnection as its delegate. The
 * connection callbacks then collect the body in _receivedData and turn the ending into a status
 * for the HTTP delegate. After a success, serverDataFromUpdatedData makes a typed object of the
 * collected bytes. The type number steers the exceptions on this path: images keep their raw
 * bytes, null posts must not be redirected, and page descriptions follow their redirect.
 */
#include "playerservices/ZQAbstractServerData.h"

#include <cmath>

#include "image/ImageCodecs.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/WallClock.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ServiceStandIns.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"

namespace {

// Type numbers 1-17 in order.
const char* const kTypeStrings[] = {"analytic",
                                    "uidesc",
                                    "image",
                                    "token",
                                    "nullpost",
                                    "leaderboard",
                                    "gkleaderboard",
                                    "gkachievement",
                                    "playerdata",
                                    "achievement",
                                    "affiliate",
                                    "configurationdata",
                                    "savedata",
                                    "summarydata",
                                    "messagelist",
                                    "socialuserdata",
                                    "socialneighboursdata"};
// Bounds both lookups below, so it must equal the number of entries above: a larger value reads
// past the table, a smaller one hides the last types.
constexpr int kTypeCount = 17;
// These three are one-based positions in kTypeStrings; "nullpost" is the fifth entry, so inserting
// a string before it would make this number wrong.
constexpr int kNullPostType = 5;
constexpr int kUIDescriptionType = 2;
constexpr int kImageType = 3;

}  // namespace

// Both decoders write through the same callback into one shared image, so the result is returned
// without copying pixels.
std::shared_ptr<Image> ZQDecodeImage(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return nullptr;
  auto image = std::make_shared<Image>();
  // Sizes the image and then hands the decoder a view of it; the view must be taken after
  // SetDimensions, and the result tells whether the image is valid at that size.
  auto target = [&](int width, int height, int format, ImageView* view) {
    image->SetDimensions(width, height, format);
    *view = *image;
    return image->IsValid();
  };
  // JPEG is tried only when the PNG attempt fails; its callback then sizes the same image again.
  if (DecodePNG(bytes.data(), bytes.size(), target) ||
      DecodeJPEG(bytes.data(), bytes.size(), target))
    return image;
  return nullptr;
}

ZQAbstractServerData::ZQAbstractServerData() : _timeStamp(WallClock::SecondsSince1970()) {}

// The connection was given a raw pointer to this object, so it has to be cancelled before the
// object goes away.
ZQAbstractServerData::~ZQAbstractServerData() { clearDelegate(); }

// An exact, case-sensitive search that returns the index plus one: "image" at index 2 gives 3.
// Text that is not in the table gives -1.
int ZQAbstractServerData::dataTypeFromString(const std::string& text) {
  for (int i = 0; i < kTypeCount; ++i)
    if (text == kTypeStrings[i]) return i + 1;
  return -1;
}

// Undoes dataTypeFromString for 1 to 17. The default type 0 gives "unknown", which reads back as
// -1.
std::string ZQAbstractServerData::stringFromDataType(int type) {
  return type >= 1 && type <= kTypeCount ? kTypeStrings[type - 1] : "unknown";
}

std::shared_ptr<ZQAbstractServerData> ZQAbstractServerData::serverDataFromJSONData(
    const std::optional<std::string>& text, const std::vector<uint8_t>* imageData) {
  if (!text || text->empty()) throw ZQServerDataException("No data supplied to initFromJSONData");
  const std::optional<PlatformValue> envelope = ZQJSONRead(*text);
  if (!envelope || !envelope->IsDictionary()) throw ZQServerDataException("Unable to decode data");
  const PlatformValue* meta = envelope->Find("meta");
  if (meta == nullptr) return nullptr;
  const PlatformValue* typeText = meta->Find("type");
  // A missing type text is treated like an unknown one: both give -1.
  const int type = typeText != nullptr ? dataTypeFromString(typeText->StringValue()) : -1;
  std::shared_ptr<ZQAbstractServerData> data = ZQMakeServerDataOfType(type);
  // The class has to be chosen before any field is filled in, because the type decides which
  // object is made.
  if (!data) return nullptr;
  data->_dataType = type;
  const PlatformValue* stamp = meta->Find("timestamp");
  // A missing stamp becomes 0.0, so a time set on construction does not pass for the server's.
  data->_timeStamp = stamp != nullptr ? stamp->NumberValue() : 0.0;
  // The part that JSONRepresentationWithInternal(true) writes for the archive. Each of its fields
  // is optional, and a missing one leaves the new object's own value.
  if (const PlatformValue* internal = envelope->Find("internal")) {
    if (const PlatformValue* url = internal->Find("url"))
      data->_url = URL::Parse(url->StringValue());
    if (const PlatformValue* priority = internal->Find("pri"))
      data->_fetchPriority = static_cast<uint32_t>(priority->IntegerValue());
    if (const PlatformValue* nocache = internal->Find("nocache"))
      data->_doNotCacheOverride = nocache->BoolValue();
  }
  // Taken over whatever kind of value it is; dataAvailable checks later that it is a dictionary
  // with entries.
  if (const PlatformValue* payload = envelope->Find("data")) data->_mainDataDictionary = *payload;
  // Bytes that do not decode leave _image null, but the object is still returned.
  if (imageData != nullptr && type == kImageType) data->_image = ZQDecodeImage(*imageData);
  return data;
}

// Written straight to text: the data dictionary is not copied into an envelope value first.
std::string ZQAbstractServerData::JSONRepresentationWithInternal(bool withInternal) const {
  // An image object with a URL and no dictionary gives
  // {"meta":{"type":"image","timestamp":12},"internal":{"url":"...","pri":2,"nocache":false}} for
  // stamp 12.7 and priority 2.
  std::string out = "{\"meta\":{\"type\":";
  AppendJsonString(stringFromDataType(_dataType), &out);
  const double stamp = _timeStamp.value_or(0.0);
  out += ",\"timestamp\":";
  // Fractions of a second are lost in the round trip. NaN and infinity are written as 0, since
  // converting them to an integer is undefined.
  out += std::to_string(std::isfinite(stamp) ? static_cast<int64_t>(std::trunc(stamp)) : 0);
  out += '}';
  // Without a dictionary the member is left out rather than written as null, so the reader leaves
  // _mainDataDictionary unset.
  if (_mainDataDictionary) {
    out += ",\"data\":";
    ZQJSONAppend(*_mainDataDictionary, &out);
  }
  // The priority and the cache flag are written only together with a URL; an object without one
  // loses both when it is archived.
  if (withInternal && _url) {
    out += ",\"internal\":{\"url\":";
    AppendJsonString(_url->absoluteString(), &out);
    out += ",\"pri\":" + std::to_string(_fetchPriority);
    out += _doNotCacheOverride ? ",\"nocache\":true}" : ",\"nocache\":false}";
  }
  out += '}';
  return out;
}

// An image decodes into this same object, while other types yield a new object parsed from the
// received text. When that text is unusable, this object is returned instead, so callers need no
// null check. The object must be owned by a shared_ptr, or shared_from_this throws.
std::shared_ptr<ZQAbstractServerData> ZQAbstractServerData::serverDataFromUpdatedData() {
  if (_dataType == kImageType) {
    // Decodes once: later calls find _image set. updatedDataAvailable also guards the dereference
    // of _receivedData.
    if (updatedDataAvailable() && !_image) _image = ZQDecodeImage(*_receivedData);
    return shared_from_this();
  }
  try {
    // With nothing received the text is empty, which makes the parser throw and leads to the
    // fallback below.
    const std::string text =
        _receivedData ? std::string(_receivedData->begin(), _receivedData->end()) : std::string();
    std::shared_ptr<ZQAbstractServerData> parsed = serverDataFromJSONData(text);
    if (parsed) {
      // The URL that was requested replaces whatever the answer's own envelope named.
      parsed->_url = _url;
      return parsed;
    }
  } catch (const ZQServerDataException&) {
  }
  return shared_from_this();
}

// False while a request runs, so a body that is only partly received is not taken for a complete
// one.
bool ZQAbstractServerData::updatedDataAvailable() const {
  return _receivedData && !_receivedData->empty() && !_networkOpInProgress;
}

// An empty dictionary counts as no data, and so does an array or a plain value.
bool ZQAbstractServerData::dataAvailable() const {
  return _mainDataDictionary && _mainDataDictionary->IsDictionary() &&
         !_mainDataDictionary->GetEntries().empty();
}

// The lower number comes first: priorities 1 and 3 give -1, 3 and 1 give 1, and equal ones give 0.
int ZQAbstractServerData::fetchComparator(const ZQAbstractServerData& other) const {
  if (_fetchPriority < other._fetchPriority) return -1;
  if (_fetchPriority > other._fetchPriority) return 1;
  return 0;
}

// Compares the dictionaries alone; type, URL and time stamp play no part. Two objects without a
// dictionary are unequal, and such an object does not even equal itself.
bool ZQAbstractServerData::isEqual(const ZQAbstractServerData& other) const {
  return _mainDataDictionary && other._mainDataDictionary &&
         *_mainDataDictionary == *other._mainDataDictionary;
}

std::string ZQAbstractServerData::description() const {
  return ZQFormat("<%s: %p> [url %s]", kClassName, static_cast<const void*>(this),
                  _url ? _url->absoluteString().c_str() : "(null)");
}

// The coded object has the same class name for each type number; the real type travels inside the
// envelope text, where initWithCoder finds it.
PlatformValue ZQAbstractServerData::encodeWithCoder() const {
  PlatformValue coded = PlatformValue::Object(kClassName);
  coded.Set(kCodingKey, PlatformValue::String(JSONRepresentationWithInternal(true)));
  // The bytes are archived as received, not encoded again from the pixels, and only if they had
  // decoded to an image.
  if (_image && _receivedData && !_receivedData->empty())
    coded.Set(kImageCodingKey, PlatformValue::Data(*_receivedData));
  return coded;
}

std::shared_ptr<ZQAbstractServerData> ZQAbstractServerData::initWithCoder(
    const PlatformValue& coded) {
  const PlatformValue* envelope = coded.Find(kCodingKey);
  const PlatformValue* image = coded.Find(kImageCodingKey);
  try {
    std::optional<std::string> text;
    // An absent or non-string envelope leaves the text unset, so the parser throws and the untyped
    // object is returned.
    if (envelope != nullptr && envelope->IsString()) text = envelope->StringValue();
    std::shared_ptr<ZQAbstractServerData> data =
        serverDataFromJSONData(text, image != nullptr ? &image->GetBytes() : nullptr);
    if (data) {
      // The received bytes of an image travel with it, so that it archives the same again.
      if (data->_image && image != nullptr) data->_receivedData = image->GetBytes();
      return data;
    }
  } catch (const ZQServerDataException&) {
  }
  // Reached after an exception and also when the parser returns null, for instance for an unknown
  // type. The time stamp of this object is the moment of reading.
  auto untyped = std::make_shared<ZQAbstractServerData>();
  return untyped;
}

// HTTP.

void ZQAbstractServerData::addUserAgentToHeaders(URLRequest& request) const {
  const IntegrationSettings& settings = GetIntegrationSettings();
  // Name "Game" and version "1.2" give "Game/1.2 gzip".
  request.SetHeader("User-Agent", settings.bundleName + "/" + settings.bundleVersion + " gzip");
}

void ZQAbstractServerData::addContentTypeToHeaders(URLRequest& request) const {
  // An object without a URL counts as a form, as does the login address; other posts are sent as
  // JSON.
  const bool form =
      !_url || _url->absoluteString().find("j_spring_security_check") != std::string::npos;
  request.SetHeader("Content-Type",
                    form ? "application/x-www-form-urlencoded" : "application/json");
}

// Shared by the first request and its redirects, so the host check below is made again for each
// target.
void ZQAbstractServerData::AddRequestHeaders(URLRequest& request) const {
  // The session's identity, signature and device facts go only to the SDK's own hosts over
  // HTTPS; a page's remote image or link to any other host learns nothing about the player.
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session != nullptr && ZQPrivateSession::isSessionHostUrl(request.url))
    session->addHeadersToURLRequest(request);
  if (_dataType == kUIDescriptionType && _uiViewType == 2)
    request.SetHeader("x-lantrel-uiview", "lantrel-tab");
  addUserAgentToHeaders(request);
}

void ZQAbstractServerData::initiatePostWithDelegate(ZQServerDataHTTPDelegate* delegate) {
  // The pointer is not owned: the delegate has to outlive the request, or clearDelegate must be
  // called first.
  _httpDelegate = delegate;
  // The flag stays set after the post ends, and it is archived if the object has a URL.
  if (_dataType == kUIDescriptionType) _doNotCacheOverride = true;
  StartRequest("POST", delegate);
}

void ZQAbstractServerData::initiateGetWithDelegate(ZQServerDataHTTPDelegate* delegate) {
  _httpDelegate = delegate;
  StartRequest("GET", delegate);
}

std::string ZQAbstractServerData::requestDescription() const {
  const std::string method = _requestMethod.empty() ? std::string("request") : _requestMethod;
  if (!_url) return method + " without a URL";
  return method + " " + _url->scheme() + "://" + _url->hostAndPort() + _url->path();
}

void ZQAbstractServerData::logGaveUp() const {
  ZQLog(std::string(kLantrelErrorPrefix) + "Gave up on " + requestDescription() + ": " +
        (_lastFailureReason.empty() ? std::string("it failed") : _lastFailureReason));
}

// Ends in one of two ways. With a connection it returns at once and the callbacks report the
// result later. Without one it reports ZQNetworkOpFailed to the delegate before returning, so the
// caller must be ready for that call while still inside its own initiate call.
void ZQAbstractServerData::StartRequest(const std::string& method,
                                        ZQServerDataHTTPDelegate* delegate) {
  // Counts each try, including one that finds no URL or gets no connection.
  ++_networkOpAttemptCount;
  _requestMethod = method;
  _lastFailureReason.clear();
  _acceptedBeforeFailure = false;
  std::shared_ptr<URLConnection> connection;
  if (_url) {
    URLRequest request;
    request.url = *_url;
    request.method = method;
    const IntegrationSettings& settings = GetIntegrationSettings();
    request.caFile = settings.caFile;
    request.maxBodyBytes = settings.maxResponseBytes;
    if (method == "POST") {
      // A prepared body takes precedence over the object's own JSON. The JSON is built without the
      // internal part, so the priority and the cache flag stay on the device.
      if (_postData) {
        request.body = *_postData;
      } else {
        const std::string envelope = JSONRepresentation();
        request.body.assign(envelope.begin(), envelope.end());
      }
      addContentTypeToHeaders(request);
    } else {
      request.SetHeader("Content-Type", "application/json");
    }
    AddRequestHeaders(request);
    connection = URLConnection::Start(std::move(request), this, ZQGetMainRunLoop());
  }
  _urlConnection = connection;
  if (connection) {
    _networkOpInProgress = true;
    // An existing buffer, even an empty one, marks that a body is expected;
    // connectionDidReceiveData cancels the connection when there is none.
    _receivedData.emplace();
    return;
  }
  _lastFailureReason = _url ? "no connection could be started" : "it has no URL";
  if (delegate != nullptr)
    delegate->serverDataFinishedNetworkOpWithStatus(*this, ZQNetworkOpFailed);
}

// Leaves neither connection nor delegate behind, so a second call, such as the destructor's, does
// nothing more.
void ZQAbstractServerData::clearDelegate() {
  if (_urlConnection) _urlConnection->Cancel();
  _urlConnection.reset();
  _httpDelegate = nullptr;
}

// A session header added elsewhere has to be added to this list too, or a redirect could carry it
// to another host.
std::optional<URLRequest> ZQAbstractServerData::connectionWillSendRequest(URLConnection&,
                                                                          URLRequest request,
                                                                          const URLResponse&) {
  // The header rule holds for the redirect's target too: a redirect to another host does not
  // take the session's headers with it.
  for (const char* name :
       {"x-lantrel-appid", "x-lantrel-uuid", "x-lantrel-udid", "x-lantrel-userid",
        "x-lantrel-uname", "x-lantrel-secret", "x-lantrel-appversion", "x-lantrel-sdkname",
        "x-lantrel-lantrelversion", "x-lantrel-gcid", "x-lantrel-gcalias", "x-lantrel-gcsecret",
        "x-lantrel-themecaps", "x-lantrel-connection"})
    request.RemoveHeader(name);
  // Runs after the removal and judges the new URL: a session host gets its headers back, other
  // hosts do not.
  AddRequestHeaders(request);
  return request;
}

void ZQAbstractServerData::connectionDidReceiveResponse(URLConnection&,
                                                        const URLResponse& response) {
  _urlResponse = response;
  // Each response starts the body afresh, so bytes that came with an earlier one are not mixed
  // into it.
  if (_receivedData) _receivedData->clear();
}

void ZQAbstractServerData::connectionDidReceiveData(URLConnection& connection, const uint8_t* data,
                                                    size_t size) {
  // No buffer means that no request is being collected, so the rest of the transfer is dropped.
  if (!_receivedData) {
    connection.Cancel();
    _urlConnection.reset();
    return;
  }
  _receivedData->insert(_receivedData->end(), data, data + size);
}

// Works out the status, the logged reason and _acceptedBeforeFailure while the response is still
// there, then clears the request's state and calls the delegate last.
void ZQAbstractServerData::connectionDidFailWithError(URLConnection&, const URLError& error) {
  const int status = _urlResponse && _urlResponse->isHttp && _urlResponse->statusCode == 404
                         ? ZQNetworkOpNotFound
                         : ZQNetworkOpFailed;
  ZQDebugLog(ZQFormat("[ZQAbstractServerData] request for %s failed: %s",
                      requestDescription().c_str(), error.description.c_str()));
  const bool answered = _urlResponse && _urlResponse->isHttp;
  const int answer = answered ? _urlResponse->statusCode : 0;
  const char* kind;
  switch (error.code) {
    case URLError::kTimedOut:
      kind = "timed out";
      break;
    case URLError::kTooLarge:
      kind = "oversized body";
      break;
    case URLError::kNetworkLost:
      // A lost connection reads differently once a status line has arrived: the answer began but
      // its body is incomplete.
      kind = answered ? "body cut short" : "connection lost";
      break;
    case URLError::kCannotConnect:
      kind = "no connection";
      break;
    case URLError::kSecureConnectionFailed:
      kind = "secure connection failed";
      break;
    default:
      kind = "failed";
  }
  // A lost connection after a 200 gives "body cut short after HTTP status 200 (...)"; a timeout
  // with no answer gives "timed out (...)".
  _lastFailureReason =
      answered ? ZQFormat("%s after HTTP status %d (%s)", kind, answer, error.description.c_str())
               : ZQFormat("%s (%s)", kind, error.description.c_str());
  // A redirected null post is not the post that was sent, whatever answered it.
  _acceptedBeforeFailure = (answer == 200 || answer == 201 || answer == 202) &&
                           !(_dataType == kNullPostType && _url && _urlResponse->url != *_url);
  std::shared_ptr<URLConnection> ending = std::move(_urlConnection);  // alive to the end
  // Cleared before the delegate is called, because the delegate may start the next request on this
  // object and a later reset would wipe that request's state.
  _urlResponse.reset();
  _networkOpInProgress = false;
  _receivedData.reset();
  if (_httpDelegate != nullptr) _httpDelegate->serverDataFinishedNetworkOpWithStatus(*this, status);
}

void ZQAbstractServerData::connectionDidFinishLoading(URLConnection&) {
  // Zero stands for no HTTP answer, such as a response of another scheme, and counts as a success
  // below.
  const int httpStatus = _urlResponse && _urlResponse->isHttp ? _urlResponse->statusCode : 0;
  _networkOpInProgress = false;
  std::shared_ptr<URLConnection> ending = std::move(_urlConnection);
  // The delegate may let go of the last reference to this object, while members are still used
  // after its call.
  std::shared_ptr<ZQAbstractServerData> keep = weak_from_this().lock();
  const bool redirected = _urlResponse && _url && _urlResponse->url != *_url;
  int status;
  // The redirect test comes first, so a null post that ended at another URL is not a success even
  // with status 200. A 400 counts as a bad request only if the session exists and is2dotXOSVersion
  // holds; otherwise it is a server error.
  if (redirected && _dataType == kNullPostType)
    status = ZQNetworkOpRedirected;
  else if (httpStatus == 0 || httpStatus == 200 || httpStatus == 201 || httpStatus == 202)
    status = ZQNetworkOpSuccess;
  else if (httpStatus == 410)
    status = ZQNetworkOpGone;
  else if (httpStatus == 400)
    status = ZQPrivateSession::sharedInstance() != nullptr &&
                     ZQPrivateSession::sharedInstance()->is2dotXOSVersion()
                 ? ZQNetworkOpBadRequest
                 : ZQNetworkOpServerError;
  else
    status = ZQNetworkOpServerError;
  if (status == ZQNetworkOpSuccess) {
    ZQServerDataHTTPDelegate* delegate = _httpDelegate;
    // Taken off before the call, so that a delegate set during the call, for a next request, is
    // not erased afterwards.
    _httpDelegate = nullptr;
    if (delegate != nullptr) delegate->serverDataFinishedNetworkOpWithStatus(*this, status);
    // Done after the delegate call, so the delegate still sees the requested URL. The object then
    // takes the redirect's target as its own, and the entry cached for that target is dropped.
    if (redirected && _dataType == kUIDescriptionType) {
      ZQFetchManager::sharedInstance().clearUrlFromCache(_urlResponse->url.absoluteString());
      _url = _urlResponse->url;
    }
  } else {
    // Query and fragment of the target are left out, as in requestDescription.
    _lastFailureReason =
        status == ZQNetworkOpRedirected
            ? ZQFormat("redirected to %s://%s%s", _urlResponse->url.scheme().c_str(),
                       _urlResponse->url.hostAndPort().c_str(), _urlResponse->url.path().c_str())
            : ZQFormat("HTTP status %d", httpStatus);
    if (_httpDelegate != nullptr)
      _httpDelegate->serverDataFinishedNetworkOpWithStatus(*this, status);
  }
  _urlResponse.reset();
}

// Lets only server trust through to the challenge method below; other kinds are declined here.
bool ZQAbstractServerData::connectionCanAuthenticateAgainstProtectionSpace(URLConnection&,
                                                                           ProtectionSpace space) {
  return space == ProtectionSpace::kServerTrust;
}

ChallengeAnswer ZQAbstractServerData::connectionDidReceiveAuthenticationChallenge(
    URLConnection&, ProtectionSpace space) {
  // Server trust: the chain and the host name are validated as usual; nothing else is answered.
  return space == ProtectionSpace::kServerTrust ? ChallengeAnswer::kPerformDefaultHandling
                                                : ChallengeAnswer::kContinueWithoutCredential;
}
