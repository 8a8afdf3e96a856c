// The full-screen flash of a hit squad soldier. Only its showing is here yet: it counts the
// flashes asked for.
using KorvaEngine;

public class DamageFlashOverlay : MonoBehaviour
{
    public int shownCount;

    public void Show()
    {
        shownCount++;
    }
}
