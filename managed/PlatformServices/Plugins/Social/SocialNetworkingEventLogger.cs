// Writes every answer of the social networks to the log while it is enabled: one handler on each
// of the manager's 25 events, all removed when it is disabled.
using System;
using System.Collections;
using KorvaEngine;

namespace PlatformServices
{
    public class SocialNetworkingEventLogger : PluginManager
    {
        static void Line(string text) { Debug.Log(text); }

        void OnEnable()
        {
            SocialNetworkingManager.twitterLoginSucceededEvent += TwitterLoginSucceeded;
            SocialNetworkingManager.twitterLoginDidFailEvent += TwitterLoginDidFail;
            SocialNetworkingManager.twitterPostSucceededEvent += TwitterPostSucceeded;
            SocialNetworkingManager.twitterPostDidFailEvent += TwitterPostDidFail;
            SocialNetworkingManager.twitterHomeTimelineDidFinishEvent += TwitterHomeTimelineDidFinish;
            SocialNetworkingManager.twitterHomeTimelineDidFailEvent += TwitterHomeTimelineDidFail;
            SocialNetworkingManager.twitterRequestDidFinishEvent += TwitterRequestDidFinish;
            SocialNetworkingManager.twitterRequestDidFailEvent += TwitterRequestDidFail;
            SocialNetworkingManager.facebookLoginSucceededEvent += FacebookLoginSucceeded;
            SocialNetworkingManager.facebookLoginDidFailEvent += FacebookLoginDidFail;
            SocialNetworkingManager.facebookDidLogoutEvent += FacebookDidLogout;
            SocialNetworkingManager.facebookDidExtendTokenEvent += FacebookDidExtendToken;
            SocialNetworkingManager.facebookSessionInvalidatedEvent += FacebookSessionInvalidated;
            SocialNetworkingManager.facebookDidReceiveUsernameEvent += FacebookDidReceiveUsername;
            SocialNetworkingManager.facebookUsernameRequestDidFailEvent += FacebookUsernameRequestDidFail;
            SocialNetworkingManager.facebookPostSucceededEvent += FacebookPostSucceeded;
            SocialNetworkingManager.facebookPostDidFailEvent += FacebookPostDidFail;
            SocialNetworkingManager.facebookDidReceiveFriendsEvent += FacebookDidReceiveFriends;
            SocialNetworkingManager.facebookFriendRequestDidFailEvent += FacebookFriendRequestDidFail;
            SocialNetworkingManager.facebookDialogDidCompleteEvent += FacebookDialogDidComplete;
            SocialNetworkingManager.facebookDialogDidFailWithErrorEvent += FacebookDialogDidFailWithError;
            SocialNetworkingManager.facebookDialogDidNotCompleteEvent += FacebookDialogDidNotComplete;
            SocialNetworkingManager.facebookDialogDidCompleteWithUrlEvent += FacebookDialogDidCompleteWithUrl;
            SocialNetworkingManager.facebookDidReceiveCustomRequestEvent += FacebookDidReceiveCustomRequest;
            SocialNetworkingManager.facebookCustomRequestDidFailEvent += FacebookCustomRequestDidFail;
        }

