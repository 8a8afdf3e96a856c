// The theme: the zip archive "<bundle>/<theme>.lantreltheme" whose files (skin descriptions and
// images) are extracted on first use into Caches/"lantrel_themes"/<theme>/<root folder>. It
// parses and caches skin descriptions, loads images with the double-resolution rule (halving a
// double-resolution PNG on disk the first time a single-resolution screen uses it), turns colour
// strings into colours, answers what the theme contains and builds the stock UI descriptions of
// the SDK's own dialogs. A theme named by an "http://" URL is read file by file over plain HTTP:
// only the integration (its own "theme" setting) can choose one, and such a theme is fetched
// without TLS.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/linux/PlatformNotifications.h"
#include "platform/linux/PlatformValue.h"
#include "viewkit/Bitmap.h"
#include "viewkit/Geometry.h"

class ZipArchive;
class ZQUIDescription;

using ZQImage = std::shared_ptr<viewkit::Bitmap>;
// A parsed skin description: the cached object itself, so a caller may change it in place.
using ZQSkin = std::shared_ptr<PlatformValue>;

constexpr const char* kLantrelThemeErrorDomain = "LantrelTheme";
constexpr const char* kLantrelErrorDomain = "Lantrel";

class ZQTheming {
 public:
  static ZQTheming& sharedInstance();
  static void releaseSharedInstance();
  ZQTheming();
  ~ZQTheming();
  ZQTheming(const ZQTheming&) = delete;
  ZQTheming& operator=(const ZQTheming&) = delete;

  // Theme set-up.
  std::optional<std::string> setCurrentTheme(const std::optional<std::string>& name);
  bool validateTheme(PlatformError* error);
  bool openZipTheme(const std::string& name, PlatformError* error);
  bool isThemeAvailableLocally(const std::string& name);
  std::string themeRootPath() const;
  std::string themePathWithDirectory(const std::string& name);
  std::string currentThemePath();
  static void deleteFilesInFolder(const std::string& path);
  const std::optional<std::string>& currentTheme() const { return m_CurrentTheme; }
  bool currentThemeIsHttp() const { return m_CurrentThemeIsHttp; }
  const std::string& themeRootDirectory() const { return m_ThemeRootDirectory; }

  // Files. A relative path with a ".." component or a leading "/" names no theme file.
  std::optional<std::vector<uint8_t>> getDataFromThemeForFilePath(const std::string& path,
                                                                  bool autoUnzip,
                                                                  bool reportErrors = true);
  bool unzipThemeItemToLocalStore(const std::string& entryPath, PlatformError* error);

  // Skins.
  ZQSkin getSkinDescription(const std::string& skinId, bool reportErrors = true);
  static const PlatformValue* itemForId(const std::string& itemId, const PlatformValue* skin);
  static bool itemIsStretchy(const PlatformValue* skin);
  // "x", "y", "w", "h" as floats (numbers or numeric strings); a missing key takes the null
  // rectangle's component (x and y +infinity, width and height 0).
  static viewkit::Rect dimensionsFromItem(const PlatformValue* item);
  ZQSkin getMasterDictionary();

  // Images.
  ZQImage getImageFromPath(const std::optional<std::string>& path);
  static std::string at2xStringFromPath(const std::string& path);
  ZQImage doGetImageFromPaths(const std::vector<std::string>& paths);
  ZQImage doGetImageFromPath(const std::string& path, bool autoUnzip, bool reportErrors = true);
  bool deviceIsDoubleResolution();
  static ZQImage resizeImage(const viewkit::Bitmap& image, const viewkit::Rect& thumbRect);
  static ZQImage resize2xImage(const viewkit::Bitmap& image);
  // The main-thread step of the single-resolution rule: halves the file for d, writes it for q
  // and, when that worked, deletes d.
  void resizeThemeImage(const std::string& q, const std::string& d);
  // How many compressed bytes the image loads decoded (the draw benchmark reads it); a picture
  // decoded once is kept (see m_ImageCache) until its file changes or the theme does.
  size_t decodedBytes() const { return m_DecodedBytes; }
  // Tests of the request headers and the tab prefetch set the capabilities directly.
  void SetCapsForTests(std::optional<std::string> caps) { m_ThemeCapsCache = std::move(caps); }

