// Hands each earning to the controller object's popup, which shows the amount where it was
// earned.
using KorvaEngine;

public class EarningsPopupRelay : MonoBehaviour
{
    public GameObject controllerObject;

    public const int EarningMessageKind = 3;

    void Start()
    {
        controllerObject = GameObject.FindWithTag(GameLiterals.ControllerTag);
    }

    public void ShowEarning(int amount, Vector3 position, int kind)
    {
        if (controllerObject == null) return;
        HintPopup popup = controllerObject.GetComponent<HintPopup>();
        if (popup == null) return;
        popup.ShowAt(EarningMessageKind, GameSettings.EarningDisplayTime, position.x, position.y, position.z, kind,
                     amount);
    }
}
