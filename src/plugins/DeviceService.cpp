/*
 * Answers the `_etcetera...` calls a game makes for device features: language, dialogs, mail,
 * photos, a web page, notifications, archives and identifiers. What the user or device would
 * decide comes from a script that ConfigureDevice sets, while badge, review and push data live in
 * a JSON file that outlasts the process. Most entry points report their call, copy what they need
 * from the shared state under its mutex and do slow work or send answers with the lock released.
 * The web page is held apart from that lock and belongs to the main thread. The mutex is not
 * recursive, so Kept and Keep expect it held and do not take it.
 */
#include "plugins/DeviceService.h"

#include <openssl/evp.h>
#include <unzip.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/Logging.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "image/TextureFormat.h"
#include "platform/PlatformServices.h"
#include "platform/ScreenManager.h"
#include "platform/UrlOpening.h"
#include "platform/linux/AppHost.h"
#include "platform/linux/AtomicFile.h"
#include "plugins/PluginStandIn.h"

// C linkage leaves the names unmangled although the functions sit in a namespace, and default
// visibility keeps them exported in a build that hides symbols.
#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

// Configuration (ConfigureDevice), every key optional:
//   {"language": "<code>" (else the environment's), "mail": bool, "sms": bool,
//    "photo": "<PNG file the user takes>" | "" (the user cancels), "album": "<folder>",
//    "hardware_address": "<text>", "bundle_id": "<text>"}
// The identifiers digest the configured hardware address, never the machine's own.

namespace deviceservice {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kManager = "EtceteraManager";

// What the tests decide for the device. languageSet separates a language configured as empty,
// which makes _etceteraGetCurrentLanguage return null, from one never configured, which falls back
// to the environment.
struct DeviceScript {
  bool languageSet = false;
  std::string language;
  bool mail = true, sms = true;
  std::string photo, album;
  std::string hardwareAddress = "02:00:00:00:00:00", bundleId = "org.korva.game";
};

// The mutex guards all members but page. script lives only in memory, while kept mirrors the state
// file once loaded is set.
struct DeviceState {
  std::mutex mutex;
  std::unique_ptr<WebViewController> page;  // the full-window page while it is up (main thread)
  DeviceScript script;
  bool loaded = false;
  json kept;  // badge, notification types, review counters, push credentials
  // ResetDevice leaves this counter alone, so photo names do not repeat within a process.
  long long nextPhoto = 1;
};

// Allocated once and never deleted, so no destructor runs at process exit while another thread may
// still call in.
DeviceState& State() {
  static DeviceState* state = new DeviceState;
  return *state;
}

std::string StatePath() { return GetUserLibraryFolder() + "/DeviceServiceState.json"; }

// With the lock held. The first use in a process counts as one launch of the application.
json& Kept(DeviceState& state) {
  // A missing or broken file starts an empty object. The launch count is written at once, so it
  // lasts even when nothing else is changed in this run. The count rises only when something asks
  // for the kept state, not at process start.
  if (!state.loaded) {
    std::string bytes;
    state.kept = ReadStoreFile(StatePath(), &bytes) ? json::parse(bytes, nullptr, false) : json();
    if (!state.kept.is_object()) state.kept = json::object();
    state.kept["launches"] = state.kept.value("launches", 0) + 1;
    state.loaded = true;
    std::string error;
    if (!WriteFileAtomically(StatePath(), state.kept.dump(), &error))
      LogError("The device service could not keep its state: " + error);
  }
  return state.kept;
}

// Writes the whole object, so callers change state.kept first and call this before they release
// the lock. A failed write is logged and the change still holds in memory.
void Keep(DeviceState& state) {
  std::string error;
  if (!WriteFileAtomically(StatePath(), state.kept.dump(), &error))
    LogError("The device service could not keep its state: " + error);
}

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }
// Used for reports, where a null argument must stay distinguishable from an empty one; Text merges
// the two for real work.
std::string Presence(const char* text) { return text == nullptr ? "null" : std::string(text); }
std::string Flag(int flag) { return flag != 0 ? "true" : "false"; }
// %g keeps six significant digits and drops trailing zeros: 0.5 stays 0.5, and 1234567 becomes
// 1.23457e+06.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The copy comes from malloc and includes the terminating zero. Empty text still gives a valid
// string, so a caller that wants null must return it itself.
char* Result(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  WatchPluginResult(copy);
  return copy;
}

