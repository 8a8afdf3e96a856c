// Puts the screen point of this object's screen placement near the top right corner (91.5 % of
// the width, 90 % of the height) at start.
using KorvaEngine;

public class ScreenAnchor : MonoBehaviour
{
    public const float WidthShare = 0.915f;
    public const float HeightShare = 0.9f;

    void Start()
    {
        ScreenAnchoring placement = GetComponent<ScreenAnchoring>();
        if (placement == null) return;
        placement.screenPos.x = WidthShare * Screen.width;
        placement.screenPos.y = HeightShare * Screen.height;
    }
}
