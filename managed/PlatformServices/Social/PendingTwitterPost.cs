// A status text waiting for the status network's sign-in.
public class PendingTwitterPost : PendingPost
{
    public string text;

    public void SetText(string text)
    {
        this.text = text;
    }

    protected override bool LoggedIn() { return SocialSharing.twitterLoggedIn; }

    protected override void Post() { SocialSharing.PostTwitterStatus(text); }
}