// The error code overload turns a path that cannot be examined into false instead of an exception.
bool IsFile(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && fs::is_regular_file(path, ignored);
}

// A packed 0xRRGGBBAA colour as its four channels.
std::string Colour(unsigned int packed) {
  // Each byte is divided by 255, so 0xFF8000FF becomes rgba(1, 0.501961, 0, 1).
  return "rgba(" + Number(((packed >> 24) & 255) / 255.0) + ", " +
         Number(((packed >> 16) & 255) / 255.0) + ", " + Number(((packed >> 8) & 255) / 255.0) +
         ", " + Number((packed & 255) / 255.0) + ")";
}

// Decodes a PNG or JPEG file as RGBA32, rows bottom-up.
bool ReadImage(const std::string& path, Image* image) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes) || bytes.empty()) return false;
  Image decoded;
  // The decoder calls this with the size and format it found and receives the storage to fill. The
  // pixels land in the local image first, because their format depends on the file.
  auto target = [&](int width, int height, int format, ImageView* view) {
    decoded.SetDimensions(width, height, format, true);
    *view = decoded;
    return true;
  };
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // The content decides the format, not the file extension: JPEG is tried only when the PNG
  // decoder refuses.
  if (!DecodePNG(data, bytes.size(), target) && !DecodeJPEG(data, bytes.size(), target))
    return false;
  // Source and target sizes are equal, so this step changes the pixel format only.
  image->SetImage(decoded, decoded.GetWidth(), decoded.GetHeight(), kTexFormatRGBA32,
                  kImageBlitConvert);
  return image->IsValid();
}

// The output is PNG whatever the source was, so a JPEG resized in place becomes PNG data under its
// old name. ReadImage still reads it, as it goes by content. An equal size takes the plain
// conversion and skips the bilinear filter.
bool WriteScaledPng(const Image& source, int width, int height, const std::string& path) {
  if (width <= 0 || height <= 0) return false;
  Image scaled;
  scaled.SetImage(source, width, height, kTexFormatRGBA32,
                  width == source.GetWidth() && height == source.GetHeight()
                      ? kImageBlitConvert
                      : kImageBlitBilinearScale);
  std::string png;
  return EncodeImageToPNGString(scaled, &png) && WriteFileAtomically(path, png);
}

// An entry name that stays inside the destination: relative, no "..", no empty step that
// would make it absolute.
bool ContainedName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  // Refuses a drive prefix such as C: in the second position.
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  // Walks the steps between separators of either kind. For a/../b the steps are a and then ..,
  // which is refused, while a..b is a single step and passes. The bound includes the size itself
  // because a name ending in a separator leaves one last empty step, and compare accepts that
  // position.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

struct ZipEntry {
  std::string name;
  bool folder = false;
};

}  // namespace

// A file that is missing or cannot be decoded gives "0,0", so a caller has two numbers to split in
// each case.
std::string ImageSizeText(const std::string& path) {
  Image image;
  if (!IsFile(path) || !ReadImage(path, &image)) return "0,0";
  return std::to_string(image.GetWidth()) + "," + std::to_string(image.GetHeight());
}

// The source is fully decoded before the write, which is why the file can be replaced at its own
// path. False covers a missing file, an undecodable one, a size of zero or less and a failed
// write.
bool ResizeImageFile(const std::string& path, int width, int height) {
  Image image;
  return IsFile(path) && ReadImage(path, &image) && WriteScaledPng(image, width, height, path);
}

