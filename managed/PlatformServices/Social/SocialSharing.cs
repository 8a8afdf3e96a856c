// The game's way to the two social networks: sign-in, posts and a connection status per network
// for the screens. A post asked for while a network is signed out starts the sign-in and leaves
// a pending post that waits for it across scene loads (PendingTwitterPost, PendingFacebookPost).
// Only a logout signs a network out again; failures are only logged.
using System.Collections;
using KorvaEngine;
using PlatformServices;

public static class SocialSharing
{
    public static bool twitterLoggedIn;
    public static bool facebookLoggedIn;
    public static string twitterStatus = GameLiterals.SocialStatusInitial;
    public static string facebookStatus = GameLiterals.SocialStatusInitial;

    static bool s_TwitterSubscribed;
    static bool s_FacebookSubscribed;

    public static void InitTwitter()
    {
        twitterStatus = GameLiterals.SocialStatusIdle;
        if (!s_TwitterSubscribed)
        {
            s_TwitterSubscribed = true;
            SocialNetworkingManager.twitterLoginSucceededEvent += OnTwitterLoginSucceeded;
            SocialNetworkingManager.twitterLoginDidFailEvent += OnTwitterLoginFailed;
            SocialNetworkingManager.twitterPostSucceededEvent += OnTwitterPostSucceeded;
            SocialNetworkingManager.twitterPostDidFailEvent += OnTwitterPostFailed;
        }
        if (!ServiceCredentials.HasTwitter())
        {
            Debug.Log(string.Format(GameLiterals.SocialCredentialsMissing, "Twitter"));
            return;
        }
        TwitterBinding.Init(ServiceCredentials.twitterConsumerKey, ServiceCredentials.twitterConsumerSecret);
        if (TwitterBinding.IsLoggedIn())
        {
            twitterLoggedIn = true;
            twitterStatus = GameLiterals.SocialStatusConnected;
        }
    }

    public static void InitFacebook()
    {
        facebookStatus = GameLiterals.SocialStatusIdle;
        if (!s_FacebookSubscribed)
        {
            s_FacebookSubscribed = true;
            SocialNetworkingManager.facebookLoginSucceededEvent += OnFacebookLoginSucceeded;
            SocialNetworkingManager.facebookLoginDidFailEvent += t =>
                Debug.Log(GameLiterals.FacebookLoginFailedPrefix + t);
            SocialNetworkingManager.facebookDidReceiveUsernameEvent += t =>
                Debug.Log(GameLiterals.FacebookUsernamePrefix + t);
            SocialNetworkingManager.facebookUsernameRequestDidFailEvent += t =>
                Debug.Log(GameLiterals.FacebookUsernameFailedPrefix + t);
            SocialNetworkingManager.facebookPostSucceededEvent += OnFacebookPostSucceeded;
            SocialNetworkingManager.facebookPostDidFailEvent += t =>
                Debug.Log(GameLiterals.FacebookPostFailedPrefix + t);
            SocialNetworkingManager.facebookDialogDidCompleteEvent += () =>
                Debug.Log(GameLiterals.FacebookDialogCompletedLine);
            SocialNetworkingManager.facebookDialogDidNotCompleteEvent += () =>
                Debug.Log(GameLiterals.FacebookDialogNotCompletedLine);
            SocialNetworkingManager.facebookDialogDidFailWithErrorEvent += t =>
                Debug.Log(GameLiterals.FacebookDialogFailedPrefix + t);
        }
        if (!ServiceCredentials.HasFacebook())
        {
            Debug.Log(string.Format(GameLiterals.SocialCredentialsMissing, "Facebook"));
            return;
        }
        FacebookBinding.Init(ServiceCredentials.facebookAppId);
        if (FacebookBinding.IsLoggedIn())
        {
            facebookLoggedIn = true;
            facebookStatus = GameLiterals.SocialStatusConnected;
        }
    }

    static void OnTwitterLoginSucceeded()
    {
        twitterLoggedIn = true;
        twitterStatus = GameLiterals.SocialStatusConnected;
    }

