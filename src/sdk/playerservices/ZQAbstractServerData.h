// A server-data object: what the SDK exchanges with its service (pages, images, records, tokens,
// player data, posts), with its data dictionary, URL, fetch priority and cache flags, its JSON
// envelope and archive form, and its one HTTP request at a time (a POST of the object or a GET
// of its URL) ending in exactly one call of its delegate. Main thread (the queue archives and the
// session's last analytics post use it from their own thread, never at the same time).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/Image.h"
#include "platform/linux/PlatformValue.h"
#include "platform/linux/URL.h"
#include "platform/linux/URLConnection.h"

class ZQAbstractServerData;

// The transport's verdict on a request (1 is never produced).
enum ZQNetworkOpStatus {
  ZQNetworkOpSuccess = 0,
  ZQNetworkOpFailed = 2,
  ZQNetworkOpServerError = 3,
  ZQNetworkOpNotFound = 4,
  ZQNetworkOpGone = 5,
  ZQNetworkOpRedirected = 6,
  ZQNetworkOpBadRequest = 7,
};

// The post and fetch queues.
class ZQServerDataHTTPDelegate {
 public:
  virtual ~ZQServerDataHTTPDelegate() = default;
  virtual void serverDataFinishedNetworkOpWithStatus(ZQAbstractServerData& data, int status) = 0;
};

// "ZQAbstractServerData noinit": unusable envelope text.
class ZQServerDataException : public std::runtime_error {
 public:
  explicit ZQServerDataException(const std::string& reason)
      : std::runtime_error(reason), name("ZQAbstractServerData noinit") {}
  std::string name;
};

class ZQAbstractServerData : public URLConnectionDelegate,
                             public std::enable_shared_from_this<ZQAbstractServerData> {
 public:
  static constexpr const char* kClassName = "ZQAbstractServerData";
  static constexpr const char* kCodingKey = "ZQAbstractServerData";
  static constexpr const char* kImageCodingKey = "ZQAbstractServerData_image";

  ZQAbstractServerData();  // init: time stamp now, view type 0
  ~ZQAbstractServerData() override;

  static int dataTypeFromString(const std::string& text);
  static std::string stringFromDataType(int type);
  // Throws ZQServerDataException for nothing, empty or unparsable text; nothing for an envelope
  // without "meta" or of an unknown type.
  static std::shared_ptr<ZQAbstractServerData> serverDataFromJSONData(
      const std::optional<std::string>& text, const std::vector<uint8_t>* imageData = nullptr);

  std::string JSONRepresentation() const { return JSONRepresentationWithInternal(false); }
  std::string JSONRepresentationWithInternal(bool withInternal) const;
  std::shared_ptr<ZQAbstractServerData> serverDataFromUpdatedData();
  bool updatedDataAvailable() const;
  bool dataAvailable() const;
  bool doNotCache() const { return _doNotCacheOverride; }
  int fetchComparator(const ZQAbstractServerData& other) const;
  bool isEqual(const ZQAbstractServerData& other) const;
  std::string description() const;
  // The archived form: a coded object with the envelope (internal part included) and, for a
  // decoded image, the received bytes.
  PlatformValue encodeWithCoder() const;
  // The object the archive describes, typed by its envelope; an untyped object (type 0, no URL,
  // no data) when the envelope is unusable.
  static std::shared_ptr<ZQAbstractServerData> initWithCoder(const PlatformValue& coded);

  // HTTP.
  void initiatePostWithDelegate(ZQServerDataHTTPDelegate* delegate);
  void initiateGetWithDelegate(ZQServerDataHTTPDelegate* delegate);
  void addUserAgentToHeaders(URLRequest& request) const;
  void addContentTypeToHeaders(URLRequest& request) const;
  void clearDelegate();
  // The last request for the log: its method and URL without query or fragment (which can
  // carry signatures and the player's identity), e.g. "POST https://host/analytics/x".
  std::string requestDescription() const;
  // Logs, always, that the queue gave up on the last request, and why.
  void logGaveUp() const;

  // The connection's events (on the thread that started the request).
  std::optional<URLRequest> connectionWillSendRequest(URLConnection& connection, URLRequest request,
                                                      const URLResponse& redirect) override;
  void connectionDidReceiveResponse(URLConnection& connection,
                                    const URLResponse& response) override;
  void connectionDidReceiveData(URLConnection& connection, const uint8_t* data,
                                size_t size) override;
  void connectionDidFailWithError(URLConnection& connection, const URLError& error) override;
  void connectionDidFinishLoading(URLConnection& connection) override;
  bool connectionCanAuthenticateAgainstProtectionSpace(URLConnection& connection,
                                                       ProtectionSpace space) override;
  ChallengeAnswer connectionDidReceiveAuthenticationChallenge(URLConnection& connection,
                                                              ProtectionSpace space) override;

  int _dataType = 0;
  std::optional<PlatformValue> _mainDataDictionary;
  std::optional<double> _timeStamp;  // seconds since 1970
  std::optional<URL> _url;
  std::optional<URL> _sourceUrl;
  std::optional<URLResponse> _urlResponse;
  ZQServerDataHTTPDelegate* _httpDelegate = nullptr;  // not retained
  int _networkOpAttemptCount = 0;
  bool _networkOpInProgress = false;
  uint32_t _fetchPriority = 0;
  std::optional<std::vector<uint8_t>> _receivedData;
  std::shared_ptr<URLConnection> _urlConnection;
  bool _freshThisSession = false;
  bool _placeInPermanentCache = false;
  bool _doNotCacheOverride = false;
  std::shared_ptr<Image> _image;
  std::optional<std::vector<uint8_t>> _postData;
  int _uiViewType = 0;
  // Why the last request failed ("" after a success); not archived.
  std::string _lastFailureReason;
  // The last request failed after the service had answered it with 200, 201 or 202: the
  // service took what was sent, only the rest of its answer was lost. Not archived.
  bool _acceptedBeforeFailure = false;

 protected:
  // For the classes whose initialisers skip the base init (no time stamp).
  struct NoInit {};
  explicit ZQAbstractServerData(NoInit) {}

 private:
  void StartRequest(const std::string& method, ZQServerDataHTTPDelegate* delegate);
  void AddRequestHeaders(URLRequest& request) const;
  void EndWith(int status);
  std::string _requestMethod;  // of the last request
};

// The class of a type number, made as the envelope reader makes it; nothing for other numbers.
std::shared_ptr<ZQAbstractServerData> ZQMakeServerDataOfType(int type);
// Decodes PNG or JPEG bytes; nothing when they are neither.
std::shared_ptr<Image> ZQDecodeImage(const std::vector<uint8_t>& bytes);
