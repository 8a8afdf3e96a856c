// What the props' tests share: the level's prefabs, copies made from them (removed again by
// Clear), and the path finder's graph-update requests, which are held back for the tests to read
// instead of being applied.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Props
{
    public static class PropScene
    {
        public const float Frame = 1f / 30f;
        static readonly List<GameObject> made = new List<GameObject>();

        public static PropPrefabs Prefabs
        {
            get { return GameObject.Find("Fixtures").GetComponent<PropPrefabs>(); }
        }

        // A copy of the prefab at the point, its Start not run yet.
        public static Transform Make(Transform prefab, Vector3 at)
        {
            Transform copy = (Transform)Object.Instantiate(prefab, at, prefab.rotation);
            made.Add(copy.gameObject);
            return copy;
        }

        public static void Track(GameObject o)
        {
            made.Add(o);
        }

        public static void Clear()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            foreach (Object o in Object.FindObjectsOfType(typeof(Transform)))
            {
                Transform t = (Transform)o;
                if (t.name == "Rubble(Clone)" || t.name == "Burst(Clone)" || t.name == "One shot audio")
                    Object.Destroy(t.gameObject);
            }
            EngineHost.StepFrames(1);
            HoldGraphUpdates();
        }

        // Keeps every request queued: the finder waits for a run that never comes.
        public static void HoldGraphUpdates()
        {
            PathFinder finder = PathFinder.current;
            Assert.IsNotNull(finder, "the level's path finder");
            finder.throttleGraphUpdates = true;
            finder.lastGraphUpdateTime = float.MaxValue;
            if (finder.pendingGraphUpdates != null) finder.pendingGraphUpdates.Clear();
        }

        // The bounds asked for since the last hold, oldest first.
        public static Bounds[] GraphUpdates()
        {
            Stack<GraphUpdateRequest> pending = PathFinder.current.pendingGraphUpdates;
            if (pending == null) return new Bounds[0];
            return pending.Reverse().Select(r => r.bounds).ToArray();
        }

        public static int Copies(string prefabName)
        {
            return Object.FindObjectsOfType(typeof(Transform)).Count(t => t.name == prefabName + "(Clone)");
        }

        public static void StepSeconds(float seconds)
        {
            EngineHost.StepFrames(Mathf.RoundToInt(seconds / Frame));
        }
    }
}
