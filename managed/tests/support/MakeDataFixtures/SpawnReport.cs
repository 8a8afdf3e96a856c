// Instantiates a prefab its field names and loads an asset by its Resources path, then logs
// what it got.
using KorvaEngine;

namespace MakeDataFixtures
{
    public class SpawnReport : MonoBehaviour
    {
        public GameObject prefab;
        public string resourcePath;

        void Start()
        {
            GameObject copy =
                prefab != null ? (GameObject)Instantiate(prefab, new Vector3(0, 5, 0), Quaternion.identity) : null;
            Object loaded = Resources.Load(resourcePath);
            Debug.Log(string.Format(
                "SpawnReport: prefab {0} (active {1}), copy {2} (active {3}, collider {4}), resource {5} {6}",
                prefab == null ? "null" : prefab.name, prefab != null && prefab.active,
                copy == null ? "null" : copy.name, copy != null && copy.active,
                copy != null && copy.GetComponent(typeof(SphereCollider)) != null,
                loaded == null ? "null" : loaded.name, loaded == null ? "" : loaded.GetType().Name));
        }
    }
}
