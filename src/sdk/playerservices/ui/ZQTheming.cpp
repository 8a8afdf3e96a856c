/*
 * Opens a theme, either a bundled archive or an HTTP location, and turns its files into skins,
 * images, colours and stock dialog descriptions. File requests go through
 * getDataFromThemeForFilePath(), which downloads, or reads the extracted copy and falls back to
 * the archive. Parsed skins and decoded images are cached on top of that, and the "master" skin
 * supplies the table settings and named colours. setCurrentTheme() has to succeed first, since
 * skins are refused while no theme is set.
 */
#include "playerservices/ui/ZQTheming.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/DeviceInfo.h"
#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/BundleStrings.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/URLConnection.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

std::mutex gThemingLock;
std::unique_ptr<ZQTheming> gTheming;

const char* const kThemeScheme = "theme://";

std::optional<std::string> ThemeStringOf(const PlatformValue* value) {
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

// An empty file counts as read and gives an empty vector, so callers that need content test for
// emptiness as well as for failure.
bool ReadBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The code is 1 for all the file errors reported through here; the text and the path tell them
// apart. A caller that wants no details passes null.
void SetThemeError(PlatformError* error, const char* text, const std::string& path) {
  if (error == nullptr) return;
  error->domain = kLantrelErrorDomain;
  error->code = 1;
  error->localizedDescription = LocalizedBundleString(GetAppBundlePath(), text);
  error->filePath = path;
}

// Collects the body of one synchronous download.
class ThemeDownload : public URLConnectionDelegate {
 public:
  void connectionDidReceiveResponse(URLConnection&, const URLResponse& response) override {
    status = response.statusCode;
  }
  void connectionDidReceiveData(URLConnection&, const uint8_t* data, size_t size) override {
    body.insert(body.end(), data, data + size);
  }
  void connectionDidFailWithError(URLConnection&, const URLError&) override { done = true; }
  void connectionDidFinishLoading(URLConnection&) override {
    // Finishing is not enough for success: an error page also arrives as a complete body, so the
    // status must be from 200 to 299. With no response seen, status stays 0 and the download
    // counts as failed.
    done = true;
    ok = status >= 200 && status < 300;
  }
  std::vector<uint8_t> body;
  int status = 0;
  bool done = false;
  bool ok = false;
};

}  // namespace

// The lock covers creating and releasing the object, not the work done through the reference. That
// reference dangles once releaseSharedInstance() has run, so callers should fetch it again rather
// than store it.
ZQTheming& ZQTheming::sharedInstance() {
  std::lock_guard<std::mutex> lock(gThemingLock);
  if (gTheming == nullptr) gTheming = std::make_unique<ZQTheming>();
  return *gTheming;
}

void ZQTheming::releaseSharedInstance() {
  std::lock_guard<std::mutex> lock(gThemingLock);
  gTheming.reset();
}

ZQTheming::ZQTheming() { m_SkinDescriptionCache.reserve(30); }
ZQTheming::~ZQTheming() = default;

// Theme set-up -------------------------------------------------------------------------------

std::optional<std::string> ZQTheming::setCurrentTheme(const std::optional<std::string>& name) {
  ZQRecordCall("ZQTheming.setCurrentTheme " + name.value_or("(nil)"));
  // An absent name is a plain query, and naming the current theme again does no work. The return
  // value is the theme in force, so after a failed switch the caller gets the previous name back,
  // not the one it asked for.
  if (!name || name == m_CurrentTheme) return m_CurrentTheme;
  // rfind with position 0 can match at the very start only, which makes this a prefix test. A name
  // without that prefix is looked up as an archive in the app bundle.
  if (name->rfind("http://", 0) == 0) {
    m_MissingSkins.clear();
    m_CurrentThemeIsHttp = true;
    m_CurrentTheme = name;
  } else {
    PlatformError error;
    if (openZipTheme(*name, &error)) {
      // The name has to be stored before currentThemePath() runs, because the path is built from
      // it and then kept. Computing it at once also matters to themeCapsString(), which gives no
      // answer while the path is unset.
      m_CurrentTheme = name;
      currentThemePath();  // the opened theme's folder is the current theme path from now on
    } else {
      ZQLog(ZQFormat("%s Unable to open the zip for theme '%s' - %s %s", kLantrelErrorPrefix,
                     name->c_str(), error.localizedDescription.value_or("").c_str(),
                     error.filePath.value_or("").c_str()));
    }
  }
  // The extracted root folder exists only once a first file came out of the archive: without
  // it, every extracted theme is stale and goes.
  if (!isThemeAvailableLocally(*name)) deleteFilesInFolder(themeRootPath());
  return m_CurrentTheme;
}

