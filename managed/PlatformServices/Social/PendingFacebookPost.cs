// The five texts of a graph post waiting for the Graph-API network's sign-in.
public class PendingFacebookPost : PendingPost
{
    public string text1;
    public string text2;
    public string text3;
    public string text4;
    public string text5;

    public void SetPost(string text1, string text2, string text3, string text4, string text5)
    {
        this.text1 = text1;
        this.text2 = text2;
        this.text3 = text3;
        this.text4 = text4;
        this.text5 = text5;
    }

    protected override bool LoggedIn() { return SocialSharing.facebookLoggedIn; }

    protected override void Post() { SocialSharing.PostFacebookGraph(text1, text2, text3, text4, text5); }
}
