// The level-interface object's pickup prefab of each loot kind 1-4. Its start gives the level a
// freshly filled loot bag.
using KorvaEngine;

public class LootMarker : MonoBehaviour
{
    public Transform kind1Prefab;
    public Transform kind2Prefab;
    public Transform kind3Prefab;
    public Transform kind4Prefab;

    void Start()
    {
        LootTable.Reset();
    }

    // The prefab of a kind; none for any other kind.
    public Transform GetPrefab(int kind)
    {
        switch (kind)
        {
            case 1: return kind1Prefab;
            case 2: return kind2Prefab;
            case 3: return kind3Prefab;
            case 4: return kind4Prefab;
        }
        return null;
    }

    // The drop of a drawn kind, shared by the spawners and the enemies: the level marker's prefab
    // of the kind at the point, not activated (it stays until collected). Nothing for kind 0, a
    // level without the marker or an empty slot.
    public static Transform Place(int kind, Vector3 at, Quaternion rotation)
    {
        if (kind == 0) return null;
        GameObject hud = UnitBase.FindTagged(GameLiterals.ControllerTag);
        LootMarker marker = hud != null ? hud.GetComponent<LootMarker>() : null;
        Transform prefab = marker != null ? marker.GetPrefab(kind) : null;
        if (prefab == null) return null;
        return (Transform)Object.Instantiate(prefab, at, rotation);
    }
}