// Code 2 means that no theme was set; code 1 means that the "master" skin is absent, undecodable
// or has no entries. The error is filled in on failure alone.
bool ZQTheming::validateTheme(PlatformError* error) {
  ZQRecordCall("ZQTheming.validateTheme");
  const char* text = nullptr;
  int code = 0;
  if (!m_CurrentTheme) {
    text = "The theme is not setup";
    code = 2;
  } else {
    ZQSkin master = getMasterDictionary();
    if (master == nullptr || master->GetEntries().empty()) {
      text = "The theme master dictionary data is missing";
      code = 1;
    }
  }
  if (text == nullptr) return true;
  if (error != nullptr) {
    error->domain = kLantrelThemeErrorDomain;
    error->code = code;
    error->localizedDescription = LocalizedBundleString(GetAppBundlePath(), text);
  }
  return false;
}

bool ZQTheming::openZipTheme(const std::string& name, PlatformError* error) {
  std::error_code ignored;
  if (!isThemeAvailableLocally(name)) fs::create_directories(themeRootPath() + "/" + name, ignored);
  // A theme named "dark" is expected as "dark.lantreltheme" directly in the app bundle.
  const std::string archive = GetAppBundlePath() + "/" + name + ".lantreltheme";
  if (!fs::is_regular_file(archive, ignored)) {
    SetThemeError(error, "Unable to find theme file", archive);
    return false;
  }
  // The reader replaces the current one only once it has opened: a theme that fails to open
  // keeps the current theme readable.
  auto reader = std::make_unique<ZipArchive>();
  if (!reader->UnzipOpenFile(archive)) {
    SetThemeError(error, "Unable to open theme file", archive);
    return false;
  }
  m_ZipArchive = std::move(reader);
  // Missing skins and images are remembered by their path inside the theme, and two themes may use
  // the same path. Without this reset, the new theme could be answered with the old one's image or
  // be told that a skin is absent.
  m_MissingSkins.clear();
  m_ImageCache.clear();
  m_ImageCachePixelBytes = 0;
  m_ThemeRootDirectory = m_ZipArchive->rootDirectory();
  // The stored path still contains the old name and root folder. Clearing it makes
  // currentThemePath() build a new one, which must wait until setCurrentTheme() has stored the new
  // name.
  m_CurrentThemePath.reset();
  return true;
}

bool ZQTheming::isThemeAvailableLocally(const std::string& name) {
  return IsFolder(themePathWithDirectory(name));
}

std::string ZQTheming::themeRootPath() const { return GetUserCachesFolder() + "/lantrel_themes"; }

// The folder of the named theme; only the current theme's is kept, so that asking about another
// theme never answers with the current one's folder.
std::string ZQTheming::themePathWithDirectory(const std::string& name) {
  return themeRootPath() + "/" + name + "/" + m_ThemeRootDirectory;
}

// Built on first use and kept until openZipTheme() clears it. Changing the theme name or the root
// folder without that reset would leave reads pointing at the former folder.
std::string ZQTheming::currentThemePath() {
  if (!m_CurrentThemePath) m_CurrentThemePath = themePathWithDirectory(m_CurrentTheme.value_or(""));
  return *m_CurrentThemePath;
}

