// Drops a copy of its prefab a unit above a point, turned as the prefab is; reached by message
// name.
using KorvaEngine;

public class SpawnRotated : MonoBehaviour
{
    public Transform prefab;

    public void Spawn(Vector3 position)
    {
        if (prefab == null) return;
        Object.Instantiate(prefab, position + new Vector3(0, 1, 0), prefab.rotation);
    }
}
