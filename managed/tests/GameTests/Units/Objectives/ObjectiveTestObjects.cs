// What the objectives' test fixtures share on their level: its prefabs, the objects a test makes
// and the clones it finds, and clearing them all away after the test.
using System.Collections.Generic;
using KorvaEngine;

namespace GameTests.Objectives
{
    static class ObjectiveTestObjects
    {
        static readonly List<GameObject> made = new List<GameObject>();

        public static ObjectivePrefabs Prefabs
        {
            get { return GameObject.Find("Fixtures").GetComponent<ObjectivePrefabs>(); }
        }

        // Keeps o to be destroyed after the test.
        public static void Keep(GameObject o)
        {
            made.Add(o);
        }

        // A kept clone of prefab at the point.
        public static Transform Make(Transform prefab, Vector3 at)
        {
            Transform clone = (Transform)Object.Instantiate(prefab, at, Quaternion.identity);
            made.Add(clone.gameObject);
            return clone;
        }

        public static int Clones(Transform prefab)
        {
            int count = 0;
            foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
                if (t.name == prefab.name + "(Clone)") count++;
            return count;
        }

        public static Transform Clone(Transform prefab)
        {
            foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
                if (t.name == prefab.name + "(Clone)") return t;
            return null;
        }

        // Destroys the kept objects and every clone at the root, and root objects named alsoNamed
        // when it is not null.
        public static void Clear(string alsoNamed)
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
                if (t != null && t.parent == null && (t.name.EndsWith("(Clone)") || t.name == alsoNamed))
                    Object.Destroy(t.gameObject);
        }
    }
}