    static void OnTwitterLoginFailed(string error) { Debug.Log(GameLiterals.TwitterLoginFailedPrefix + error); }

    static void OnTwitterPostSucceeded() { twitterStatus = GameLiterals.SocialStatusPosted; }

    static void OnTwitterPostFailed(string error) { Debug.Log(GameLiterals.TwitterPostFailedPrefix + error); }

    static void OnFacebookLoginSucceeded()
    {
        Debug.Log(GameLiterals.FacebookLoginSucceededLine);
        facebookLoggedIn = true;
        facebookStatus = GameLiterals.SocialStatusConnected;
    }

    static void OnFacebookPostSucceeded()
    {
        Debug.Log(GameLiterals.FacebookPostSucceededLine);
        facebookStatus = GameLiterals.SocialStatusPosted;
    }

    public static bool IsTwitterLoggedIn() { return twitterLoggedIn; }
    public static bool IsFacebookLoggedIn() { return facebookLoggedIn; }
    public static string TwitterStatus() { return twitterStatus; }
    public static string FacebookStatus() { return facebookStatus; }

    public static void EnsureTwitterLogin()
    {
        if (twitterLoggedIn) return;
        if (TwitterBinding.IsLoggedIn()) twitterLoggedIn = true;
        else TwitterBinding.ShowOauthLoginDialog();
    }

    public static void EnsureFacebookLogin()
    {
        if (facebookLoggedIn) return;
        if (FacebookBinding.IsLoggedIn()) facebookLoggedIn = true;
        else FacebookBinding.Login();
    }

    public static void TwitterLogout()
    {
        TwitterBinding.Logout();
        twitterLoggedIn = false;
        twitterStatus = GameLiterals.SocialStatusIdle;
    }

    public static void FacebookLogout()
    {
        FacebookBinding.Logout();
        facebookLoggedIn = false;
        facebookStatus = GameLiterals.SocialStatusIdle;
    }

    public static void PostTwitterStatus(string text)
    {
        if (twitterLoggedIn)
        {
            TwitterBinding.PostStatusUpdate(text);
            return;
        }
        EnsureTwitterLogin();
        PendingTwitterPost pending = CreatePending<PendingTwitterPost>(GameLiterals.PendingTwitterPostResource);
        if (pending != null) pending.SetText(text);
    }

    public static void PostFacebookMessage(string text)
    {
        if (facebookLoggedIn) FacebookBinding.PostMessage(text);
    }

    public static void PostFacebookGraph(string text1, string text2, string text3, string text4, string text5)
    {
        if (facebookLoggedIn)
        {
            Hashtable parameters = new Hashtable();
            parameters[GameLiterals.FacebookAccessTokenKey] = FacebookBinding.GetFacebookAccessToken();
            string[] texts = { text1, text2, text3, text4, text5 };
            for (int i = 0; i < texts.Length; i++) parameters[GameLiterals.FacebookPublishKeys[i]] = texts[i];
            parameters[GameLiterals.FacebookPublishFixedKey] = GameLiterals.FacebookPublishFixedValue;
            FacebookBinding.GraphRequest(GameLiterals.FacebookPublishPath, GameLiterals.FacebookPublishMethod,
                                         parameters);
            return;
        }
        EnsureFacebookLogin();
        PendingFacebookPost pending = CreatePending<PendingFacebookPost>(GameLiterals.PendingFacebookPostResource);
        if (pending != null) pending.SetPost(text1, text2, text3, text4, text5);
    }

    static T CreatePending<T>(string resource) where T : Component
    {
        GameObject prefab = Resources.Load(resource, typeof(GameObject)) as GameObject;
        if (prefab == null)
        {
            Debug.LogError(string.Format(GameLiterals.PendingPostPrefabMissing, resource));
            return null;
        }
        GameObject copy = (GameObject)Object.Instantiate(prefab, Vector3.zero, Quaternion.identity);
        return copy.GetComponent<T>();
    }
}
