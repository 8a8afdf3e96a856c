// Two columns of buttons that try the rest of the Graph-API binding out on a device: posts,
// friends, dialogs and graph and REST requests with sample arguments. It prints the friends and
// custom-request answers that arrive (its two handlers made once per run).
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

namespace PlatformServices
{
    public class FacebookDemoScreen : MonoBehaviour
    {
        public const string OtherSceneName = "SocialNetworkingDemo";
        public const string SampleLink = "https://korva.example/squad";
        public const string SampleLinkName = "Korva Squad";

        static System.Action<ArrayList> s_PrintFriends;
        static System.Action<object> s_PrintCustomRequest;

        void Start()
        {
            if (s_PrintFriends == null)
            {
                s_PrintFriends = JsonTextParser.LogList;
                SocialNetworkingManager.facebookDidReceiveFriendsEvent += s_PrintFriends;
            }
            if (s_PrintCustomRequest == null)
            {
                s_PrintCustomRequest = JsonTextParser.LogValue;
                SocialNetworkingManager.facebookDidReceiveCustomRequestEvent += s_PrintCustomRequest;
            }
        }

        string SampleMessage() { return "Korva squad report " + Time.deltaTime; }

        public List<KeyValuePair<string, System.Action>> Buttons(bool right)
        {
            var buttons = new List<KeyValuePair<string, System.Action>>();
            if (!right)
            {
                buttons.Add(
                    DemoButtonLayout.Button("Post Message", () => FacebookBinding.PostMessage(SampleMessage())));
                buttons.Add(DemoButtonLayout.Button(
                    "Post Message & Extras",
                    () => FacebookBinding.PostMessageWithLinkAndLinkToImage(
                        SampleMessage(), SampleLink, SampleLinkName, SampleLink + "/icon.png", "Mission complete")));
                buttons.Add(DemoButtonLayout.Button("Get Friends", FacebookBinding.GetFriends));
                buttons.Add(DemoButtonLayout.Button(
                    "Show Post Dialog",
                    () => FacebookBinding.ShowPostMessageDialogWithOptions(SampleLink, SampleLinkName, "", "")));
                buttons.Add(DemoButtonLayout.Button(
                    "Custom Post Dialog",
                    () => FacebookBinding.ShowPostMessageDialogWithCustomOptions(
                        new Dictionary<string, string> { { "link", SampleLink },
                                                         { "name", SampleLinkName },
                                                         { "picture", SampleLink + "/icon.png" },
                                                         { "caption", "Mission complete" },
                                                         { "description", "A squad of five cleared the valley" } })));
                buttons.Add(DemoButtonLayout.Button("Next Scene", () => SceneNavigator.LoadScene(OtherSceneName)));
                return buttons;
            }
            buttons.Add(DemoButtonLayout.Button("Graph Request (me)",
                                                () => FacebookBinding.GraphRequest("me", "GET", new Hashtable())));
            buttons.Add(DemoButtonLayout.Button(
                "Graph Request (albums)", () => FacebookBinding.GraphRequest("me/albums", "GET", new Hashtable())));
            buttons.Add(DemoButtonLayout.Button(
                "Rest Request",
                () => FacebookBinding.RestRequest(
                    "fql.query", "POST", new Hashtable { { "query", "SELECT uid FROM user WHERE uid=me()" } })));
            buttons.Add(DemoButtonLayout.Button(
                "Show Dialog", () => FacebookBinding.ShowDialog(
                                   "apprequests", new Dictionary<string, string> { { "message", "Join the squad" } })));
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
            DemoButtonLayout.Draw(m_Left, m_Right, SocialNetworkingDemoScreen.SmallButton,
                                  SocialNetworkingDemoScreen.LargeButton);
        }
    }
}
