// The device-utilities family of the plug-in stand-in (`_etcetera...`), answering the script
// manager "EtceteraManager". Its screens (alerts, prompts, the web page, the composers, the review
// prompt, the photo prompt) are journaled and answered as the responder script says, the player
// paused around each answer; the work that is real here is done for real: image sizes, scaling
// and photo files through the PNG codec, unzipping with minizip (entries kept inside the
// destination), MD5 identifiers of a configured hardware address, the language from the
// environment. Badge, notification types, review counters and push credentials are kept in an
// owner-only state file of the library folder, never in the log or the journal.
#pragma once

#include <string>

namespace deviceservice {

// "W,H" of a PNG or JPEG file, "0,0" when it cannot be read.
std::string ImageSizeText(const std::string& path);
// The file scaled (bilinear) to width × height and written over itself as PNG.
bool ResizeImageFile(const std::string& path, int width, int height);
// Extracts the archive into the folder. False, with nothing written, when the archive cannot
// be read or any entry would land outside the folder (an absolute path, a ".." step, a symbolic
// link); why says which.
bool UnzipArchive(const std::string& archive, const std::string& folder, std::string* why);
// 32 lowercase hexadecimal digits of the MD5 of text.
std::string Md5Hex(const std::string& text);
// The first language code of LANGUAGE, else LANG ("de" of "de_DE.UTF-8"); "" for none, "C" or
// "POSIX".
std::string LanguageFromEnvironment();

// Scripted state for tests, one JSON object (keys in the .cpp); false with the reason in *error.
bool ConfigureDevice(const std::string& json, std::string* error);
void ResetDevice();

}  // namespace deviceservice

extern "C" {
char* _etceteraGetCurrentLanguage();  // null when there is none
char* _etceteraGetLocalizedString(const char* key, const char* defaultValue);
void _etceteraShowAlertWithTitleMessageAndButton(const char* title, const char* message,
                                                 const char* buttonTitle);
void _etceteraShowAlertWithTitleMessageAndButtons(const char* title, const char* message,
                                                  const char* cancelButtonTitle,
                                                  const char* otherButtonTitle);
void _etceteraSetPromptColors(unsigned int borderColor, unsigned int gradientStopOne,
                              unsigned int gradientStopTwo);
void _etceteraShowPromptWithOneField(const char* title, const char* message,
                                     const char* placeHolder, int autocorrect);
void _etceteraShowPromptWithTwoFields(const char* title, const char* message,
                                      const char* placeHolder1, const char* placeHolder2,
                                      int autocorrect);
void _etceteraShowWebPage(const char* url, int showControls);
int _etceteraIsEmailAvailable();
int _etceteraIsSMSAvailable();
void _etceteraShowMailComposer(const char* toAddress, const char* subject, const char* body,
                               int isHTML);
void _etceteraShowMailComposerWithAttachment(const char* filePathToAttachment,
                                             const char* attachmentMimeType,
                                             const char* attachmentFilename, const char* toAddress,
                                             const char* subject, const char* body, int isHTML);
void _etceteraShowSMSComposer(const char* body);
void _etceteraShowActivityView();
void _etceteraHideActivityView();
void _etceteraShowBezelActivityViewWithLabel(const char* label);
void _etceteraShowBezelActivityViewWithImage(const char* label, const char* imagePath);
void _etceteraAskForReview(int launchCount, int hoursBetweenPrompts, const char* title,
                           const char* message, const char* reviewUrl);
void _etceteraAskForReviewImmediately(const char* title, const char* message,
                                      const char* reviewUrl);
void _etceteraSetPopoverPoint(float x, float y);
void _etceteraPromptForPhoto(float scaledImageSize);
void _etceteraResizeImageAtPath(const char* filePath, float width, float height);
char* _etceteraGetImageSize(const char* filePath);
void _etceteraSaveImageToPhotoAlbum(const char* filePath);
void _etceteraSetUrbanAirshipCredentials(const char* appKey, const char* appSecret);
void _etceteraRegisterForRemoteNotifications(int types);
int _etceteraGetEnabledRemoteNotificationTypes();
int _etceteraGetBadgeCount();
void _etceteraSetBadgeCount(int count);
int _etceteraUnzipFile(const char* zipFilePath, const char* destinationFolder);
int _etceteraGetStatusBarOrientation();
char* _etceteraUniqueDeviceIdentifier();
char* _etceteraUniqueGlobalDeviceIdentifier();

int _korvaDeviceConfigure(const char* script);  // 1, or 0 with the reason logged
// The shown web page's close button tapped: 1, or 0 when no page is up.
int _korvaDeviceCloseWebPage();
void _korvaDeviceReset();
}
