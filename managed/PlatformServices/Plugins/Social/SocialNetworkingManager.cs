// The object the native social service answers: each of its 25 callbacks turns the service's
// text into one class-wide event. A callback whose event has no subscriber returns before it
// reads the text, so an answer nobody waits for costs nothing and can fail nothing. Structured
// answers are decoded only for subscribers: a timeline or friends answer of the wrong shape ends
// the callback with a script error before any subscriber runs.
using System;
using System.Collections;
using System.Globalization;

namespace PlatformServices
{
    public class SocialNetworkingManager : PluginManager
    {
        public const string FriendsMember = "data";

        static readonly object s_EventLock = new object();
        static Action s_TwitterLoginSucceeded;
        static Action<string> s_TwitterLoginDidFail;
        static Action s_TwitterPostSucceeded;
        static Action<string> s_TwitterPostDidFail;
        static Action<ArrayList> s_TwitterHomeTimelineDidFinish;
        static Action<string> s_TwitterHomeTimelineDidFail;
        static Action<object> s_TwitterRequestDidFinish;
        static Action<string> s_TwitterRequestDidFail;
        static Action s_FacebookLoginSucceeded;
        static Action<string> s_FacebookLoginDidFail;
        static Action s_FacebookDidLogout;
        static Action<DateTime> s_FacebookDidExtendToken;
        static Action s_FacebookSessionInvalidated;
        static Action<string> s_FacebookDidReceiveUsername;
        static Action<string> s_FacebookUsernameRequestDidFail;
        static Action s_FacebookPostSucceeded;
        static Action<string> s_FacebookPostDidFail;
        static Action<ArrayList> s_FacebookDidReceiveFriends;
        static Action<string> s_FacebookFriendRequestDidFail;
        static Action s_FacebookDialogDidComplete;
        static Action<string> s_FacebookDialogDidFailWithError;
        static Action s_FacebookDialogDidNotComplete;
        static Action<string> s_FacebookDialogDidCompleteWithUrl;
        static Action<object> s_FacebookDidReceiveCustomRequest;
        static Action<string> s_FacebookCustomRequestDidFail;

        public static event Action twitterLoginSucceededEvent
        {
            add { lock (s_EventLock) s_TwitterLoginSucceeded += value; }
            remove { lock (s_EventLock) s_TwitterLoginSucceeded -= value; }
        }

        public static event Action<string> twitterLoginDidFailEvent
        {
            add { lock (s_EventLock) s_TwitterLoginDidFail += value; }
            remove { lock (s_EventLock) s_TwitterLoginDidFail -= value; }
        }

        public static event Action twitterPostSucceededEvent
        {
            add { lock (s_EventLock) s_TwitterPostSucceeded += value; }
            remove { lock (s_EventLock) s_TwitterPostSucceeded -= value; }
        }

        public static event Action<string> twitterPostDidFailEvent
        {
            add { lock (s_EventLock) s_TwitterPostDidFail += value; }
            remove { lock (s_EventLock) s_TwitterPostDidFail -= value; }
        }

        public static event Action<ArrayList> twitterHomeTimelineDidFinishEvent
        {
            add { lock (s_EventLock) s_TwitterHomeTimelineDidFinish += value; }
            remove { lock (s_EventLock) s_TwitterHomeTimelineDidFinish -= value; }
        }

        public static event Action<string> twitterHomeTimelineDidFailEvent
        {
            add { lock (s_EventLock) s_TwitterHomeTimelineDidFail += value; }
            remove { lock (s_EventLock) s_TwitterHomeTimelineDidFail -= value; }
        }

        public static event Action<object> twitterRequestDidFinishEvent
        {
            add { lock (s_EventLock) s_TwitterRequestDidFinish += value; }
            remove { lock (s_EventLock) s_TwitterRequestDidFinish -= value; }
        }

        public static event Action<string> twitterRequestDidFailEvent
        {
            add { lock (s_EventLock) s_TwitterRequestDidFail += value; }
            remove { lock (s_EventLock) s_TwitterRequestDidFail -= value; }
        }

        public static event Action facebookLoginSucceededEvent
        {
            add { lock (s_EventLock) s_FacebookLoginSucceeded += value; }
            remove { lock (s_EventLock) s_FacebookLoginSucceeded -= value; }
        }

        public static event Action<string> facebookLoginDidFailEvent
        {
            add { lock (s_EventLock) s_FacebookLoginDidFail += value; }
            remove { lock (s_EventLock) s_FacebookLoginDidFail -= value; }
        }

        public static event Action facebookDidLogoutEvent
        {
            add { lock (s_EventLock) s_FacebookDidLogout += value; }
            remove { lock (s_EventLock) s_FacebookDidLogout -= value; }
        }