// Goes through the archive in three steps: check the names, check where they land on disk, then
// extract. Failures after the open clear ok instead of returning, so that the single unzClose at
// the end is reached. On false, *why holds the reason.
bool UnzipArchive(const std::string& archive, const std::string& folder, std::string* why) {
  unzFile zip = unzOpen64(archive.c_str());
  if (zip == nullptr) return *why = "the archive cannot be read", false;
  std::vector<ZipEntry> entries;
  bool ok = true;
  // Every entry is checked before anything is written, so a refused archive writes nothing.
  for (int at = unzGoToFirstFile(zip); ok && at == UNZ_OK; at = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    char name[4096];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      *why = "an entry cannot be read";
      ok = false;
      break;
    }
    // The buffer need not end in a zero when the name fills it, so the length comes from the
    // entry, capped at 4095. The extraction loop builds the name in the same way, so it writes
    // under the name that was checked here.
    const std::string entry(name, std::min<size_t>(info.size_filename, sizeof name - 1));
    // The upper 16 bits hold the Unix file mode, which counts only when the entry was made on
    // Unix, host number 3 in the upper version byte. A link with mode 0120777 masked by 0170000
    // gives 0120000 and is refused.
    const unsigned long mode = info.external_fa >> 16;
    if ((info.version >> 8) == 3 && (mode & 0170000) == 0120000) {
      *why = "the entry " + entry + " is a symbolic link";
      ok = false;
    } else if (!ContainedName(entry)) {
      *why = "the entry " + entry + " would land outside the folder";
      ok = false;
    } else {
      entries.push_back({entry, entry.back() == '/' || entry.back() == '\\'});
    }
  }
  std::error_code error;
  fs::create_directories(folder, error);
  const fs::path root = fs::weakly_canonical(folder, error);
  // A folder of the destination that is a link to elsewhere is refused as well.
  for (const ZipEntry& entry : entries) {
    if (!ok) break;
    // weakly_canonical follows links in the part of the path that exists and normalises the rest.
    // If root/sub links to /other, then sub/x resolves to /other/x, whose path relative to the
    // root begins with "..". The name check alone cannot see this, since sub/x looks harmless.
    const fs::path target = fs::weakly_canonical(root / entry.name, error);
    const std::string relative = target.lexically_relative(root).string();
    if (error || relative.empty() || relative.rfind("..", 0) == 0) {
      *why = "the entry " + entry.name + " would land outside the folder";
      ok = false;
    }
  }
  // After a refusal the loop starts at the end marker, so the archive is not even rewound.
  for (int at = ok ? unzGoToFirstFile(zip) : UNZ_END_OF_LIST_OF_FILE; ok && at == UNZ_OK;
       at = unzGoToNextFile(zip)) {
    char name[4096];
    unz_file_info64 info;
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    const std::string entry(name, std::min<size_t>(info.size_filename, sizeof name - 1));
    const fs::path target = root / entry;
    if (entry.back() == '/' || entry.back() == '\\') {
      fs::create_directories(target, error);
      continue;
    }
    // An archive need not list its folders, or may list them after their files, so the parents are
    // created for each file.
    fs::create_directories(target.parent_path(), error);
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
      *why = "the entry " + entry + " cannot be opened";
      ok = false;
      break;
    }
    // An existing file of the same name is emptied and replaced.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char buffer[1 << 16];
    int read;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) out.write(buffer, read);
    // Closing comes first so that the entry is closed whatever the other tests say; it also
    // reports a checksum mismatch once the entry is fully read. A negative count means the data
    // could not be unpacked, and a failed stream means it could not be written. Entries extracted
    // before the failure stay on disk.
    if (unzCloseCurrentFile(zip) != UNZ_OK || read < 0 || !out) {
      *why = "the entry " + entry + " is damaged";
      ok = false;
    }
  }
  unzClose(zip);
  return ok;
}

