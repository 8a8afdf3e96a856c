// The toolkit's push button as far as the game's label tint reads it: its control state. The
// controls of the interface replace this file in place.
using KorvaEngine;

public class UIPushButton : UISpriteControl
{
    public enum ButtonState
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3
    }

    protected ButtonState buttonState = ButtonState.Normal;

    public ButtonState ControlState
    {
        get { return buttonState; }
    }

    public void SetButtonState(ButtonState state)
    {
        SetButtonState(state, false);
    }

    public virtual void SetButtonState(ButtonState state, bool instant)
    {
        buttonState = state;
    }
}
