// Makes a copy of a prefab when the scene starts, far out of view: the copy only has to exist.
using KorvaEngine;

public class SpawnAtStart : MonoBehaviour
{
    static readonly Vector3 OutOfView = new Vector3(999, 999, 999);

    public GameObject prefab;

    void Start()
    {
        if (prefab != null) Instantiate(prefab, OutOfView, prefab.transform.rotation);
    }
}