// Each byte gives two lowercase digits, the high half first, so 0xA7 becomes a7 and the 16-byte
// digest 32 characters. A failed digest gives empty text.
std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) out += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
  return out;
}

std::string LanguageFromEnvironment() {
  for (const char* variable : {"LANGUAGE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    std::string first(value);
    // LANGUAGE may hold a list, of which only the first entry counts: fr:en gives fr. The next cut
    // drops region, encoding and modifier, so de_DE.UTF-8 gives de.
    first = first.substr(0, first.find(':'));
    first = first.substr(0, first.find_first_of("_.@"));
    // C and POSIX name no language. C.UTF-8 has already been cut to C, so it is passed over too,
    // and the search moves on from LANGUAGE to LANG.
    if (!first.empty() && first != "C" && first != "POSIX") return first;
  }
  return std::string();
}

// Works on a copy of the current script and stores it only when every key was accepted, so a
// refused text changes nothing. Keys left out keep their value: {"mail": false} followed by
// {"sms": false} leaves both off.
bool ConfigureDevice(const std::string& text, std::string* error) {
  const json script = json::parse(text, nullptr, false);
  if (!script.is_object()) return *error = "not a JSON object", false;
  DeviceScript next;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    next = State().script;
  }
  try {
    for (const auto& [key, value] : script.items()) {
      if (key == "language") {
        next.languageSet = true;
        next.language = value.get<std::string>();
      } else if (key == "mail") {
        next.mail = value.get<bool>();
      } else if (key == "sms") {
        next.sms = value.get<bool>();
      } else if (key == "photo") {
        next.photo = value.get<std::string>();
      } else if (key == "album") {
        next.album = value.get<std::string>();
      } else if (key == "hardware_address") {
        next.hardwareAddress = value.get<std::string>();
      } else if (key == "bundle_id") {
        next.bundleId = value.get<std::string>();
      } else {
        return *error = "unknown key " + key, false;
      }
    }
  } catch (const json::exception& e) {
    return *error = e.what(), false;
  }
  std::lock_guard<std::mutex> lock(State().mutex);
  State().script = next;
  return true;
}

void ResetDevice() {
  // The player was paused when the page went up. Dropping the page here bypasses the close path
  // that would resume it, so it is resumed first.
  if (State().page != nullptr && State().page->IsShown()) PausePlayerFromNative(false);
  State().page.reset();  // taken down without an answer
  std::lock_guard<std::mutex> lock(State().mutex);
  State().script = DeviceScript();
  // The state file is not removed. The next use reads it again and counts one more launch, which
  // lets one process play several launches.
  State().loaded = false;
}

KORVA_EXPORT char* _etceteraGetCurrentLanguage() {
  PluginEntryPointCalled("_etceteraGetCurrentLanguage", {});
  std::string language;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    language = State().script.languageSet ? State().script.language : LanguageFromEnvironment();
  }
  return language.empty() ? nullptr : Result(language);
}

KORVA_EXPORT char* _etceteraGetLocalizedString(const char* key, const char* defaultValue) {
  PluginEntryPointCalled("_etceteraGetLocalizedString", {Presence(key), Presence(defaultValue)});
  // The bundle's "Localizable.strings": one "key=value" a line.
  std::ifstream strings(GetAppBundlePath() + "/Localizable.strings");
  const std::string wanted = Text(key);
  for (std::string line; key != nullptr && std::getline(strings, line);) {
    // The line is split at its first equals sign, so url=a=b has the key url and the value a=b.
    // Spaces are not trimmed, and the first matching line wins. A missing file or a null key leads
    // straight to the default.
    const size_t equals = line.find('=');
    if (equals != std::string::npos && line.compare(0, equals, wanted) == 0 &&
        equals == wanted.size())
      return Result(line.substr(equals + 1));
  }
  return defaultValue == nullptr ? nullptr : Result(defaultValue);
}

