// Makes one or two prefabs once per run of the game; a second one, or this one in a reloaded
// scene, makes nothing.
using KorvaEngine;

public class PrefabSingletonB : MonoBehaviour
{
    public static bool spawned;

    public Object prefab;
    public Object secondPrefab;
    public bool spawnSecond;

    void Start()
    {
        if (spawned) return;
        if (prefab != null) Object.Instantiate(prefab);
        if (spawnSecond && secondPrefab != null) Object.Instantiate(secondPrefab);
        spawned = true;
    }
}