        public static event Action<DateTime> facebookDidExtendTokenEvent
        {
            add { lock (s_EventLock) s_FacebookDidExtendToken += value; }
            remove { lock (s_EventLock) s_FacebookDidExtendToken -= value; }
        }

        public static event Action facebookSessionInvalidatedEvent
        {
            add { lock (s_EventLock) s_FacebookSessionInvalidated += value; }
            remove { lock (s_EventLock) s_FacebookSessionInvalidated -= value; }
        }

        public static event Action<string> facebookDidReceiveUsernameEvent
        {
            add { lock (s_EventLock) s_FacebookDidReceiveUsername += value; }
            remove { lock (s_EventLock) s_FacebookDidReceiveUsername -= value; }
        }

        public static event Action<string> facebookUsernameRequestDidFailEvent
        {
            add { lock (s_EventLock) s_FacebookUsernameRequestDidFail += value; }
            remove { lock (s_EventLock) s_FacebookUsernameRequestDidFail -= value; }
        }

        public static event Action facebookPostSucceededEvent
        {
            add { lock (s_EventLock) s_FacebookPostSucceeded += value; }
            remove { lock (s_EventLock) s_FacebookPostSucceeded -= value; }
        }

        public static event Action<string> facebookPostDidFailEvent
        {
            add { lock (s_EventLock) s_FacebookPostDidFail += value; }
            remove { lock (s_EventLock) s_FacebookPostDidFail -= value; }
        }

        public static event Action<ArrayList> facebookDidReceiveFriendsEvent
        {
            add { lock (s_EventLock) s_FacebookDidReceiveFriends += value; }
            remove { lock (s_EventLock) s_FacebookDidReceiveFriends -= value; }
        }

        public static event Action<string> facebookFriendRequestDidFailEvent
        {
            add { lock (s_EventLock) s_FacebookFriendRequestDidFail += value; }
            remove { lock (s_EventLock) s_FacebookFriendRequestDidFail -= value; }
        }

        public static event Action facebookDialogDidCompleteEvent
        {
            add { lock (s_EventLock) s_FacebookDialogDidComplete += value; }
            remove { lock (s_EventLock) s_FacebookDialogDidComplete -= value; }
        }

        public static event Action<string> facebookDialogDidFailWithErrorEvent
        {
            add { lock (s_EventLock) s_FacebookDialogDidFailWithError += value; }
            remove { lock (s_EventLock) s_FacebookDialogDidFailWithError -= value; }
        }

        public static event Action facebookDialogDidNotCompleteEvent
        {
            add { lock (s_EventLock) s_FacebookDialogDidNotComplete += value; }
            remove { lock (s_EventLock) s_FacebookDialogDidNotComplete -= value; }
        }

        public static event Action<string> facebookDialogDidCompleteWithUrlEvent
        {
            add { lock (s_EventLock) s_FacebookDialogDidCompleteWithUrl += value; }
            remove { lock (s_EventLock) s_FacebookDialogDidCompleteWithUrl -= value; }
        }

        public static event Action<object> facebookDidReceiveCustomRequestEvent
        {
            add { lock (s_EventLock) s_FacebookDidReceiveCustomRequest += value; }
            remove { lock (s_EventLock) s_FacebookDidReceiveCustomRequest -= value; }
        }

        public static event Action<string> facebookCustomRequestDidFailEvent
        {
            add { lock (s_EventLock) s_FacebookCustomRequestDidFail += value; }
            remove { lock (s_EventLock) s_FacebookCustomRequestDidFail -= value; }
        }

        public void twitterLoginSucceeded(string text)
        {
            PluginEvents.Raise("twitterLoginSucceededEvent", s_TwitterLoginSucceeded);
        }

        public void twitterLoginDidFail(string text)
        {
            PluginEvents.Raise("twitterLoginDidFailEvent", s_TwitterLoginDidFail, text);
        }

        public void twitterPostSucceeded(string text)
        {
            PluginEvents.Raise("twitterPostSucceededEvent", s_TwitterPostSucceeded);
        }

        public void twitterPostDidFail(string text)
        {
            PluginEvents.Raise("twitterPostDidFailEvent", s_TwitterPostDidFail, text);
        }

        public void twitterHomeTimelineDidFinish(string text)
        {
            Action<ArrayList> callbacks = s_TwitterHomeTimelineDidFinish;
            if (callbacks == null) return;
            PluginEvents.Raise("twitterHomeTimelineDidFinishEvent", callbacks, TimelineFromJson(text));
        }

        public void twitterHomeTimelineDidFail(string text)
        {
            PluginEvents.Raise("twitterHomeTimelineDidFailEvent", s_TwitterHomeTimelineDidFail, text);
        }

