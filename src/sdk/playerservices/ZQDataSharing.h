// The installation id and sign-in cookies shared between the publisher's applications: the record
// `ZQDataSharingData` (uuid and cookies with their timestamps, merged by fixed rules), the store
// protocol, the resolver `ZQDataSharing` that reads every store, merges what they hold and writes
// the result back to every ready store holding something else, and the store in the data store.
// Nothing in this edition creates a resolver: an integration that wants sharing makes one with its
// stores and hands it to the session.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/linux/CookieStorage.h"
#include "platform/linux/PlatformValue.h"

constexpr const char* kZQDataSharingStoreReady = "KZQDataSharingStoreReady";
constexpr const char* kZQDataSharingUpdated = "KZQDataSharingUpdated";
constexpr double kZQDataSharingStartupWait = 4.0;

// The cookie helpers of the record: "JSESSIONID" carries the security token; two cookies are
// equal when their properties are (the creation time is no property here).
std::optional<std::string> ZQCookieSecurityToken(const HttpCookie& cookie);
// The one security token of a cookie list: the service host's own "JSESSIONID" when there is
// one, else the first "JSESSIONID" (a ".host" or another path's cookie).
std::optional<std::string> ZQPreferredSecurityToken(const std::vector<HttpCookie>& cookies);
// A sign-in cookie ("JSESSIONID", "REMEMBER_ME", "SPRING_SECURITY_REMEMBER_ME_COOKIE") of the
// service host, set without or with a Domain attribute ("host" or ".host"). The cookie store
// shares and plants only these, and a change of identity deletes exactly these.
bool ZQIsSignInCookieOfServiceHost(const HttpCookie& cookie);
bool ZQCookiesEqual(const HttpCookie& a, const HttpCookie& b);
// ZQStorableCookie: the archivable cookie, its property dictionary under
// "ZQStorableCookie_properties". Decoding something else answers nothing.
PlatformValue ZQStorableCookieEncode(const HttpCookie& cookie);
std::optional<HttpCookie> ZQStorableCookieDecode(const PlatformValue& coded);

class ZQDataSharingData {
 public:
  static constexpr const char* kClassName = "ZQDataSharingData";

  std::optional<std::string> uuid;
  std::optional<double> uuidTimestamp;  // seconds since 2001
  std::optional<std::vector<HttpCookie>> cookies;
  std::optional<double> cookieTimestamp;  // seconds since 2001: the token's last change

  std::optional<std::string> securityTokenFromCookies() const;
  bool isEqual(const ZQDataSharingData* other) const;
  // Takes over what wins from other; false (and no change) when nothing was decided.
  bool mergeWithSharingStore(const ZQDataSharingData& other);
  std::string description() const;

  // The coded object: each set field under its "ZQDataSharingStore_…" key.
  PlatformValue encodeWithCoder() const;
  // Nothing unless coded is such an object; fields of the wrong kind read as absent.
  static std::optional<ZQDataSharingData> initWithCoder(const PlatformValue& coded);
};

// What every store answers; called on the main thread.
class ZQDataSharingStore {
 public:
  virtual ~ZQDataSharingStore() = default;
  virtual std::optional<ZQDataSharingData> dataFromStore() = 0;
  virtual void putDataToStore(const std::optional<ZQDataSharingData>& record) = 0;
  virtual void clearDataFromStore() = 0;
  virtual bool isReady() const = 0;
  // The class name, which keys the answers of one resolution.
  virtual const char* className() const = 0;
};

// The record in the data store under "ZQDataSharingStore_local".
class ZQLocalDataSharingStore : public ZQDataSharingStore {
 public:
  std::optional<ZQDataSharingData> dataFromStore() override;
  void putDataToStore(const std::optional<ZQDataSharingData>& record) override;  // saves
  void clearDataFromStore() override;                                            // no save
  bool isReady() const override { return true; }
  const char* className() const override { return "ZQLocalDataSharingStore"; }
};

// A store by its class name ("ZQLocalDataSharingStore", "ZQCloudDataSharingStore",
// "ZQKeychainDataSharingStore", "ZQCookieDataSharingStore"); nothing for another name.
std::shared_ptr<ZQDataSharingStore> ZQMakeDataSharingStore(const std::string& className);

class ZQDataSharing {
 public:
  using Element = std::variant<std::shared_ptr<ZQDataSharingStore>, std::string>;

  // initWithImplementationList: nothing (nil) makes a resolver without stores that is updated
  // at once; otherwise the stores in order, one resolution, and the start-up wait begins.
  explicit ZQDataSharing(const std::optional<std::vector<Element>>& list);
  ~ZQDataSharing();
  ZQDataSharing(const ZQDataSharing&) = delete;
  ZQDataSharing& operator=(const ZQDataSharing&) = delete;

  void injectImplementation(const std::shared_ptr<ZQDataSharingStore>& store);
  void injectImplementationString(const std::string& className);
  void dssStartupTimerExpired();
  bool isUpdated() const;
  void resolveDssImplementations() { attemptResolveOfDssImplementations(); }
  void clearStoreData();
  // Forgets the resolved record, so the next resolution starts from what the stores hold.
  void clearResolvedDataSharingStore();
  static std::string getUUID();
  static ZQDataSharingData newDataSharingStore();
  void attemptResolveOfDssImplementations();

  std::optional<std::string> uuid() const;
  std::optional<ZQDataSharingData> resolvedDataSharingStore() const;
  const std::vector<std::shared_ptr<ZQDataSharingStore>>& dssImplArray() const { return m_Stores; }
  bool timerHasExpired() const { return m_TimerHasExpired; }

 private:
  void dssImplementationUpdated(const void* sender);

  std::optional<ZQDataSharingData> m_Resolved;
  std::vector<std::shared_ptr<ZQDataSharingStore>> m_Stores;
  bool m_TimerHasExpired = false;
  uint64_t m_Timer = 0;
};
