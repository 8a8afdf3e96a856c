// The social networks' screen, drawn with the engine's immediate-mode GUI: both accounts' state,
// login, post and logout for each network, a graph post, a screenshot and the back button. The
// work is the social services' and the engine's; the screen lays out and forwards the presses.
using KorvaEngine;

public class ShareScreen : MonoBehaviour
{
    public string TwitterState = GameLiterals.SharePlaceholder;
    public string FacebookState = GameLiterals.SharePlaceholder;
    public bool ReadTwitterNext;

    // Each account's text is read every second frame, the two in turn.
    void Update()
    {
        if (ReadTwitterNext) TwitterState = SocialSharing.TwitterStatus();
        else FacebookState = SocialSharing.FacebookStatus();
        ReadTwitterNext = !ReadTwitterNext;
    }

    void OnGUI()
    {
        ImmediateLayout.FitField(ImmediateLayout.Fraction(0.25f, 0.3f, 0.5f, 0.2f),
                                  GameLiterals.ShareTwitterText + TwitterState + GameLiterals.ShareFacebookText +
                                      FacebookState);
        if (ImmediateLayout.BackButton()) return;
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.2f, 0.1f, 0.1f, 0.1f),
                                      GameLiterals.ShareTwitterLoginCaption))
            SocialSharing.EnsureTwitterLogin();
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.45f, 0.1f, 0.1f, 0.1f),
                                      GameLiterals.ShareTwitterPostCaption))
            SocialSharing.PostTwitterStatus(GameLiterals.ShareMessage);
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.6f, 0.1f, 0.1f, 0.1f),
                                      GameLiterals.ShareLogoutCaption))
            SocialSharing.TwitterLogout();
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.2f, 0.8f, 0.1f, 0.1f),
                                      GameLiterals.ShareFacebookLoginCaption))
            SocialSharing.EnsureFacebookLogin();
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.45f, 0.8f, 0.1f, 0.1f),
                                      GameLiterals.ShareFacebookPostCaption))
            SocialSharing.PostFacebookMessage(GameLiterals.ShareMessage);
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.2f, 0.6f, 0.15f, 0.1f),
                                      GameLiterals.ShareScreenshotCaption))
            Application.CaptureScreenshot(GameLiterals.ShareScreenshotFile);
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.45f, 0.6f, 0.15f, 0.1f),
                                      GameLiterals.ShareGraphButtonCaption))
            SocialSharing.PostFacebookGraph(GameLiterals.ShareMessage, GameLiterals.ShareGraphLink,
                                            GameLiterals.ShareGraphName, GameLiterals.ShareGraphCaptionText,
                                            GameLiterals.ShareGraphPicture);
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.6f, 0.8f, 0.1f, 0.1f),
                                      GameLiterals.ShareLogoutCaption))
            SocialSharing.FacebookLogout();
    }
}
