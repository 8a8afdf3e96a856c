// A push button that presses the UI manager's ray button: held while the button is held when it
// repeats, else one momentary press on each firing event.
using KorvaEngine;

public class UIActionButton : UIPushButton
{
    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (destroyed) return;
        if (isEnabled && !IsHidden() && UIManager.Exists)
        {
            if (autoRepeat)
                UIManager.Instance.RayState =
                    buttonState == ButtonState.Pressed ? RayButtonState.Held : RayButtonState.Off;
            else if (ptr.eventKind == fireOn)
                UIManager.Instance.RayState = RayButtonState.Momentary;
        }
        base.ReceivePointer(ref ptr);
    }

    public static new UIActionButton Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static new UIActionButton Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIActionButton>();
    }
}