        public void twitterRequestDidFinish(string text)
        {
            Action<object> callbacks = s_TwitterRequestDidFinish;
            if (callbacks == null) return;
            PluginEvents.Raise("twitterRequestDidFinishEvent", callbacks, JsonTextParser.Decode(text));
        }

        public void twitterRequestDidFail(string text)
        {
            PluginEvents.Raise("twitterRequestDidFailEvent", s_TwitterRequestDidFail, text);
        }

        public void facebookLoginSucceeded(string text)
        {
            PluginEvents.Raise("facebookLoginSucceededEvent", s_FacebookLoginSucceeded);
        }

        public void facebookLoginDidFail(string text)
        {
            PluginEvents.Raise("facebookLoginDidFailEvent", s_FacebookLoginDidFail, text);
        }

        public void facebookDidLogout(string text)
        {
            PluginEvents.Raise("facebookDidLogoutEvent", s_FacebookDidLogout);
        }

        public void facebookDidExtendToken(string text)
        {
            Action<DateTime> callbacks = s_FacebookDidExtendToken;
            if (callbacks == null) return;
            PluginEvents.Raise("facebookDidExtendTokenEvent", callbacks, ExpiryFromText(text));
        }

        public void facebookSessionInvalidated(string text)
        {
            PluginEvents.Raise("facebookSessionInvalidatedEvent", s_FacebookSessionInvalidated);
        }

        public void facebookDidReceiveUsername(string text)
        {
            PluginEvents.Raise("facebookDidReceiveUsernameEvent", s_FacebookDidReceiveUsername, text);
        }

        public void facebookUsernameRequestDidFail(string text)
        {
            PluginEvents.Raise("facebookUsernameRequestDidFailEvent", s_FacebookUsernameRequestDidFail, text);
        }

        public void facebookPostSucceeded(string text)
        {
            PluginEvents.Raise("facebookPostSucceededEvent", s_FacebookPostSucceeded);
        }

        public void facebookPostDidFail(string text)
        {
            PluginEvents.Raise("facebookPostDidFailEvent", s_FacebookPostDidFail, text);
        }

        public void facebookDidReceiveFriends(string text)
        {
            Action<ArrayList> callbacks = s_FacebookDidReceiveFriends;
            if (callbacks == null) return;
            PluginEvents.Raise("facebookDidReceiveFriendsEvent", callbacks, FriendsFromJson(text));
        }

        public void facebookFriendRequestDidFail(string text)
        {
            PluginEvents.Raise("facebookFriendRequestDidFailEvent", s_FacebookFriendRequestDidFail, text);
        }

        public void facebookDialogDidComplete(string text)
        {
            PluginEvents.Raise("facebookDialogDidCompleteEvent", s_FacebookDialogDidComplete);
        }

        public void facebookDialogDidFailWithError(string text)
        {
            PluginEvents.Raise("facebookDialogDidFailWithErrorEvent", s_FacebookDialogDidFailWithError, text);
        }

        public void facebookDialogDidNotComplete(string text)
        {
            PluginEvents.Raise("facebookDialogDidNotCompleteEvent", s_FacebookDialogDidNotComplete);
        }

        public void facebookDialogDidCompleteWithUrl(string text)
        {
            PluginEvents.Raise("facebookDialogDidCompleteWithUrlEvent", s_FacebookDialogDidCompleteWithUrl, text);
        }

        public void facebookDidReceiveCustomRequest(string text)
        {
            Action<object> callbacks = s_FacebookDidReceiveCustomRequest;
            if (callbacks == null) return;
            PluginEvents.Raise("facebookDidReceiveCustomRequestEvent", callbacks, JsonTextParser.Decode(text));
        }

        public void facebookCustomRequestDidFail(string text)
        {
            PluginEvents.Raise("facebookCustomRequestDidFailEvent", s_FacebookCustomRequestDidFail, text);
        }

        // Null when the text is not JSON; a decoded value that is not a list (an error object of
        // the service) is a type mismatch.
        public static ArrayList TimelineFromJson(string text)
        {
            object value = JsonTextParser.Decode(text);
            if (value == null) return null;
            ArrayList list = value as ArrayList;
            if (list == null)
                throw new InvalidCastException("The home timeline answer is a " + value.GetType().Name +
                                               ", not a list");
            return list;
        }

        // The answer's "data" list; a new empty list when the answer has none. An answer that is
        // not a dictionary gives null (the service said nothing usable, which is no failure of
        // the game's); a "data" member that is not a list is a type mismatch.
        public static ArrayList FriendsFromJson(string text)
        {
            Hashtable answer = JsonTextParser.Decode(text) as Hashtable;
            if (answer == null) return null;
            if (!answer.ContainsKey(FriendsMember)) return new ArrayList();
            object data = answer[FriendsMember];
            ArrayList friends = data as ArrayList;
            if (friends == null)
                throw new InvalidCastException("The friends answer's data is a " +
                                               (data == null ? "null" : data.GetType().Name) + ", not a list");
            return friends;
        }

