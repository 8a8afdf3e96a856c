// An entry that acts as a plain button inside an item list: a tap makes the list report a click
// without changing its selection; drags, releases and the wheel still scroll the list.
using KorvaEngine;

public class UIListButtonEntry : UIListEntry
{
    protected override void React(ref POINTER_INFO ptr)
    {
        switch (ptr.eventKind)
        {
            case PointerEventKind.Idle:
                if (list != null && ptr.isDown) list.DragStep(ptr);
                break;
            case PointerEventKind.Press:
                SetButtonState(ButtonState.Pressed);
                break;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
            case PointerEventKind.ReleaseOutside:
                if (list != null)
                {
                    if (ptr.eventKind == PointerEventKind.Tap) list.ReportClick(this);
                    list.PressEnded();
                }
                SetButtonState(PointerOver(ptr) ? ButtonState.Highlighted : ButtonState.Normal);
                break;
            case PointerEventKind.Hover:
                if (buttonState != ButtonState.Highlighted && hoverSound != null)
                    hoverSound.PlayOneShot(hoverSound.clip);
                SetButtonState(ButtonState.Highlighted);
                break;
            case PointerEventKind.Leave:
                SetButtonState(ButtonState.Normal);
                break;
            case PointerEventKind.Drag:
                if (!ptr.stillTap)
                {
                    SetButtonState(ButtonState.Normal);
                    if (list != null) list.DragStep(ptr);
                }
                else
                {
                    SetButtonState(ButtonState.Pressed);
                }
                break;
        }
    }

    public static new UIListButtonEntry Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static new UIListButtonEntry Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIListButtonEntry>();
    }
}
