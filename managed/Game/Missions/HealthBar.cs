// A unit's health bar: two GUI textures, shown while both are visible. Only the showing test is
// here yet.
using KorvaEngine;

public class HealthBar : MonoBehaviour
{
    public GUITexture back;
    public GUITexture fill;

    // Both textures have a colour alpha above 0.
    public bool IsShowing()
    {
        return back != null && fill != null && back.color.a > 0 && fill.color.a > 0;
    }
}