KORVA_EXPORT void _etceteraShowAlertWithTitleMessageAndButton(const char* title,
                                                              const char* message,
                                                              const char* buttonTitle) {
  PluginScreenShown("_etceteraShowAlertWithTitleMessageAndButton",
                    {Presence(title), Presence(message), Presence(buttonTitle)});
}

KORVA_EXPORT void _etceteraShowAlertWithTitleMessageAndButtons(const char* title,
                                                               const char* message,
                                                               const char* cancelButtonTitle,
                                                               const char* otherButtonTitle) {
  PluginScreenShown("_etceteraShowAlertWithTitleMessageAndButtons",
                    {Presence(title), Presence(message), Presence(cancelButtonTitle),
                     Presence(otherButtonTitle)});
}

KORVA_EXPORT void _etceteraSetPromptColors(unsigned int borderColor, unsigned int gradientStopOne,
                                           unsigned int gradientStopTwo) {
  PluginEntryPointCalled("_etceteraSetPromptColors",
                         {Colour(borderColor), Colour(gradientStopOne), Colour(gradientStopTwo)});
}

KORVA_EXPORT void _etceteraShowPromptWithOneField(const char* title, const char* message,
                                                  const char* placeHolder, int autocorrect) {
  PluginScreenShown("_etceteraShowPromptWithOneField",
                    {Presence(title), Presence(message), Presence(placeHolder), Flag(autocorrect)});
}

KORVA_EXPORT void _etceteraShowPromptWithTwoFields(const char* title, const char* message,
                                                   const char* placeHolder1,
                                                   const char* placeHolder2, int autocorrect) {
  PluginScreenShown("_etceteraShowPromptWithTwoFields",
                    {Presence(title), Presence(message), Presence(placeHolder1),
                     Presence(placeHolder2), Flag(autocorrect)});
}

// The page is the platform's full-window web view: the player is paused while it is up, and its
// close button (the person's tap: _korvaDeviceCloseWebPage) resumes the player and answers.
KORVA_EXPORT void _etceteraShowWebPage(const char* url, int showControls) {
  PluginEntryPointCalled("_etceteraShowWebPage", {Presence(url), Flag(showControls)});
  DeviceState& state = State();
  if (state.page != nullptr && state.page->IsShown()) state.page->Close();
  // Pausing comes after the old page is closed, because that page's callback may resume the
  // player; in the other order the player could be left running behind the new page.
  PausePlayerFromNative(true);
  state.page = std::make_unique<WebViewController>([](int pause) {
    // Only a call with 0 ends the page. The player is resumed before the answer goes out, so the
    // receiver finds it running.
    if (pause != 0) return;
    PausePlayerFromNative(false);
    SendPluginAnswer(kManager, "dismissingViewController", "");
  });
  state.page->Load(Text(url));
}

KORVA_EXPORT int _korvaDeviceCloseWebPage() {
  DeviceState& state = State();
  // Without a shown page there is nothing to close: the result is 0 and no answer is sent.
  if (state.page == nullptr || !state.page->IsShown()) return 0;
  state.page->Close();
  state.page.reset();
  return 1;
}