// remove_all takes the folder itself along with its contents, and a path to a single file works
// too, as resizeThemeImage() relies on. Errors are dropped.
void ZQTheming::deleteFilesInFolder(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Files --------------------------------------------------------------------------------------

bool ZQTheming::IsSafeRelativePath(const std::string& path) {
  // Paths come from server pages as well as from skins: one that climbs out of the theme's
  // folder or starts at the root names no theme file.
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  size_t start = 0;
  // Separators of both kinds split the path, and a whole segment must equal ".." to be refused:
  // "a/../b" fails, while "a..b/c" passes. The loop ends because start moves past the separator
  // found, or past the end of the path.
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string ZQTheming::EntryName(const std::string& path) const {
  // An archive without a root folder keeps its files at the top: the entry is the path itself.
  return m_ThemeRootDirectory.empty() ? path : m_ThemeRootDirectory + "/" + path;
}

// Blocks the caller while a private run loop drives the transfer. The theme name serves as the
// base address, so m_CurrentTheme must be set. A bad address, a failed transfer, a status outside
// 2xx or a wait that ends early all give an empty result.
std::optional<std::vector<uint8_t>> ZQTheming::DownloadThemeFile(const std::string& path) const {
  const std::optional<URL> url = URL::Parse(*m_CurrentTheme + "/" + path);
  if (!url) return std::nullopt;
  RunLoop loop;
  ThemeDownload download;
  URLRequest request;
  request.url = *url;
  // The connection works with the addresses of download and loop. It is declared after both, so
  // this function lets go of it before they are destroyed.
  std::shared_ptr<URLConnection> connection = URLConnection::Start(request, &download, &loop);
  if (connection == nullptr) return std::nullopt;
  while (!download.done && !loop.IsStopped())
    if (!loop.RunOnce(request.timeoutSeconds)) break;
  if (!download.ok) return std::nullopt;
  return download.body;
}

// The path check comes first so that it covers downloads as well as disk reads. For an archive
// theme the extracted copy wins over the archive, which is how a file rewritten by
// resizeThemeImage() takes effect. autoUnzip set to false limits the search to files already on
// disk.
std::optional<std::vector<uint8_t>> ZQTheming::getDataFromThemeForFilePath(const std::string& path,
                                                                           bool autoUnzip, bool) {
  if (!IsSafeRelativePath(path)) return std::nullopt;
  if (m_CurrentThemeIsHttp) return DownloadThemeFile(path);
  const std::string file = currentThemePath() + "/" + path;
  std::vector<uint8_t> bytes;
  if (ReadBytes(file, &bytes)) return bytes;
  if (!autoUnzip || m_ZipArchive == nullptr) return std::nullopt;
  // The entry name carries the archive's root folder, so the target is the theme's folder without
  // it. With theme "dark" and root "files", entry "files/master.ctd" is unpacked under "dark" and
  // read back as "dark/files/master.ctd". The second read, not the extraction's result, decides
  // whether the file was found.
  m_ZipArchive->UnzipSpecifiedFile(EntryName(path),
                                   themeRootPath() + "/" + m_CurrentTheme.value_or(""), false);
  if (ReadBytes(file, &bytes)) return bytes;
  return std::nullopt;
}

bool ZQTheming::unzipThemeItemToLocalStore(const std::string& entryPath, PlatformError* error) {
  if (m_ZipArchive == nullptr || !IsSafeRelativePath(entryPath) ||
      !m_ZipArchive->UnzipSpecifiedFile(
          EntryName(entryPath), themeRootPath() + "/" + m_CurrentTheme.value_or(""), false)) {
    SetThemeError(error, "Unable to unzip theme file", entryPath);
    return false;
  }
  return true;
}

// Skins --------------------------------------------------------------------------------------

ZQSkin ZQTheming::getSkinDescription(const std::string& skinId, bool reportErrors) {
  if (!m_CurrentTheme) return nullptr;
  // The cache is a short list searched in order. The skin handed out is shared with it, so a
  // change made through one holder is seen by the others.
  for (const auto& [id, skin] : m_SkinDescriptionCache)
    if (id == skinId) return skin;
  if (m_MissingSkins.count(skinId) != 0) return nullptr;
  std::optional<std::vector<uint8_t>> bytes =
      getDataFromThemeForFilePath(skinId + ".ctd", true, reportErrors);
  if (!bytes || bytes->empty()) {
    // A theme read over HTTP may only have failed to answer: it is asked again next time.
    if (!m_CurrentThemeIsHttp) m_MissingSkins.insert(skinId);
    return nullptr;
  }
  std::string error;
  std::optional<PlatformValue> parsed =
      ZQJSONRead(std::string(bytes->begin(), bytes->end()), &error);
  // Content that is not a dictionary is put neither in the cache nor among the missing skins, so
  // the next request reads it and logs again. Callers may therefore use Find() on a returned skin
  // without checking its kind.
  if (!parsed || !parsed->IsDictionary()) {
    ZQLog(ZQFormat("%s [ZQTheming] Unable to decode JSON data from %s\n%s", kLantrelErrorPrefix,
                   skinId.c_str(), parsed ? "" : error.c_str()));
    return nullptr;
  }
  ZQSkin skin = std::make_shared<PlatformValue>(std::move(*parsed));
  m_SkinDescriptionCache.emplace_back(skinId, skin);
  return skin;
}

// The pointer returned points into the skin and is valid while that skin lives. An item whose id
// is absent or not a string compares unequal to any itemId, and the first of several items with
// the same id wins.
const PlatformValue* ZQTheming::itemForId(const std::string& itemId, const PlatformValue* skin) {
  if (skin == nullptr || !skin->IsDictionary()) return nullptr;
  const PlatformValue* items = skin->Find("items");
  if (items == nullptr || !items->IsArray()) return nullptr;
  for (const PlatformValue& item : items->GetItems())
    if (ThemeStringOf(item.IsDictionary() ? item.Find("id") : nullptr) == itemId) return &item;
  return nullptr;
}

bool ZQTheming::itemIsStretchy(const PlatformValue* skin) {
  if (skin == nullptr || !skin->IsDictionary()) return false;
  const PlatformValue* items = skin->Find("items");
  if (items == nullptr || !items->IsArray()) return false;
  for (const PlatformValue& item : items->GetItems())
    if (item.IsDictionary() && ThemeStringOf(item.Find("type")) == "stretchytext") return true;
  return false;
}

// A key that is absent leaves the null rectangle's own value in that field, whereas a value that
// is neither number nor string sets it to 0. Strings are read up to the first character that does
// not fit: "12px" gives 12.
viewkit::Rect ZQTheming::dimensionsFromItem(const PlatformValue* item) {
  viewkit::Rect rect = viewkit::Rect::Null();
  if (item == nullptr || !item->IsDictionary()) return rect;
  auto read = [item](const char* key, float* out) {
    const PlatformValue* value = item->Find(key);
    if (value == nullptr) return;
    if (value->IsNumber())
      *out = static_cast<float>(value->NumberValue());
    else if (value->IsString())
      *out = std::strtof(value->StringValue().c_str(), nullptr);
    else
      *out = 0;
  };
  read("x", &rect.origin.x);
  read("y", &rect.origin.y);
  read("w", &rect.size.width);
  read("h", &rect.size.height);
  return rect;
}

ZQSkin ZQTheming::getMasterDictionary() {
  // A null result is not kept, so a later call tries again; for an archive theme without the file,
  // the set of missing skins makes that retry cheap.
  if (m_MasterDictionary == nullptr) m_MasterDictionary = getSkinDescription("master", true);
  return m_MasterDictionary;
}

// Images -------------------------------------------------------------------------------------

std::string ZQTheming::at2xStringFromPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@2x";
  return path.substr(0, dot) + "@2x" + path.substr(dot);
}

bool ZQTheming::deviceIsDoubleResolution() {
  // 0 means not yet asked, 1 means no and 2 means yes, so the device is queried once.
  if (m_DeviceIsDoubleResolution == 0)
    m_DeviceIsDoubleResolution = GetDevice().profile.screenScale == 2.0f ? 2 : 1;
  return m_DeviceIsDoubleResolution == 2;
}

ZQImage ZQTheming::doGetImageFromPath(const std::string& path, bool autoUnzip, bool reportErrors) {
  if (path.empty()) return nullptr;
  auto cached = m_ImageCache.find(path);
  if (cached != m_ImageCache.end()) return cached->second;
  std::optional<std::vector<uint8_t>> bytes =
      getDataFromThemeForFilePath(path, autoUnzip, reportErrors);
  if (!bytes || bytes->empty()) return nullptr;
  ZQImage image = viewkit::Bitmap::Decode(*bytes);
  if (image != nullptr) {
    image->sourceName = path;
    m_DecodedBytes += bytes->size();
    // The budget counts decoded memory, not file size: a stride of 400 bytes over 100 rows costs
    // 40,000 bytes however small the file was.
    const size_t pixels = static_cast<size_t>(image->Stride()) * image->PixelHeight();
    // The cache is emptied as a whole when the new image would overrun the budget; nothing tracks
    // which entries are older. An image larger than the whole budget is still returned, but not
    // kept.
    if (m_ImageCachePixelBytes + pixels > kImageCacheBytes) {
      m_ImageCache.clear();
      m_ImageCachePixelBytes = 0;
    }
    if (pixels <= kImageCacheBytes) {
      m_ImageCache[path] = image;
      m_ImageCachePixelBytes += pixels;
    }
  }
  return image;
}

// The first pass avoids extraction for every candidate before the second allows it. An image
// already on disk therefore beats an earlier candidate that is still in the archive.
ZQImage ZQTheming::doGetImageFromPaths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (ZQImage image = doGetImageFromPath(path, false)) return image;
  for (const std::string& path : paths)
    if (ZQImage image = doGetImageFromPath(path, true)) return image;
  return nullptr;
}

