// Tints a level label's text: pale yellow for a level with a completed mission, grey otherwise.
using KorvaEngine;

public class ColorSwatch : MonoBehaviour
{
    public static readonly Color CompletedTint = new Color(1f, 1f, 0.8666667f, 1f);
    public static readonly Color PendingTint = new Color(0.42352942f, 0.42352942f, 0.42352942f, 1f);

    void Tint(Color color)
    {
        SpriteText text = GetComponent<SpriteText>();
        if (text != null) text.SetColor(color);
    }

    public void SetCompletedTint()
    {
        Tint(CompletedTint);
    }

    public void SetPendingTint()
    {
        Tint(PendingTint);
    }
}
