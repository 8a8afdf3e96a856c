// The application's credentials for the social networks and the analytics service: settings of
// the build (the environment of the build, never the repository; see BuildCredentials.cs.in).
// A network whose settings are empty stays off. Tests and demo screens set generated samples.
public static class ServiceCredentials
{
    public static string twitterConsumerKey = BuildCredentials.TwitterConsumerKey;
    public static string twitterConsumerSecret = BuildCredentials.TwitterConsumerSecret;
    public static string facebookAppId = BuildCredentials.FacebookAppId;
    public static string analyticsKey = BuildCredentials.AnalyticsKey;

    public static bool HasTwitter()
    {
        return !string.IsNullOrEmpty(twitterConsumerKey) && !string.IsNullOrEmpty(twitterConsumerSecret);
    }

    public static bool HasFacebook()
    {
        return !string.IsNullOrEmpty(facebookAppId);
    }

    public static bool HasAnalytics()
    {
        return !string.IsNullOrEmpty(analyticsKey);
    }
}