ZQImage ZQTheming::getImageFromPath(const std::optional<std::string>& path) {
  if (!path || path->empty()) return nullptr;
  std::string q = *path;
  const size_t scheme = q.find(kThemeScheme);
  if (scheme != std::string::npos) q.erase(scheme, std::char_traits<char>::length(kThemeScheme));
  const std::string d = at2xStringFromPath(q);
  // A double-resolution screen prefers the "@2x" file and accepts the plain one. Other screens
  // take the steps below: the plain file on disk, then the "@2x" file, then the plain one from the
  // archive.
  if (deviceIsDoubleResolution()) return doGetImageFromPaths({d, q});
  if (ZQImage image = doGetImageFromPath(q, false)) return image;
  ZQImage image = doGetImageFromPath(d, true);
  if (image == nullptr) return doGetImageFromPath(q, true);
  std::string lower = *path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Having found just the "@2x" image, this call returns it at full size and queues the making of
  // a plain copy for later requests. HTTP themes are left out because they have no local files to
  // rewrite.
  if (lower.find("png") != std::string::npos && !m_CurrentThemeIsHttp)
    ZQPerformOnMainThread([q, d] {
      // The theming object may be gone by then (a test released it): nothing to do.
      std::unique_lock<std::mutex> lock(gThemingLock);
      ZQTheming* theming = gTheming.get();
      // The lock is needed just to read the pointer. Keeping it during the resize would make calls
      // to sharedInstance() wait for image decoding and file writing.
      lock.unlock();
      if (theming != nullptr) theming->resizeThemeImage(q, d);
    });
  return image;
}

