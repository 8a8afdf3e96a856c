// A special-command button from which the player drags a command of its type into the scene.
using KorvaEngine;

public class CommandTypeButton : MonoBehaviour
{
    public SquadController squad;
    public int commandType;

    IUIObject control;

    void Start()
    {
        control = GetComponent(typeof(IUIObject)) as IUIObject;
        if (control != null) control.AddInputHandler(OnInput);
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controller != null) squad = controller.GetComponent<SquadController>();
        if (commandType == 2) HandOverScreenRect();
    }

    // The third type's button is where a drag may end without placing: the game settings keep its
    // screen rectangle.
    void HandOverScreenRect()
    {
        UIPushButton button = GetComponent<UIPushButton>();
        if (button == null) return;
        Camera cam = button.viewCamera != null ? button.viewCamera : Camera.main;
        if (cam == null) return;
        Vector3 a = cam.WorldToScreenPoint(transform.TransformPoint(button.TopLeftVertex));
        Vector3 b = cam.WorldToScreenPoint(transform.TransformPoint(button.BottomRightVertex));
        GameSettings.SetSpecialButtonRect(a.x, a.y, b.x, b.y);
    }

    void OnDestroy()
    {
        if (control != null) control.RemoveInputHandler(OnInput);
    }

    public void OnInput(ref POINTER_INFO ptr)
    {
        if (ptr.eventKind != PointerEventKind.Drag || ptr.device == PointerDevice.Mouse || Input.touchCount != 1)
            return;
        if (squad == null) return;
        squad.selected = (SpecialWeapon)commandType;
        squad.ArmSpecial();
    }
}
