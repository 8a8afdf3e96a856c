// Hands each earning to the controller object's popup, which shows the amount where it was
// earned.
using KorvaEngine;

public class EarningsPopupRelay : MonoBehaviour
{
    public GameObject controllerObject;

    public const int EarningMessageKind = HintPopup.ItemMessageKind;

    // The popup the last look-up found on the controller object, and that object. Every reward
    // report shows one, and the look-up is most of a report's cost. The answer stays the look-up's
    // while the popup's script instance lives: components are only ever added behind it, a
    // behaviour that gives its instance up compares equal to null (its id is cleared), and one
    // without an instance never matches a look-up.
    GameObject popupHost;
    HintPopup popup;

    void Start()
    {
        controllerObject = GameObject.FindWithTag(GameLiterals.ControllerTag);
    }

    public void ShowEarning(int amount, Vector3 position, int kind)
    {
        GameObject host = controllerObject;
        if (host == null) return;
        HintPopup shown = popup;
        if ((object)host != (object)popupHost || shown == null)
        {
            shown = host.GetComponent<HintPopup>();
            popup = shown;
            popupHost = host;
            if (shown == null) return;
        }
        shown.ShowAt(EarningMessageKind, GameSettings.EarningDisplayTime, position.x, position.y, position.z, kind,
                     amount);
    }
}
