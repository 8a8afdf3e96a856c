// The script side of the status network: the application's consumer credentials, sign-in by
// password or through the service's sign-in page, status posts with or without an image, the home
// timeline, signed requests of any kind and the system's composer. Outcomes arrive as callbacks
// of SocialNetworkingManager. Off the device every operation calls nothing and answers its
// default.
using System.Collections;
using System.Runtime.InteropServices;

namespace PlatformServices
{
    public static class TwitterBinding
    {
        [DllImport("__Internal")] static extern void _twitterInit(string consumerKey, string consumerSecret);
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _twitterIsLoggedIn();
        [DllImport("__Internal")] static extern string _twitterLoggedInUsername();
        [DllImport("__Internal")] static extern void _twitterLogin(string username, string password);
        [DllImport("__Internal")] static extern void _twitterShowOauthLoginDialog();
        [DllImport("__Internal")] static extern void _twitterLogout();
        [DllImport("__Internal")] static extern void _twitterPostStatusUpdate(string status);
        [DllImport("__Internal")]
        static extern void _twitterPostStatusUpdateWithImage(string status, string pathToImage);
        [DllImport("__Internal")] static extern void _twitterGetHomeTimeline();
        [DllImport("__Internal")]
        static extern void _twitterPerformRequest(string methodType, string path, string parameters);
        [DllImport("__Internal")]
        [return:MarshalAs(UnmanagedType.I1)]
        static extern bool _twitterIsTweetSheetSupported();
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _twitterCanUserTweet();
        [DllImport("__Internal")] static extern void _twitterShowTweetComposer(string message, string pathToImage);

        static bool onDevice
        {
            get { return PluginPlatform.servicesAvailable; }
        }

        public static void Init(string consumerKey, string consumerSecret)
        {
            if (onDevice) _twitterInit(consumerKey, consumerSecret);
        }

        public static bool IsLoggedIn() { return onDevice && _twitterIsLoggedIn(); }

        // The signed-in user's name; the empty text when nobody is signed in.
        public static string LoggedInUsername() { return onDevice ? _twitterLoggedInUsername() : ""; }

        public static void Login(string username, string password)
        {
            if (onDevice) _twitterLogin(username, password);
        }

        public static void ShowOauthLoginDialog()
        {
            if (onDevice) _twitterShowOauthLoginDialog();
        }

        public static void Logout()
        {
            if (onDevice) _twitterLogout();
        }

        public static void PostStatusUpdate(string status)
        {
            if (onDevice) _twitterPostStatusUpdate(status);
        }

        public static void PostStatusUpdateWithImage(string status, string pathToImage)
        {
            if (onDevice) _twitterPostStatusUpdateWithImage(status, pathToImage);
        }

        public static void GetHomeTimeline()
        {
            if (onDevice) _twitterGetHomeTimeline();
        }

        // Without parameters (or with ones the JSON writer cannot write) the request goes out
        // without any.
        public static void PerformRequest(string methodType, string path, Hashtable parameters)
        {
            if (!onDevice) return;
            _twitterPerformRequest(methodType, path, parameters == null ? null : JsonTextParser.Encode(parameters));
        }

        public static bool IsTweetSheetSupported() { return onDevice && _twitterIsTweetSheetSupported(); }

        public static bool CanUserTweet() { return onDevice && _twitterCanUserTweet(); }

        public static void ShowTweetComposer(string message, string pathToImage)
        {
            if (onDevice) _twitterShowTweetComposer(message, pathToImage);
        }
    }
}
