// Texts of the social sharing service: the connection status texts the screens show, the debug
// lines, the pending posts' resource names, and the graph request of a published post.
public static partial class GameLiterals
{
    public const string SocialStatusInitial = "Not connected";
    public const string SocialStatusIdle = "Connect";
    public const string SocialStatusConnected = "Connected";
    public const string SocialStatusPosted = "Posted";

    public const string PendingTwitterPostResource = "Social/PendingTwitterPost";
    public const string PendingFacebookPostResource = "Social/PendingFacebookPost";

    // The network's publish request for the five texts of a graph post.
    public const string FacebookPublishPath = "me/feed";
    public const string FacebookPublishMethod = "POST";
    public const string FacebookAccessTokenKey = "access_token";
    public static readonly string[] FacebookPublishKeys = { "message", "link", "name", "caption", "description" };
    public const string FacebookPublishFixedKey = "actions";
    public const string FacebookPublishFixedValue = "{\"name\": \"Play\", \"link\": \"https://korva.example/play\"}";

    public const string TwitterLoginFailedPrefix = "Twitter: sign-in failed: ";
    public const string TwitterPostFailedPrefix = "Twitter: post failed: ";
    public const string FacebookLoginSucceededLine = "Facebook: signed in";
    public const string FacebookLoginFailedPrefix = "Facebook: sign-in failed: ";
    public const string FacebookUsernamePrefix = "Facebook: user name: ";
    public const string FacebookUsernameFailedPrefix = "Facebook: user name request failed: ";
    public const string FacebookPostSucceededLine = "Facebook: posted";
    public const string FacebookPostFailedPrefix = "Facebook: post failed: ";
    public const string FacebookDialogCompletedLine = "Facebook: dialog completed";
    public const string FacebookDialogNotCompletedLine = "Facebook: dialog closed";
    public const string FacebookDialogFailedPrefix = "Facebook: dialog failed: ";
    public const string PendingPostPrefabMissing =
        "The pending post {0} is not among the resources; the post is dropped";
    public const string PendingPostWaitingLine = "A post waits for the sign-in";
    public const string PendingPostSentLine = "The waiting post was sent";
    public const string PendingPostGivenUpLine = "The waiting post was given up";
    public const string SocialCredentialsMissing =
        "{0}: no credentials in this build's settings; the network stays off";
    public const string AnalyticsPairLeftOut =
        "Analytics: the parameter \"{0}\" holds the separator \"||\" or ends in \"|\"; it is left out";
}