KORVA_EXPORT int _etceteraIsEmailAvailable() {
  PluginEntryPointCalled("_etceteraIsEmailAvailable", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().script.mail ? 1 : 0;
}

KORVA_EXPORT int _etceteraIsSMSAvailable() {
  PluginEntryPointCalled("_etceteraIsSMSAvailable", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().script.sms ? 1 : 0;
}

KORVA_EXPORT void _etceteraShowMailComposer(const char* toAddress, const char* subject,
                                            const char* body, int isHTML) {
  PluginScreenShown("_etceteraShowMailComposer",
                    {Presence(toAddress), Presence(subject), Presence(body), Flag(isHTML)});
}

KORVA_EXPORT void _etceteraShowMailComposerWithAttachment(const char* filePathToAttachment,
                                                          const char* attachmentMimeType,
                                                          const char* attachmentFilename,
                                                          const char* toAddress,
                                                          const char* subject, const char* body,
                                                          int isHTML) {
  const std::string path = Text(filePathToAttachment);
  // Without the attachment no composer is shown. The call is still reported, with the path as it
  // was given, and the reason is logged.
  if (!IsFile(path)) {
    PluginEntryPointCalled(
        "_etceteraShowMailComposerWithAttachment",
        {Presence(filePathToAttachment), Presence(attachmentMimeType), Presence(attachmentFilename),
         Presence(toAddress), Presence(subject), Presence(body), Flag(isHTML)});
    LogInfo("The mail attachment does not exist at path: " + path);
    return;
  }
  PluginScreenShown("_etceteraShowMailComposerWithAttachment",
                    {path, Presence(attachmentMimeType), Presence(attachmentFilename),
                     Presence(toAddress), Presence(subject), Presence(body), Flag(isHTML)});
}

KORVA_EXPORT void _etceteraShowSMSComposer(const char* body) {
  PluginScreenShown("_etceteraShowSMSComposer", {Presence(body)});
}

KORVA_EXPORT void _etceteraShowActivityView() {
  PluginEntryPointCalled("_etceteraShowActivityView", {});
}

KORVA_EXPORT void _etceteraHideActivityView() {
  PluginEntryPointCalled("_etceteraHideActivityView", {});
}

KORVA_EXPORT void _etceteraShowBezelActivityViewWithLabel(const char* label) {
  PluginEntryPointCalled("_etceteraShowBezelActivityViewWithLabel", {Presence(label)});
}

KORVA_EXPORT void _etceteraShowBezelActivityViewWithImage(const char* label,
                                                          const char* imagePath) {
  PluginEntryPointCalled("_etceteraShowBezelActivityViewWithImage",
                         {Presence(label), Presence(imagePath)});
}

KORVA_EXPORT void _etceteraAskForReview(int launchCount, int hoursBetweenPrompts, const char* title,
                                        const char* message, const char* reviewUrl) {
  PluginEntryPointCalled("_etceteraAskForReview",
                         {std::to_string(launchCount), std::to_string(hoursBetweenPrompts),
                          Presence(title), Presence(message), Presence(reviewUrl)});
  bool due;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    json& kept = Kept(State());
    const long long now = static_cast<long long>(std::time(nullptr));
    const long long last = kept.value("last_review_prompt", 0LL);
    // Both conditions must hold: with launchCount 3 and 24 hours, at least three launches and
    // 86400 seconds since the last prompt. Without an earlier prompt the last time is 0, so the
    // wait has long passed. The cast comes before the multiplication because the product would
    // overflow an int from 596524 hours on.
    due = kept.value("launches", 0) >= launchCount &&
          now - last >= static_cast<long long>(hoursBetweenPrompts) * 3600;
    if (due) {
      // Recorded under the same lock as the test, so two calls at once cannot both find the prompt
      // due.
      kept["last_review_prompt"] = now;
      Keep(State());
    }
  }
  if (due)
    PluginScreenShown("reviewPrompt", {Presence(title), Presence(message), Presence(reviewUrl)});
}

KORVA_EXPORT void _etceteraAskForReviewImmediately(const char* title, const char* message,
                                                   const char* reviewUrl) {
  PluginEntryPointCalled("_etceteraAskForReviewImmediately",
                         {Presence(title), Presence(message), Presence(reviewUrl)});
  // Ignores the counters and records no time, so it does not delay the next prompt of
  // _etceteraAskForReview.
  PluginScreenShown("reviewPrompt", {Presence(title), Presence(message), Presence(reviewUrl)});
}

KORVA_EXPORT void _etceteraSetPopoverPoint(float x, float y) {
  PluginEntryPointCalled("_etceteraSetPopoverPoint", {Number(x), Number(y)});
}

// The user takes the configured photo (or cancels when none is configured); it is scaled by the
// factor and stored under a new name in the documents folder. The player is paused while the
// picker is shown and resumed before the answer goes out.
KORVA_EXPORT void _etceteraPromptForPhoto(float scaledImageSize) {
  PluginEntryPointCalled("_etceteraPromptForPhoto", {Number(scaledImageSize)});
  std::string photo, stored;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    photo = State().script.photo;
    char name[64];
    // The time keeps names apart between runs and the counter within one second. A number is used
    // up even when the user cancels.
    std::snprintf(name, sizeof name, "/photo-%lld-%lld.png",
                  static_cast<long long>(std::time(nullptr)), State().nextPhoto++);
    stored = GetPersistentDataFolder() + name;
  }
  PausePlayerFromNative(true);
  Image image;
  // The order matters: the image has a size only after ReadImage succeeds. A 640x480 photo at 0.5
  // is stored as 320x240. The lower bound of 1 is there for tiny factors, as 480 at 0.001 rounds
  // to 0 and WriteScaledPng would refuse it.
  const bool taken =
      !photo.empty() && ReadImage(photo, &image) &&
      WriteScaledPng(
          image, std::max(1, static_cast<int>(std::lround(image.GetWidth() * scaledImageSize))),
          std::max(1, static_cast<int>(std::lround(image.GetHeight() * scaledImageSize))), stored);
  if (!photo.empty() && !taken) LogError("The photo " + photo + " could not be stored");
  PausePlayerFromNative(false);
  // One answer goes out on each call. A photo that cannot be read or stored is logged and then
  // answered like a cancelled picker.
  if (taken)
    SendPluginAnswer(kManager, "imageSavedToDocuments", stored);
  else
    SendPluginAnswer(kManager, "imagePickerDidCancel", "");
}

