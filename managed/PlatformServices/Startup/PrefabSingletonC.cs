// Makes one copy of its prefab per run of the game, however often its scene is loaded; the copy
// keeps the prefab's own placement.
using KorvaEngine;

public class PrefabSingletonC : MonoBehaviour
{
    public static bool spawned;

    public Object prefab;

    void Start()
    {
        if (spawned) return;
        if (prefab != null) Object.Instantiate(prefab);
        spawned = true;
    }
}
