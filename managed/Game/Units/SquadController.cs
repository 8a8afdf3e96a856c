// The squad's command behaviour on the controller object. Only the hiding of the strike markers,
// which a level start asks for, is here yet.
using KorvaEngine;

public class SquadController : MonoBehaviour
{
    public int hideStrikeMarkersCount;

    public void HideStrikeMarkers()
    {
        hideStrikeMarkersCount++;
    }
}