        // Seconds since 1970-01-01 00:00:00 UTC. The native side writes plain digits, so the
        // number is read the same whatever the device's culture.
        public static DateTime ExpiryFromText(string text)
        {
            double seconds =
                double.Parse(text, NumberStyles.Float | NumberStyles.AllowThousands, CultureInfo.InvariantCulture);
            return new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc).AddSeconds(seconds);
        }

        // How many callbacks each event holds, by event name (for the loggers' tests).
        public static int CallbackCount(string eventName)
        {
            Delegate callbacks;
            switch (eventName)
            {
                case "twitterLoginSucceededEvent": callbacks = s_TwitterLoginSucceeded; break;
                case "twitterLoginDidFailEvent": callbacks = s_TwitterLoginDidFail; break;
                case "twitterPostSucceededEvent": callbacks = s_TwitterPostSucceeded; break;
                case "twitterPostDidFailEvent": callbacks = s_TwitterPostDidFail; break;
                case "twitterHomeTimelineDidFinishEvent": callbacks = s_TwitterHomeTimelineDidFinish; break;
                case "twitterHomeTimelineDidFailEvent": callbacks = s_TwitterHomeTimelineDidFail; break;
                case "twitterRequestDidFinishEvent": callbacks = s_TwitterRequestDidFinish; break;
                case "twitterRequestDidFailEvent": callbacks = s_TwitterRequestDidFail; break;
                case "facebookLoginSucceededEvent": callbacks = s_FacebookLoginSucceeded; break;
                case "facebookLoginDidFailEvent": callbacks = s_FacebookLoginDidFail; break;
                case "facebookDidLogoutEvent": callbacks = s_FacebookDidLogout; break;
                case "facebookDidExtendTokenEvent": callbacks = s_FacebookDidExtendToken; break;
                case "facebookSessionInvalidatedEvent": callbacks = s_FacebookSessionInvalidated; break;
                case "facebookDidReceiveUsernameEvent": callbacks = s_FacebookDidReceiveUsername; break;
                case "facebookUsernameRequestDidFailEvent": callbacks = s_FacebookUsernameRequestDidFail; break;
                case "facebookPostSucceededEvent": callbacks = s_FacebookPostSucceeded; break;
                case "facebookPostDidFailEvent": callbacks = s_FacebookPostDidFail; break;
                case "facebookDidReceiveFriendsEvent": callbacks = s_FacebookDidReceiveFriends; break;
                case "facebookFriendRequestDidFailEvent": callbacks = s_FacebookFriendRequestDidFail; break;
                case "facebookDialogDidCompleteEvent": callbacks = s_FacebookDialogDidComplete; break;
                case "facebookDialogDidFailWithErrorEvent": callbacks = s_FacebookDialogDidFailWithError; break;
                case "facebookDialogDidNotCompleteEvent": callbacks = s_FacebookDialogDidNotComplete; break;
                case "facebookDialogDidCompleteWithUrlEvent": callbacks = s_FacebookDialogDidCompleteWithUrl; break;
                case "facebookDidReceiveCustomRequestEvent": callbacks = s_FacebookDidReceiveCustomRequest; break;
                case "facebookCustomRequestDidFailEvent": callbacks = s_FacebookCustomRequestDidFail; break;
                default: throw new ArgumentException("No event " + eventName);
            }
            return callbacks == null ? 0 : callbacks.GetInvocationList().Length;
        }

        public static readonly string[] EventNames = {
            "twitterLoginSucceededEvent",
            "twitterLoginDidFailEvent",
            "twitterPostSucceededEvent",
            "twitterPostDidFailEvent",
            "twitterHomeTimelineDidFinishEvent",
            "twitterHomeTimelineDidFailEvent",
            "twitterRequestDidFinishEvent",
            "twitterRequestDidFailEvent",
            "facebookLoginSucceededEvent",
            "facebookLoginDidFailEvent",
            "facebookDidLogoutEvent",
            "facebookDidExtendTokenEvent",
            "facebookSessionInvalidatedEvent",
            "facebookDidReceiveUsernameEvent",
            "facebookUsernameRequestDidFailEvent",
            "facebookPostSucceededEvent",
            "facebookPostDidFailEvent",
            "facebookDidReceiveFriendsEvent",
            "facebookFriendRequestDidFailEvent",
            "facebookDialogDidCompleteEvent",
            "facebookDialogDidFailWithErrorEvent",
            "facebookDialogDidNotCompleteEvent",
            "facebookDialogDidCompleteWithUrlEvent",
            "facebookDidReceiveCustomRequestEvent",
            "facebookCustomRequestDidFailEvent",
        };
    }
}
