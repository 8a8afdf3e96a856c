// Tints a push button's label gray while the button is disabled (control state 3), its usual
// colour otherwise; idle while a level runs unpaused.
using KorvaEngine;

public class ButtonLabelTint : MonoBehaviour
{
    public static readonly Color LabelColor = new Color(0.97f, 0.95f, 0.905f, 1f);
    public const int GrayState = 3;

    UIPushButton button;
    SpriteText label;

    void Start()
    {
        button = GetComponent<UIPushButton>();
        label = GetComponent<SpriteText>();
    }

    void Update()
    {
        if (LevelStats.LevelInProgress && !PauseController.IsPaused()) return;
        if (button == null || label == null) return;
        Color wanted = (int)button.ControlState == GrayState ? Color.gray : LabelColor;
        // setting the colour lays the text out again: only when it changes
        Color shown = label.Color;
        if (shown.r != wanted.r || shown.g != wanted.g || shown.b != wanted.b || shown.a != wanted.a)
            label.SetColor(wanted);
    }
}
