// The push button's handling of a pointer record written as plainly as C# allows, with no
// engine call, for the record benchmark's floor: the work the button must do and nothing more.
// The record arrives by value through an interface (the manager holds the control as an
// IUIObject); a destroyed button drops it, a disabled or hidden one only relays it, else the
// input handlers hear it, the record kind picks the state (Hover highlights, Press and Drag press,
// Release and Tap rest as a finger leaves no pointer over it, Leave and ReleaseOutside rest), the
// record goes on to the container marked relayed, by value through its interface (a control
// knows its container only by that interface), and the firing test decides whether the button
// fires. The containers are the by-value reference's receivers, as many as ours passes through.
public delegate void FloorInputHandler(ref POINTER_INFO ptr);

public sealed class ButtonRecordFloor : IValueReceiver
{
    public bool destroyed, isEnabled = true, hidden, autoRepeat;
    public UIPushButton.ButtonState state = UIPushButton.ButtonState.Normal;
    public PointerEventKind fireOn = PointerEventKind.Tap;
    public FloorInputHandler inputHandlers;
    public IValueReceiver container;
    public long fired;

    public void Receive(POINTER_INFO ptr)
    {
        if (destroyed) return;
        if (!isEnabled || hidden)
        {
            Relay(ref ptr);
            return;
        }
        if (inputHandlers != null) inputHandlers(ref ptr);
        UIPushButton.ButtonState before = state;
        switch (ptr.eventKind)
        {
            case PointerEventKind.Hover:
                state = UIPushButton.ButtonState.Highlighted;
                break;
            case PointerEventKind.Press:
            case PointerEventKind.Drag:
                state = UIPushButton.ButtonState.Pressed;
                break;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
            case PointerEventKind.Leave:
            case PointerEventKind.ReleaseOutside:
                state = UIPushButton.ButtonState.Normal;
                break;
        }
        Relay(ref ptr);
        if (autoRepeat ? state == UIPushButton.ButtonState.Pressed ||
                             ptr.eventKind == fireOn && before == UIPushButton.ButtonState.Pressed
                       : ptr.eventKind == fireOn)
            ++fired;
    }

    void Relay(ref POINTER_INFO ptr)
    {
        if (container == null) return;
        ptr.relayed = true;
        container.Receive(ptr);
    }
}
