// Two columns of buttons that try both social bindings out on a device with sample arguments.
// At its start it captures a screenshot for the image posts and prints the timeline and
// custom-request answers that arrive (its two handlers made once per run).
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

namespace PlatformServices
{
    public class SocialNetworkingDemoScreen : MonoBehaviour
    {
        public const string OtherSceneName = "FacebookDemo";
        public static readonly Vector2 SmallButton = new Vector2(160, 30);
        public static readonly Vector2 LargeButton = new Vector2(320, 70);

        public string screenshotFileName = "social-demo-screenshot.png";
        public bool hideStatusPosts;

        static System.Action<ArrayList> s_PrintTimeline;
        static System.Action<object> s_PrintCustomRequest;

        string appId, consumerKey, consumerSecret;

        void Start()
        {
            if (s_PrintTimeline == null)
            {
                s_PrintTimeline = JsonTextParser.LogList;
                SocialNetworkingManager.twitterHomeTimelineDidFinishEvent += s_PrintTimeline;
            }
            if (s_PrintCustomRequest == null)
            {
                s_PrintCustomRequest = JsonTextParser.LogValue;
                SocialNetworkingManager.facebookDidReceiveCustomRequestEvent += s_PrintCustomRequest;
            }
            appId = DemoButtonLayout.Sample(ServiceCredentials.facebookAppId, "demo-app-");
            consumerKey = DemoButtonLayout.Sample(ServiceCredentials.twitterConsumerKey, "demo-key-");
            consumerSecret = DemoButtonLayout.Sample(ServiceCredentials.twitterConsumerSecret, "demo-secret-");
            Application.CaptureScreenshot(screenshotFileName);
        }

        string ScreenshotPath() { return Application.persistentDataPath + "/" + screenshotFileName; }

        string SampleStatus() { return "Korva squad report " + Time.deltaTime; }

        public List<KeyValuePair<string, System.Action>> Buttons(bool right)
        {
            var buttons = new List<KeyValuePair<string, System.Action>>();
            if (!right)
            {
                buttons.Add(DemoButtonLayout.Button("Initialize Facebook", () => FacebookBinding.Init(appId)));
                buttons.Add(DemoButtonLayout.Button(
                    "Is Logged In?", () => Debug.Log("Facebook logged in: " + FacebookBinding.IsLoggedIn())));
                buttons.Add(DemoButtonLayout.Button("Login", FacebookBinding.Login));
                buttons.Add(DemoButtonLayout.Button("Logout", FacebookBinding.Logout));
                buttons.Add(DemoButtonLayout.Button("Get User Name", FacebookBinding.GetLoggedinUsersName));
                buttons.Add(DemoButtonLayout.Button(
                    "Post Image", () => FacebookBinding.PostImage(ScreenshotPath(), "A squad in action")));
                buttons.Add(DemoButtonLayout.Button("Next Scene", () => SceneNavigator.LoadScene(OtherSceneName)));
                return buttons;
            }
            buttons.Add(
                DemoButtonLayout.Button("Initialize Twitter", () => TwitterBinding.Init(consumerKey, consumerSecret)));
            buttons.Add(DemoButtonLayout.Button("Is Logged In?",
                                                () => Debug.Log("Twitter logged in: " + TwitterBinding.IsLoggedIn())));
            buttons.Add(DemoButtonLayout.Button("Logged In Username",
                                                () => Debug.Log("Twitter user: " + TwitterBinding.LoggedInUsername())));
            buttons.Add(DemoButtonLayout.Button("Login with Oauth", TwitterBinding.ShowOauthLoginDialog));
            buttons.Add(DemoButtonLayout.Button("Logout", TwitterBinding.Logout));
            if (!hideStatusPosts)
            {
                buttons.Add(DemoButtonLayout.Button("Post Status Update",
                                                    () => TwitterBinding.PostStatusUpdate(SampleStatus())));
                buttons.Add(DemoButtonLayout.Button(
                    "Post Status With Image",
                    () => TwitterBinding.PostStatusUpdateWithImage(SampleStatus(), ScreenshotPath())));
            }
            buttons.Add(DemoButtonLayout.Button(
                "Can User Tweet?", () => Debug.Log("Twitter can tweet: " + TwitterBinding.CanUserTweet())));
            buttons.Add(DemoButtonLayout.Button(
                "Show Tweet Composer", () => TwitterBinding.ShowTweetComposer(SampleStatus(), ScreenshotPath())));
            buttons.Add(DemoButtonLayout.Button(
                "Custom Request",
                () => TwitterBinding.PerformRequest("get", "/statuses/user_timeline.json",
                                                    new Hashtable { { "screen_name", "korva_game" } })));
            return buttons;
        }


        List<KeyValuePair<string, System.Action>> m_Left, m_Right;

        void OnGUI()
        {
            if (m_Left == null)
            {
                m_Left = Buttons(false);
                m_Right = Buttons(true);
            }
            DemoButtonLayout.Draw(m_Left, m_Right, SmallButton, LargeButton);
        }
    }
}
