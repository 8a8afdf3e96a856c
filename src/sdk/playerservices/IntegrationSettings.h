// The integration's configuration of the player-services SDK, fixed in the application and given
// to the SDK once: application id, theme name, secret key, the four signature salts shared with
// the server, the player-services and telemetry host names (a host may carry ":port"), the
// device-registration and page base URLs, the two keychain access groups, the certificate
// authorities trusted for HTTPS and the largest response body accepted. Read from the bundle's
// "PlayerServices.txt" ("key value" lines: app_id, theme, secret_key, salt_1 ... salt_4,
// service_host, telemetry_host, device_registration_url, page_base_url, keychain_group_1,
// keychain_group_2, ca_file, max_response_bytes, affiliate_click_hosts, bundle_name,
// bundle_version; "#" starts a comment). A bundle without the file has no player-services
// integration. The secret key and the salts are never logged.
#pragma once

#include <string>
#include <vector>

struct IntegrationSettings {
  std::string appId;
  std::string theme;
  std::string secretKey;
  std::string serviceHost = "services.lantrel.example";
  std::string telemetryHost = "telemetry.lantrel.example";
  std::string deviceRegistrationBaseUrl = "https://services.lantrel.example/lantrel/";
  std::string pageBaseUrl = "https://services.lantrel.example/lite/";
  std::string salt1, salt2, salt3, salt4;
  std::string keychainGroup1 = "brevantix.shared";
  std::string keychainGroup2 = "team.shared";
  std::string caFile;  // empty: the system's certificate authorities
  size_t maxResponseBytes = 16u << 20;
  // The affiliate networks' click hosts: a "lantrel-http://" link to one of them is followed
  // through its redirects to the store link ("affiliate_click_hosts", comma-separated).
  std::vector<std::string> affiliateClickHosts;
  // The cloud containers tried in order for the shared data document, and the support page the
  // log names when none is available.
  std::vector<std::string> cloudContainers = {"iCloud.com.brevantix.shared", "test1", "test3"};
  std::string cloudSupportPage = "https://support.lantrel.example/icloud";
  // The application bundle's name and version ("CFBundleName", "CFBundleVersion").
  std::string bundleName = "KorvaPlayer";
  std::string bundleVersion = "1.0";

  // False when the file is missing; unknown keys and malformed lines are refused with error set.
  bool LoadFromFile(const std::string& path, std::string* error);
  static std::string BundleFilePath(const std::string& bundlePath) {
    return bundlePath + "/PlayerServices.txt";
  }
};

// The settings the SDK runs with (defaults until the integration installs its own).
IntegrationSettings& GetIntegrationSettings();