KORVA_EXPORT void _etceteraResizeImageAtPath(const char* filePath, float width, float height) {
  PluginEntryPointCalled("_etceteraResizeImageAtPath",
                         {Presence(filePath), Number(width), Number(height)});
  const std::string path = Text(filePath);
  // A missing file is passed over silently. Sizes are rounded to the nearest pixel, and one that
  // rounds to zero or less fails and is logged.
  if (IsFile(path) && !ResizeImageFile(path, static_cast<int>(std::lround(width)),
                                       static_cast<int>(std::lround(height))))
    LogError("The image " + path + " could not be resized");
}

KORVA_EXPORT char* _etceteraGetImageSize(const char* filePath) {
  PluginEntryPointCalled("_etceteraGetImageSize", {Presence(filePath)});
  return Result(ImageSizeText(Text(filePath)));
}

KORVA_EXPORT void _etceteraSaveImageToPhotoAlbum(const char* filePath) {
  PluginEntryPointCalled("_etceteraSaveImageToPhotoAlbum", {Presence(filePath)});
  const std::string path = Text(filePath);
  if (!IsFile(path)) return;
  std::string album;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    album = State().script.album;
  }
  if (album.empty()) album = GetUserLibraryFolder() + "/PhotoAlbum";
  std::error_code error;
  fs::create_directories(album, error);
  // An album image with the same file name is replaced. The copy sets the error code anew, so a
  // folder that could not be created shows up here as a failed copy.
  fs::copy_file(path, fs::path(album) / fs::path(path).filename(),
                fs::copy_options::overwrite_existing, error);
  if (error) LogError("The image " + path + " could not be added to the photo album");
}

KORVA_EXPORT void _etceteraSetUrbanAirshipCredentials(const char* appKey, const char* appSecret) {
  // The report shows that a secret was given, or that it was null, but not its text.
  PluginEntryPointCalled("_etceteraSetUrbanAirshipCredentials",
                         {Presence(appKey), appSecret == nullptr ? "null" : "<withheld>"});
  std::lock_guard<std::mutex> lock(State().mutex);
  json& kept = Kept(State());
  kept["push_key"] = Text(appKey);
  kept["push_secret"] = Text(appSecret);
  Keep(State());
}

