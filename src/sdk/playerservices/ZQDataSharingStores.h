// The shared stores of the data-sharing record: a document "OriginIdentity" in the publisher's
// cloud container (`ZQCloudDataSharingStore` with its document `ZQLantrelDocument`), a keychain
// item of the shared access group (`ZQKeychainDataSharingStore`) and the sign-in cookies of the
// service host in the cookie storage (`ZQCookieDataSharingStore`).
//
// Privacy: the cloud document and the keychain item hold the sign-in cookies as they are, where
// the publisher's other applications read them, and the cookie store plants cookies read from
// those stores (only the service host's sign-in cookies). None of it runs unless an integration
// creates a resolver with these stores.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/CloudDocuments.h"
#include "playerservices/ZQDataSharing.h"
#include "playerservices/ZQKeychainWrapper.h"

constexpr const char* kZQCloudDocumentName = "OriginIdentity";

// The document: one keyed archive whose root is the record.
class ZQLantrelDocument : public CloudDocument {
 public:
  explicit ZQLantrelDocument(std::string path);
  std::vector<uint8_t> contentsForType() override;
  // Contents that are no archive of a record load as no record and answer false.
  bool loadFromContents(const std::vector<uint8_t>& contents) override;

  std::optional<ZQDataSharingData> dataSharingData;
};

class ZQCloudDataSharingStore : public ZQDataSharingStore {
 public:
  ZQCloudDataSharingStore();  // opens the document when a container exists
  ~ZQCloudDataSharingStore() override;

  void initCloudDocumentWithUrl();
  // The first container of the setting the platform knows; nothing when none.
  static std::optional<std::string> determineBestUbiquityContainer();
  void documentChangedStateNotification();
  void attemptDocumentConflictResolve();

  std::optional<ZQDataSharingData> dataFromStore() override;
  void putDataToStore(const std::optional<ZQDataSharingData>& record) override;
  void clearDataFromStore() override;
  bool isReady() const override { return m_DoneInitialOpen; }
  const char* className() const override { return "ZQCloudDataSharingStore"; }

  const std::optional<std::string>& ubiquityContainerUrl() const { return m_Container; }
  bool doneInitialOpen() const { return m_DoneInitialOpen; }
  bool resolvingConflict() const { return m_ResolvingConflict; }
  int currentDocumentState() const { return m_CurrentDocumentState; }
  ZQLantrelDocument* cloudDocument() const { return m_Document.get(); }

 private:
  void SaveDocument();

  std::optional<std::string> m_Container;
  bool m_DoneInitialOpen = false;
  bool m_ResolvingConflict = false;
  int m_CurrentDocumentState = CloudDocument::kClosed;
  std::unique_ptr<ZQLantrelDocument> m_Document;
  std::unique_ptr<ZQLantrelDocument> m_ConflictDocument;  // the version being opened
  std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// The record in the keychain item of service "datasharing", under the key "datasharing".
class ZQKeychainDataSharingStore : public ZQDataSharingStore {
 public:
  ZQKeychainDataSharingStore();
  std::optional<ZQDataSharingData> dataFromStore() override;
  void putDataToStore(const std::optional<ZQDataSharingData>& record) override;
  void clearDataFromStore() override;
  bool isReady() const override { return !m_Wrapper.failedAccessOnInit(); }
  const char* className() const override { return "ZQKeychainDataSharingStore"; }
  const ZQKeychainWrapper& wrapper() const { return m_Wrapper; }

 private:
  ZQKeychainWrapper m_Wrapper;
};

// The sign-in cookies of the service host (`ZQIsSignInCookieOfServiceHost`), with the time their
// security token was last seen to change. Only such cookies of a record are planted.
class ZQCookieDataSharingStore : public ZQDataSharingStore {
 public:
  // The cookie timestamp of a token never seen to change: 1970-01-01 00:00:01 UTC.
  static constexpr double kUnchangedTimestamp1970 = 1.0;

  std::optional<std::vector<HttpCookie>> cookiesFromCookieStore() const;
  static void storeCookiesInCookieStore(const std::vector<HttpCookie>& cookies);

  std::optional<ZQDataSharingData> dataFromStore() override;
  void putDataToStore(const std::optional<ZQDataSharingData>& record) override;
  void clearDataFromStore() override;
  bool isReady() const override { return true; }
  const char* className() const override { return "ZQCookieDataSharingStore"; }

  const std::optional<std::string>& lastSecurityToken() const { return m_LastToken; }
  const std::optional<double>& lastSecurityTokenChangeDate() const { return m_LastChange; }

 private:
  std::optional<std::string> m_LastToken;
  std::optional<double> m_LastChange;  // seconds since 2001
};
