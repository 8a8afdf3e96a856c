// The social family of the plug-in stand-in: the Graph-API network (`_facebook...`) and the
// status network (`_twitter...`), answering the script manager "SocialNetworkingManager". Each
// network keeps what the device keeps: its session (the access token, or the access answer with
// the user name) and the status network's consumer credentials, in files of the library folder
// that only the owner can read, never in the log or the journal. Requests go to the services'
// https base addresses (settings of this side) over libcurl, in order on one request thread;
// status requests are signed with OAuth 1.0 (HMAC-SHA1). What a person answers (sign-in pages,
// dialogs, the composer) is scripted by tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace socialservice {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// RFC 3986 unreserved characters kept, every other byte as %XX (upper-case hex).
std::string PercentEncode(const std::string& text);
// The signature base string: the upper-case method, the base address and the sorted, encoded
// parameters (the oauth_ ones included, oauth_signature not), each part percent-encoded.
std::string SignatureBaseString(const std::string& method, const std::string& url,
                                const Parameters& parameters);
// Base64 of HMAC-SHA1 over the base string, keyed by the encoded consumer secret, "&" and the
// encoded token secret.
std::string Signature(const std::string& baseString, const std::string& consumerSecret,
                      const std::string& tokenSecret);

// What a status post's answer means: true only for a 2xx status whose body is a JSON object with
// an "id"; otherwise *failure is the text of the failure callback (the body's "error" member when
// it is a JSON object holding one as text, else the whole body).
bool PostAnswerSucceeded(long status, const std::string& body, std::string* failure);

// Scripted state for tests, one JSON object (keys in the .cpp); false with the reason in *error.
bool ConfigureSocial(const std::string& json, std::string* error);
// The scripted state back to its defaults; the sessions kept in files stay, as on a device.
void ResetSocial();
// Requests queued or under way (their answers not yet sent).
int PendingSocialRequests();
// The system's tweet composer exists and its user can send a tweet (not journaled: the
// player-services SDK asks it as well).
bool SystemComposerCanPost();

}  // namespace socialservice

extern "C" {
void _facebookInit(const char* appId);
int _facebookIsLoggedIn();
char* _facebookGetFacebookAccessToken();  // null without a token
void _facebookExtendAccessToken();
void _facebookLogin();
void _facebookLoginWithRequestedPermissions(const char* permissions);
void _facebookLogout();
void _facebookGetLoggedinUsersName();
void _facebookPostMessage(const char* message);
void _facebookPostMessageWithLink(const char* message, const char* link, const char* linkName);
void _facebookPostMessageWithLinkAndLinkToImage(const char* message, const char* link,
                                                const char* linkName, const char* linkToImage,
                                                const char* caption);
void _facebookPostImage(const char* pathToImage, const char* caption);
void _facebookPostImageInAlbum(const char* pathToImage, const char* caption, const char* albumId);
void _facebookGetFriends();
void _facebookShowPostMessageDialog();
void _facebookShowPostMessageDialogWithOptions(const char* link, const char* linkName,
                                               const char* linkToImage, const char* caption);
void _facebookShowPostMessageDialogWithCustomOptions(const char* options);
void _facebookShowDialog(const char* dialogType, const char* options);
void _facebookGraphRequest(const char* graphPath, const char* httpMethod, const char* parameters);
void _facebookRestRequest(const char* restMethod, const char* httpMethod, const char* parameters);

void _twitterInit(const char* consumerKey, const char* consumerSecret);
int _twitterIsLoggedIn();
char* _twitterLoggedInUsername();  // "" when nobody is signed in
void _twitterLogin(const char* username, const char* password);
void _twitterShowOauthLoginDialog();
void _twitterLogout();
void _twitterPostStatusUpdate(const char* status);
void _twitterPostStatusUpdateWithImage(const char* status, const char* pathToImage);
void _twitterGetHomeTimeline();
void _twitterPerformRequest(const char* methodType, const char* path, const char* parameters);
int _twitterIsTweetSheetSupported();
int _twitterCanUserTweet();
void _twitterShowTweetComposer(const char* message, const char* pathToImage);

int _korvaSocialConfigure(const char* script);  // 1, or 0 with the reason logged
void _korvaSocialReset();
int _korvaSocialPendingRequests();
// A sign-in held by the "wait" mode ends now: 1 succeeds, 0 fails (network "facebook" or
// "twitter"); false when none was waiting.
int _korvaSocialFinishLogin(const char* network, int succeed);
}