ZQImage ZQTheming::resizeImage(const viewkit::Bitmap& image, const viewkit::Rect& thumbRect) {
  return image.Resized(viewkit::Rect(0, 0, thumbRect.size.width, thumbRect.size.height));
}

ZQImage ZQTheming::resize2xImage(const viewkit::Bitmap& image) {
  // Dividing by 2.0f keeps halves: 64 by 48 pixels becomes 32 by 24, and a width of 65 is passed
  // on as 32.5.
  return resizeImage(image,
                     viewkit::Rect(0, 0, image.PixelWidth() / 2.0f, image.PixelHeight() / 2.0f));
}

void ZQTheming::resizeThemeImage(const std::string& q, const std::string& d) {
  if (!IsSafeRelativePath(q) || !IsSafeRelativePath(d)) return;
  // The large image is fetched before the cache is emptied, so that a copy already decoded can be
  // used again.
  ZQImage full = doGetImageFromPath(d, true);
  // Both files change here: the next request reads the plain one from disk.
  m_ImageCache.clear();
  m_ImageCachePixelBytes = 0;
  if (full == nullptr) return;
  ZQImage half = resize2xImage(*full);
  std::vector<uint8_t> png;
  if (half == nullptr || !half->EncodePNG(&png)) return;
  const std::string base = currentThemePath() + "/";
  // The "@2x" file is removed once its replacement has been written, not before: a failed write
  // leaves it on disk to be used again.
  if (WriteFileAtomically(base + q, std::string(png.begin(), png.end())))
    deleteFilesInFolder(base + d);
}

// Colours ------------------------------------------------------------------------------------