  // Colours and the master configuration.
  viewkit::Color uiColorFromString(const std::optional<std::string>& text);
  static viewkit::Color uiColorFromRGBString(const std::string& text);
  std::optional<viewkit::Color> getMasterConfigShortcutColorFromId(const std::string& key);
  viewkit::Color getMasterConfigTableBackgroundColour();
  viewkit::Color getMasterConfigTableHeaderColour();
  int getMasterConfigTableSeparatorStyle();
  viewkit::Color getMasterConfigTableItemSeparatorColor();
  int getMasterConfigTableHeaderHeight();
  int getMasterConfigScrollIndicatorStyle();

  // Questions about the theme.
  bool statusBarSkinInTheme();
  bool backgroundImageInTheme();
  ZQImage getThemeBackgroundFromPath(const std::string& skinId, const std::string& itemId);
  ZQImage getIPadBackgroundImageForTheme();
  ZQImage getBackgroundImageForTheme(bool global);
  std::optional<std::string> themeCapsString();
  bool shouldAutorotateToInterfaceOrientationStockAnswer(int orientation);

  // Stock UI descriptions.
  std::shared_ptr<ZQUIDescription> uiDescriptionForElement(PlatformValue element,
                                                           const std::string& type);
  std::shared_ptr<ZQUIDescription> uiDescriptionForTwoButtonDialogWithTitle(
      const std::string& title, const std::string& body, const std::string& button1,
      const std::string& button2);
  std::shared_ptr<ZQUIDescription> uiDescriptionForOneButtonDialogWithTitle(
      const std::string& title, const std::string& body, const std::string& button1);
  std::shared_ptr<ZQUIDescription> uiDescriptionForSplashDialog();
  std::shared_ptr<ZQUIDescription> uiDescriptionForPopupWithTitle(const std::string& title,
                                                                  const std::string& body);
  std::shared_ptr<ZQUIDescription> uiDescriptionForFullScreenSplashAsLandscape(bool landscape);
  std::shared_ptr<ZQUIDescription> uiDescriptionForNoConnection();
  static void addBackButttonBarToUiDescription(ZQUIDescription* description);
  void addBadgeDescriptionWithValue(int, const std::string&, ZQUIDescription*) {}

 private:
  std::optional<std::vector<uint8_t>> DownloadThemeFile(const std::string& path) const;
  std::string EntryName(const std::string& path) const;
  static bool IsSafeRelativePath(const std::string& path);

  ZQSkin m_MasterDictionary;
  std::optional<std::string> m_CurrentTheme;
  std::optional<std::string> m_CurrentThemePath;
  bool m_CurrentThemeIsHttp = false;
  int m_DeviceIsDoubleResolution = 0;
  std::vector<std::pair<std::string, ZQSkin>> m_SkinDescriptionCache;
  // Skins the current theme has neither extracted nor in its archive: asked again and again
  // (the pull tab's optional overlay skins), they are not looked for again until the theme
  // changes.
  std::unordered_set<std::string> m_MissingSkins;
  std::optional<std::string> m_ThemeCapsCache;
  std::unique_ptr<ZipArchive> m_ZipArchive;
  std::string m_ThemeRootDirectory;
  size_t m_DecodedBytes = 0;
  // Decoded theme pictures by the path they were read from, up to kImageCacheBytes of pixels:
  // a page redraws the same few pictures on every pass.
  static constexpr size_t kImageCacheBytes = 8u << 20;
  std::map<std::string, ZQImage> m_ImageCache;
  size_t m_ImageCachePixelBytes = 0;
};
