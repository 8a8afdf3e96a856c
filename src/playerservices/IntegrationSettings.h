// The integration's configuration of the player-services SDK, fixed in the application and given
// to the SDK once: application id, theme name, secret key, the player-services and telemetry
// host names and the device-registration and page base URLs. Read from the bundle's
// "PlayerServices.txt" ("key value" lines: app_id, theme, secret_key, service_host,
// telemetry_host, device_registration_url, page_base_url; "#" starts a comment). A bundle
// without the file has no player-services integration. The secret key is never logged.
#pragma once

#include <string>

struct IntegrationSettings {
  std::string appId;
  std::string theme;
  std::string secretKey;
  std::string serviceHost = "services.lantrel.example";
  std::string telemetryHost = "telemetry.lantrel.example";
  std::string deviceRegistrationBaseUrl = "https://services.lantrel.example/lantrel/";
  std::string pageBaseUrl = "https://services.lantrel.example/lite/";

  // False when the file is missing; unknown keys and malformed lines are refused with error set.
  bool LoadFromFile(const std::string& path, std::string* error);
  static std::string BundleFilePath(const std::string& bundlePath) {
    return bundlePath + "/PlayerServices.txt";
  }
};

// The settings the SDK runs with (defaults until the integration installs its own).
IntegrationSettings& GetIntegrationSettings();
