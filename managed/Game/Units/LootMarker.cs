// The controller object's table of pickup templates, by pickup kind 1 to 4.
using KorvaEngine;

public class LootMarker : MonoBehaviour
{
    public GameObject pickup1;
    public GameObject pickup2;
    public GameObject pickup3;
    public GameObject pickup4;

    // The template of a pickup kind; null for any other kind.
    public GameObject GetPickupTemplate(int kind)
    {
        switch (kind)
        {
            case 1: return pickup1;
            case 2: return pickup2;
            case 3: return pickup3;
            case 4: return pickup4;
        }
        return null;
    }
}