        void OnDisable()
        {
            SocialNetworkingManager.twitterLoginSucceededEvent -= TwitterLoginSucceeded;
            SocialNetworkingManager.twitterLoginDidFailEvent -= TwitterLoginDidFail;
            SocialNetworkingManager.twitterPostSucceededEvent -= TwitterPostSucceeded;
            SocialNetworkingManager.twitterPostDidFailEvent -= TwitterPostDidFail;
            SocialNetworkingManager.twitterHomeTimelineDidFinishEvent -= TwitterHomeTimelineDidFinish;
            SocialNetworkingManager.twitterHomeTimelineDidFailEvent -= TwitterHomeTimelineDidFail;
            SocialNetworkingManager.twitterRequestDidFinishEvent -= TwitterRequestDidFinish;
            SocialNetworkingManager.twitterRequestDidFailEvent -= TwitterRequestDidFail;
            SocialNetworkingManager.facebookLoginSucceededEvent -= FacebookLoginSucceeded;
            SocialNetworkingManager.facebookLoginDidFailEvent -= FacebookLoginDidFail;
            SocialNetworkingManager.facebookDidLogoutEvent -= FacebookDidLogout;
            SocialNetworkingManager.facebookDidExtendTokenEvent -= FacebookDidExtendToken;
            SocialNetworkingManager.facebookSessionInvalidatedEvent -= FacebookSessionInvalidated;
            SocialNetworkingManager.facebookDidReceiveUsernameEvent -= FacebookDidReceiveUsername;
            SocialNetworkingManager.facebookUsernameRequestDidFailEvent -= FacebookUsernameRequestDidFail;
            SocialNetworkingManager.facebookPostSucceededEvent -= FacebookPostSucceeded;
            SocialNetworkingManager.facebookPostDidFailEvent -= FacebookPostDidFail;
            SocialNetworkingManager.facebookDidReceiveFriendsEvent -= FacebookDidReceiveFriends;
            SocialNetworkingManager.facebookFriendRequestDidFailEvent -= FacebookFriendRequestDidFail;
            SocialNetworkingManager.facebookDialogDidCompleteEvent -= FacebookDialogDidComplete;
            SocialNetworkingManager.facebookDialogDidFailWithErrorEvent -= FacebookDialogDidFailWithError;
            SocialNetworkingManager.facebookDialogDidNotCompleteEvent -= FacebookDialogDidNotComplete;
            SocialNetworkingManager.facebookDialogDidCompleteWithUrlEvent -= FacebookDialogDidCompleteWithUrl;
            SocialNetworkingManager.facebookDidReceiveCustomRequestEvent -= FacebookDidReceiveCustomRequest;
            SocialNetworkingManager.facebookCustomRequestDidFailEvent -= FacebookCustomRequestDidFail;
        }

        static void TwitterLoginSucceeded() { Line("twitterLoginSucceeded"); }
        static void TwitterLoginDidFail(string text) { Line("twitterLoginDidFail: " + text); }
        static void TwitterPostSucceeded() { Line("twitterPostSucceeded"); }
        static void TwitterPostDidFail(string text) { Line("twitterPostDidFail: " + text); }
        static void TwitterHomeTimelineDidFinish(ArrayList list)
        {
            Line("twitterHomeTimelineDidFinish: " + (list == null ? 0 : list.Count));
        }
        static void TwitterHomeTimelineDidFail(string text) { Line("twitterHomeTimelineDidFail: " + text); }
        static void TwitterRequestDidFinish(object value)
        {
            Line("twitterRequestDidFinish: " + (value == null ? "no value" : value.GetType().Name));
        }
        static void TwitterRequestDidFail(string text) { Line("twitterRequestDidFail: " + text); }
        static void FacebookLoginSucceeded() { Line("facebookLoginSucceeded"); }
        static void FacebookLoginDidFail(string text) { Line("facebookLoginDidFail: " + text); }
        static void FacebookDidLogout() { Line("facebookDidLogout"); }
        static void FacebookDidExtendToken(DateTime expiry) { Line("facebookDidExtendToken: " + expiry); }
        static void FacebookSessionInvalidated() { Line("facebookSessionInvalidated"); }
        static void FacebookDidReceiveUsername(string text) { Line("facebookDidReceiveUsername: " + text); }
        static void FacebookUsernameRequestDidFail(string text) { Line("facebookUsernameRequestDidFail: " + text); }
        static void FacebookPostSucceeded() { Line("facebookPostSucceeded"); }
        static void FacebookPostDidFail(string text) { Line("facebookPostDidFail: " + text); }
        static void FacebookDidReceiveFriends(ArrayList list)
        {
            Line("facebookDidReceiveFriends: " + (list == null ? 0 : list.Count));
        }
        static void FacebookFriendRequestDidFail(string text) { Line("facebookFriendRequestDidFail: " + text); }
        static void FacebookDialogDidComplete() { Line("facebookDialogDidComplete"); }
        static void FacebookDialogDidFailWithError(string text) { Line("facebookDialogDidFailWithError: " + text); }
        static void FacebookDialogDidNotComplete() { Line("facebookDialogDidNotComplete"); }
        static void FacebookDialogDidCompleteWithUrl(string text) { Line("facebookDialogDidCompleteWithUrl: " + text); }
        static void FacebookDidReceiveCustomRequest(object value) { Line("facebookDidReceiveCustomRequest"); }
        static void FacebookCustomRequestDidFail(string text) { Line("facebookCustomRequestDidFail: " + text); }
    }
}
