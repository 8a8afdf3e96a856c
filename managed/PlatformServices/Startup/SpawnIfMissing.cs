// Makes its prefab when the scene holds no active object of the required name.
using KorvaEngine;

public class SpawnIfMissing : MonoBehaviour
{
    public Object prefab;

    void Start()
    {
        if (GameObject.Find(GameLiterals.RequiredObjectName) != null) return;
        if (prefab != null) Object.Instantiate(prefab);
    }
}
