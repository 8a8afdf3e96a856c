// What the allies' tests share: the level's prefabs, a unit of a prefab spawned with a tag and its
// start run, plain tagged objects, and a grid over the ground for the path requests.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace GameTests.Allies
{
    public static class AllyScene
    {
        public const float Frame = 1f / 30f;
        public const string Stranger = "Stranger";  // a tag no handler knows
        public const string BlocksLayer = "Blocks";  // what the grid counts as obstacles
        static readonly List<GameObject> spawned = new List<GameObject>();

        public static AllyPrefabs Prefabs
        {
            get { return GameObject.Find("Fixtures").GetComponent<AllyPrefabs>(); }
        }

        // A copy of the prefab at the point, facing +z, tagged, after its Start.
        public static T Spawn<T>(Transform prefab, Vector3 at, string tag) where T : Component
        {
            Transform made = (Transform)Object.Instantiate(prefab, at, Quaternion.identity);
            made.gameObject.tag = tag;
            spawned.Add(made.gameObject);
            EngineHost.StepFrames(1);
            return made.GetComponent<T>();
        }

        // A plain object with a tag.
        public static GameObject Tagged(string name, string tag, Vector3 at)
        {
            GameObject o = new GameObject(name);
            o.tag = tag;
            o.transform.position = at;
            spawned.Add(o);
            return o;
        }

        public static T Track<T>(T made) where T : Object
        {
            GameObject o = made as GameObject;
            if (o == null && made is Component) o = (made as Component).gameObject;
            if (o != null) spawned.Add(o);
            return made;
        }

        // Removes what the tests made, and the copies of prefabs they made on the way.
        public static void Clear()
        {
            foreach (GameObject o in spawned)
                if (o != null) Object.Destroy(o);
            spawned.Clear();
            EngineHost.StepFrames(1);
        }

        // A grid of 1-unit cells over the middle of the ground, scanned once.
        public static GridGraphType Grid()
        {
            PathFinder finder = PathFinder.current;
            Assert.IsNotNull(finder, "the level's path finder");
            if (finder.graphs != null && finder.graphs.Length > 0) return (GridGraphType)finder.graphs[0];
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = new Vector3(0, 0, 0);
            grid.requestedSize = new Vector2(80, 80);
            grid.collisionTester.groundLayers = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
            grid.collisionTester.obstacleLayers = 1 << LayerMask.NameToLayer(BlocksLayer);
            finder.ScanAllGraphs();
            return grid;
        }

        public static float Horizontal(Vector3 a, Vector3 b)
        {
            a.y = b.y = 0;
            return Vector3.Distance(a, b);
        }

        public static Transform Point(string name, Vector3 at)
        {
            return Tagged(name, Stranger, at).transform;
        }
    }
}