viewkit::Color ZQTheming::uiColorFromRGBString(const std::string& text) {
  // Reads two hexadecimal digits as a channel from 0 to 1; a pair lying past the end of the text
  // reads as 0. "ff8000" gives 1, 128/255 or about 0.5, and 0.
  auto pair = [&text](size_t at) -> float {
    if (text.size() < at + 2) return 0;
    const std::string digits = text.substr(at, 2);
    char* end = nullptr;
    // strtol also takes a sign or leading space, so "-1" would scan as a negative channel; the
    // digit test that follows turns such a pair into 0.
    const long value = std::strtol(digits.c_str(), &end, 16);
    // A pair that does not scan as hexadecimal reads as 0.
    if (end == digits.c_str() || !std::isxdigit(static_cast<unsigned char>(digits[0]))) return 0;
    return static_cast<float>(value / 255.0);
  };
  viewkit::Color color{pair(0), pair(2), pair(4), 1.0f};
  // Alpha is read from a text of exactly eight characters; at any other length the colour stays
  // opaque.
  if (text.size() == 8) color.alpha = pair(6);
  return color;
}

viewkit::Color ZQTheming::uiColorFromString(const std::optional<std::string>& text) {
  if (!text) return uiColorFromRGBString("");
  // A name defined in the master skin is tried before the text is read as digits, so a theme can
  // define its own colour names. If the master maps "accent" to "003366", the text "accent" gives
  // 0, 0.2 and 0.4. The mapped value is read as digits and not looked up again, so names cannot
  // chain.
  if (std::optional<viewkit::Color> shortcut = getMasterConfigShortcutColorFromId(*text))
    return *shortcut;
  return uiColorFromRGBString(*text);
}

std::optional<viewkit::Color> ZQTheming::getMasterConfigShortcutColorFromId(
    const std::string& key) {
  ZQSkin master = getMasterDictionary();
  if (master == nullptr) return std::nullopt;
  std::optional<std::string> value = ThemeStringOf(master->Find(key));
  if (!value) return std::nullopt;
  return uiColorFromRGBString(*value);
}

viewkit::Color ZQTheming::getMasterConfigTableBackgroundColour() {
  ZQSkin master = getMasterDictionary();
  return uiColorFromString(master ? ThemeStringOf(master->Find("tablebackgroundcolor"))
                                  : std::nullopt);
}

viewkit::Color ZQTheming::getMasterConfigTableHeaderColour() {
  ZQSkin master = getMasterDictionary();
  return uiColorFromString(master ? ThemeStringOf(master->Find("tablegroupheadercolor"))
                                  : std::nullopt);
}

viewkit::Color ZQTheming::getMasterConfigTableItemSeparatorColor() {
  ZQSkin master = getMasterDictionary();
  return uiColorFromString(master ? ThemeStringOf(master->Find("tableitemseparatorcolor"))
                                  : std::nullopt);
}

int ZQTheming::getMasterConfigTableSeparatorStyle() {
  ZQSkin master = getMasterDictionary();
  const PlatformValue* value = master ? master->Find("tableitemshaveseparator") : nullptr;
  // The kind is tested before the conversion, so a list or dictionary under this key counts as no
  // separator, as does a number other than 1.
  return value != nullptr && (value->IsNumber() || value->IsString()) && value->IntegerValue() == 1
             ? 1
             : 0;
}

int ZQTheming::getMasterConfigTableHeaderHeight() {
  ZQSkin master = getMasterDictionary();
  const PlatformValue* value = master ? master->Find("tablegroupheaderheight") : nullptr;
  return value != nullptr && (value->IsNumber() || value->IsString())
             ? static_cast<int>(value->IntegerValue())
             : 0;
}

int ZQTheming::getMasterConfigScrollIndicatorStyle() {
  ZQSkin master = getMasterDictionary();
  std::optional<std::string> value =
      master ? ThemeStringOf(master->Find("tablescrollindicatorcolor")) : std::nullopt;
  const PlatformValue* raw = master ? master->Find("tablescrollindicatorcolor") : nullptr;
  // A missing entry and the text "white" both give 2. Other values, including ones that are not
  // strings, give 1, which is why the raw entry is fetched besides the text.
  if (raw == nullptr || value == "white") return 2;
  return 1;
}

