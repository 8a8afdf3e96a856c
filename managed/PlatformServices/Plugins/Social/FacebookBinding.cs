// The script side of the Graph-API social network: sign-in, the access token, posts, the
// service's dialogs and graph and REST requests. Every request returns at once; its outcome
// arrives as a callback of SocialNetworkingManager. Off the device every operation calls nothing
// and answers its default.
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace PlatformServices
{
    public static class FacebookBinding
    {
        [DllImport("__Internal")] static extern void _facebookInit(string appId);
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _facebookIsLoggedIn();
        [DllImport("__Internal")] static extern string _facebookGetFacebookAccessToken();
        [DllImport("__Internal")] static extern void _facebookExtendAccessToken();
        [DllImport("__Internal")] static extern void _facebookLogin();
        [DllImport("__Internal")] static extern void _facebookLoginWithRequestedPermissions(string permissions);
        [DllImport("__Internal")] static extern void _facebookLogout();
        [DllImport("__Internal")] static extern void _facebookGetLoggedinUsersName();
        [DllImport("__Internal")] static extern void _facebookPostMessage(string message);
        [DllImport("__Internal")]
        static extern void _facebookPostMessageWithLink(string message, string link, string linkName);
        [DllImport("__Internal")]
        static extern void _facebookPostMessageWithLinkAndLinkToImage(string message, string link, string linkName,
                                                                      string linkToImage, string caption);
        [DllImport("__Internal")] static extern void _facebookPostImage(string pathToImage, string caption);
        [DllImport("__Internal")]
        static extern void _facebookPostImageInAlbum(string pathToImage, string caption, string albumId);
        [DllImport("__Internal")] static extern void _facebookGetFriends();
        [DllImport("__Internal")] static extern void _facebookShowPostMessageDialog();
        [DllImport("__Internal")]
        static extern void _facebookShowPostMessageDialogWithOptions(string link, string linkName, string linkToImage,
                                                                     string caption);
        [DllImport("__Internal")] static extern void _facebookShowPostMessageDialogWithCustomOptions(string options);
        [DllImport("__Internal")] static extern void _facebookShowDialog(string dialogType, string options);
        [DllImport("__Internal")]
        static extern void _facebookGraphRequest(string graphPath, string httpMethod, string parameters);
        [DllImport("__Internal")]
        static extern void _facebookRestRequest(string restMethod, string httpMethod, string parameters);

        static bool onDevice
        {
            get { return PluginPlatform.servicesAvailable; }
        }

        public static void Init(string appId)
        {
            if (onDevice) _facebookInit(appId);
        }

        public static bool IsLoggedIn() { return onDevice && _facebookIsLoggedIn(); }

        public static string GetFacebookAccessToken() { return onDevice ? _facebookGetFacebookAccessToken() : ""; }

        public static void ExtendAccessToken()
        {
            if (onDevice) _facebookExtendAccessToken();
        }

        public static void Login()
        {
            if (onDevice) _facebookLogin();
        }

        // The names joined with "," (none: the empty text); a name must not hold ",".
        public static void LoginWithRequestedPermissions(string[] permissions)
        {
            if (!onDevice) return;
            _facebookLoginWithRequestedPermissions(permissions == null ? "" : string.Join(",", permissions));
        }

        public static void Logout()
        {
            if (onDevice) _facebookLogout();
        }

        public static void GetLoggedinUsersName()
        {
            if (onDevice) _facebookGetLoggedinUsersName();
        }

        public static void PostMessage(string message)
        {
            if (onDevice) _facebookPostMessage(message);
        }

        public static void PostMessageWithLink(string message, string link, string linkName)
        {
            if (onDevice) _facebookPostMessageWithLink(message, link, linkName);
        }

        public static void PostMessageWithLinkAndLinkToImage(string message, string link, string linkName,
                                                             string linkToImage, string caption)
        {
            if (onDevice) _facebookPostMessageWithLinkAndLinkToImage(message, link, linkName, linkToImage, caption);
        }

        public static void PostImage(string pathToImage, string caption)
        {
            if (onDevice) _facebookPostImage(pathToImage, caption);
        }

        public static void PostImageInAlbum(string pathToImage, string caption, string albumId)
        {
            if (onDevice) _facebookPostImageInAlbum(pathToImage, caption, albumId);
        }

        public static void GetFriends()
        {
            if (onDevice) _facebookGetFriends();
        }

        public static void ShowPostMessageDialog()
        {
            if (onDevice) _facebookShowPostMessageDialog();
        }

        public static void ShowPostMessageDialogWithOptions(string link, string linkName, string linkToImage,
                                                            string caption)
        {
            if (onDevice) _facebookShowPostMessageDialogWithOptions(link, linkName, linkToImage, caption);
        }

        // Options the JSON writer cannot write pass as no text: the service then shows nothing.
        public static void ShowPostMessageDialogWithCustomOptions(Dictionary<string, string> options)
        {
            if (onDevice) _facebookShowPostMessageDialogWithCustomOptions(OptionsText(options));
        }

        public static void ShowDialog(string dialogType, Dictionary<string, string> options)
        {
            if (onDevice) _facebookShowDialog(dialogType, OptionsText(options));
        }

        // Parameters the JSON writer cannot write drop the request: nothing is sent.
        public static void GraphRequest(string graphPath, string httpMethod, Hashtable parameters)
        {
            if (!onDevice) return;
            string text = JsonTextParser.Encode(parameters);
            if (text != null) _facebookGraphRequest(graphPath, httpMethod, text);
        }

        public static void RestRequest(string restMethod, string httpMethod, Hashtable parameters)
        {
            if (!onDevice) return;
            string text = JsonTextParser.Encode(parameters);
            if (text != null) _facebookRestRequest(restMethod, httpMethod, text);
        }

        // No options pass as no text.
        static string OptionsText(Dictionary<string, string> options)
        {
            if (options == null) return null;
            Hashtable table = new Hashtable();
            foreach (KeyValuePair<string, string> option in options) table[option.Key] = option.Value;
            return JsonTextParser.Encode(table);
        }
    }
}
