// A menu button that opens one of three localised web addresses in the system browser.
using KorvaEngine;

public class LinkButton : MonoBehaviour
{
    public void OpenLink1()
    {
        Application.OpenURL(LocalizedText.Get(GameLiterals.FirstLinkKey));
    }

    public void OpenLink2()
    {
        Application.OpenURL(LocalizedText.Get(GameLiterals.SecondLinkKey));
    }

    public void OpenLink3()
    {
        Application.OpenURL(LocalizedText.Get(GameLiterals.ThirdLinkKey));
    }
}