// Questions ----------------------------------------------------------------------------------

bool ZQTheming::statusBarSkinInTheme() {
  // Both orientations must be present, since a theme with one of them could not skin the bar after
  // a turn.
  return getSkinDescription("globalstatusbar_portrait") != nullptr &&
         getSkinDescription("globalstatusbar_landscape") != nullptr;
}

ZQImage ZQTheming::getThemeBackgroundFromPath(const std::string& skinId,
                                              const std::string& itemId) {
  ZQSkin skin = getSkinDescription(skinId, false);
  if (skin == nullptr) return nullptr;
  const PlatformValue* items = skin->Find("items");
  if (items == nullptr || !items->IsArray()) return nullptr;
  for (const PlatformValue& item : items->GetItems()) {
    // A matching item without a "themesrc" string is passed over and the search goes on. The first
    // one that has it settles the answer, even if its image cannot be loaded.
    if (!item.IsDictionary() || ThemeStringOf(item.Find("id")) != itemId) continue;
    if (std::optional<std::string> source = ThemeStringOf(item.Find("themesrc")))
      return getImageFromPath(source);
  }
  return nullptr;
}

bool ZQTheming::backgroundImageInTheme() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session != nullptr && session->isRunningOniPad())
    return getThemeBackgroundFromPath("ipad_background", "background") != nullptr;
  // This loads and decodes the images rather than just looking for the skins, so a skin that names
  // an unreadable picture counts as having no background.
  return getThemeBackgroundFromPath("globalbackground_landscape", "background") != nullptr &&
         getThemeBackgroundFromPath("globalbackground_portrait", "background") != nullptr;
}

ZQImage ZQTheming::getIPadBackgroundImageForTheme() {
  return getThemeBackgroundFromPath("ipad_background", "background");
}

ZQImage ZQTheming::getBackgroundImageForTheme(bool global) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const int orientation = session != nullptr ? session->currentDeviceOrientation() : 1;
  // Values other than 3 and 4 count as portrait. With global set and orientation 3, the skin is
  // "globalbackground_landscape".
  const bool landscape = orientation == 3 || orientation == 4;
  const std::string skin = std::string(global ? "globalbackground" : "basicbackground") +
                           (landscape ? "_landscape" : "_portrait");
  if (getSkinDescription(skin) == nullptr) return nullptr;
  return getThemeBackgroundFromPath(skin, "background");
}

std::optional<std::string> ZQTheming::themeCapsString() {
  if (m_ThemeCapsCache) return m_ThemeCapsCache;
  // This answer is not cached, so a caller that asks before an archive theme is open gets the real
  // list later.
  if (!m_CurrentThemePath || m_CurrentThemeIsHttp) return std::nullopt;
  std::string caps;
  auto has = [this](const char* skin, const char* item) {
    // The raw pointer is used within this one expression, while the skin returned by
    // getSkinDescription() is still held.
    return itemForId(item, getSkinDescription(skin).get()) != nullptr;
  };
  if (getSkinDescription("form_switchpicturetwoline")) caps += "form_switchpicturetwoline,";
  if (has("globalnav_landscape", "giftingtab") || has("globalnav_portrait", "giftingtab"))
    caps += "giftingtab,";
  if (has("globalnav_landscape", "challengestab") || has("globalnav_portrait", "challengestab"))
    caps += "challengestab,";
  if (has("find_friends_images", "contacts_find_friend")) caps += "findfriendsimages,";
  if (getSkinDescription("group_footer")) caps += "groupfooterimage,";
  // Each name is added with a comma after it, so the last comma is dropped:
  // "giftingtab,groupfooterimage,". The test for emptiness is required, as pop_back on an empty
  // string is undefined. A theme with none of these features caches an empty string, which differs
  // from no answer.
  if (!caps.empty()) caps.pop_back();
  m_ThemeCapsCache = caps;
  return m_ThemeCapsCache;
}

bool ZQTheming::shouldAutorotateToInterfaceOrientationStockAnswer(int orientation) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr) return orientation == 1;
  const std::vector<int>& locks = session->deviceOrientationLockList();
  // A list of locked orientations takes priority over the present one; without a list, staying in
  // the current interface orientation is the sole choice accepted.
  if (!locks.empty()) return std::find(locks.begin(), locks.end(), orientation) != locks.end();
  return orientation == session->currentInterfaceOrientation();
}