KORVA_EXPORT void _etceteraRegisterForRemoteNotifications(int types) {
  PluginEntryPointCalled("_etceteraRegisterForRemoteNotifications", {std::to_string(types)});
  std::string seed;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    Kept(State())["notification_types"] = types;
    Keep(State());
    // Copied under the lock; the token is derived and posted after it is released. The types are
    // kept even when no host is there to receive a token.
    seed = State().script.hardwareAddress + State().script.bundleId;
  }
  // The platform answers the registration with a device token of 32 bytes.
  AppHost* host = AppHost::Current();
  if (host == nullptr) return;
  // The buffer has room for the largest digest, and the resize cuts it to the 32 bytes of SHA-256.
  // The same hardware address and bundle id give the same token each time.
  std::vector<uint8_t> token(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  EVP_Digest(seed.data(), seed.size(), token.data(), &length, EVP_sha256(), nullptr);
  token.resize(length);
  host->PostDeviceToken(std::move(token));
}

KORVA_EXPORT int _etceteraGetEnabledRemoteNotificationTypes() {
  PluginEntryPointCalled("_etceteraGetEnabledRemoteNotificationTypes", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  return Kept(State()).value("notification_types", 0);
}

KORVA_EXPORT int _etceteraGetBadgeCount() {
  PluginEntryPointCalled("_etceteraGetBadgeCount", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  return Kept(State()).value("badge", 0);
}

KORVA_EXPORT void _etceteraSetBadgeCount(int count) {
  PluginEntryPointCalled("_etceteraSetBadgeCount", {std::to_string(count)});
  std::lock_guard<std::mutex> lock(State().mutex);
  // Kept loads the file first if needed, so setting the badge does not lose the other entries.
  Kept(State())["badge"] = count;
  Keep(State());
}

KORVA_EXPORT int _etceteraUnzipFile(const char* zipFilePath, const char* destinationFolder) {
  PluginEntryPointCalled("_etceteraUnzipFile",
                         {Presence(zipFilePath), Presence(destinationFolder)});
  std::string why;
  if (UnzipArchive(Text(zipFilePath), Text(destinationFolder), &why)) return 1;
  LogWarning("The archive " + Text(zipFilePath) + " was not extracted: " + why);
  return 0;
}

KORVA_EXPORT int _etceteraGetStatusBarOrientation() {
  PluginEntryPointCalled("_etceteraGetStatusBarOrientation", {});
  ScreenManager* screen = GetScreenManagerPtr();
  return screen != nullptr ? screen->GetScreenOrientation() : 1;
}

KORVA_EXPORT char* _etceteraUniqueDeviceIdentifier() {
  PluginEntryPointCalled("_etceteraUniqueDeviceIdentifier", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  // Depends on the bundle id as well, so it changes when either one is configured anew; the global
  // identifier below uses the hardware address alone and stays the same across bundle ids.
  return Result(Md5Hex(State().script.hardwareAddress + State().script.bundleId));
}

KORVA_EXPORT char* _etceteraUniqueGlobalDeviceIdentifier() {
  PluginEntryPointCalled("_etceteraUniqueGlobalDeviceIdentifier", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  return Result(Md5Hex(State().script.hardwareAddress));
}

KORVA_EXPORT int _korvaDeviceConfigure(const char* script) {
  std::string why;
  // A null script becomes empty text, which is not a JSON object and is refused with a logged
  // reason.
  if (ConfigureDevice(script == nullptr ? "" : script, &why)) return 1;
  LogError("Device stand-in configuration refused: " + why);
  return 0;
}

KORVA_EXPORT void _korvaDeviceReset() { ResetDevice(); }

}  // namespace deviceservice
