// A place in the level where a mission script makes a prefab appear, with the point's pose.
using KorvaEngine;

public class SpawnPoint : MonoBehaviour
{
    public void Spawn(Transform prefab)
    {
        if (prefab != null) Object.Instantiate(prefab, transform.position, transform.rotation);
    }
}