// Stock UI descriptions ----------------------------------------------------------------------

std::shared_ptr<ZQUIDescription> ZQTheming::uiDescriptionForElement(PlatformValue element,
                                                                    const std::string& type) {
  // The type is stored as "uitype" beside the element, and the builders below repeat it as "type"
  // inside the element. Both must be changed together for the two to agree.
  auto description = std::make_shared<ZQUIDescription>(std::nullopt, 10000, 0);
  description->_mainDataDictionary = PlatformValue::Dictionary(
      {{"uitype", PlatformValue::String(type)}, {"uidata", std::move(element)}});
  return description;
}

std::shared_ptr<ZQUIDescription> ZQTheming::uiDescriptionForTwoButtonDialogWithTitle(
    const std::string& title, const std::string& body, const std::string& button1,
    const std::string& button2) {
  return uiDescriptionForElement(
      PlatformValue::Dictionary({{"title", PlatformValue::String(title)},
                                 {"body", PlatformValue::String(body)},
                                 {"buttontext1", PlatformValue::String(button1)},
                                 {"buttontext2", PlatformValue::String(button2)},
                                 {"type", PlatformValue::String("dialog_twobutton")}}),
      "dialog_twobutton");
}

std::shared_ptr<ZQUIDescription> ZQTheming::uiDescriptionForOneButtonDialogWithTitle(
    const std::string& title, const std::string& body, const std::string& button1) {
  return uiDescriptionForElement(
      PlatformValue::Dictionary({{"title", PlatformValue::String(title)},
                                 {"body", PlatformValue::String(body)},
                                 {"buttontext1", PlatformValue::String(button1)},
                                 {"type", PlatformValue::String("dialog_onebutton")}}),
      "dialog_onebutton");
}

std::shared_ptr<ZQUIDescription> ZQTheming::uiDescriptionForSplashDialog() {
  return uiDescriptionForElement(
      PlatformValue::Dictionary({{"type", PlatformValue::String("dialog_splash")}}),
      "dialog_splash");
}

std::shared_ptr<ZQUIDescription> ZQTheming::uiDescriptionForPopupWithTitle(
    const std::string& title, const std::string& body) {
  return uiDescriptionForElement(
      PlatformValue::Dictionary({{"title", PlatformValue::String(title)},
                                 {"body", PlatformValue::String(body)},
                                 {"type", PlatformValue::String("popup")}}),
      "popup");
}

std::shared_ptr<ZQUIDescription> ZQTheming::uiDescriptionForFullScreenSplashAsLandscape(
    bool landscape) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const bool tablet = session != nullptr && session->isRunningOniPad();
  // The name serves both as type and as skin-like key, for example "ipad_splash_landscape" on a
  // tablet and "splash_portrait" elsewhere. Without a session the device counts as no tablet.
  const std::string type =
      std::string(tablet ? "ipad_splash_" : "splash_") + (landscape ? "landscape" : "portrait");
  return uiDescriptionForElement(PlatformValue::Dictionary({{"type", PlatformValue::String(type)}}),
                                 type);
}

std::shared_ptr<ZQUIDescription> ZQTheming::uiDescriptionForNoConnection() {
  return uiDescriptionForOneButtonDialogWithTitle(
      "Internet Unavailable",
      "\nYou are not currently connected to the Internet.\n\nPlease try again later.", "OK");
}

void ZQTheming::addBackButttonBarToUiDescription(ZQUIDescription* description) {
  // With no groups there is no group 0 to insert into, so the description is left as it is.
  if (description == nullptr || description->numberOfGroups() == 0) return;
  const PlatformValue* first = description->elementForItem(0, 0);
  // Looking at the first element makes repeated calls harmless: a description that already starts
  // with a back bar does not get a second one.
  if (first != nullptr && first->IsDictionary() && ThemeStringOf(first->Find("type")) == "back_bar")
    return;
  description->insertElement(
      PlatformValue::Dictionary({{"type", PlatformValue::String("back_bar")},
                                 {"backtext", PlatformValue::String("Back")}}),
      0, 0);
}
