// What the unit tests share: the level's prefabs, a unit spawned from the prefab with a tag and
// its start run, the squad controller they throw and launch through, and a grid over the ground
// for the path requests.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace GameTests.Units
{
    public static class UnitScene
    {
        public const float Frame = 1f / 30f;
        public const string Stranger = "Stranger";  // a tag no handler knows
        static readonly List<GameObject> spawned = new List<GameObject>();

        public static UnitPrefabs Prefabs
        {
            get { return GameObject.Find("Fixtures").GetComponent<UnitPrefabs>(); }
        }

        // The controller object's squad controller, with the squad's charge and projectile.
        public static SquadController Controller()
        {
            GameObject hud = GameObject.FindWithTag(GameLiterals.ControllerTag);
            SquadController squad = hud.GetComponent<SquadController>();
            if (squad != null) return squad;
            squad = hud.AddComponent<SquadController>();
            squad.explosivePrefab = Prefabs.charge;
            squad.projectilePrefab = Prefabs.rocket;
            return squad;
        }

        // A unit of the prefab at the point, facing +z, tagged, after its Start.
        public static UnitBase Spawn(Vector3 at, string tag)
        {
            Controller();
            Transform unit = (Transform)Object.Instantiate(Prefabs.trooper, at, Quaternion.identity);
            unit.gameObject.tag = tag;
            spawned.Add(unit.gameObject);
            EngineHost.StepFrames(1);
            return unit.GetComponent<UnitBase>();
        }

        // Removes what Spawn made (and whatever else is given).
        public static void Clear(params GameObject[] more)
        {
            foreach (GameObject o in spawned)
                if (o != null) Object.Destroy(o);
            foreach (GameObject o in more)
                if (o != null) Object.Destroy(o);
            spawned.Clear();
            EngineHost.StepFrames(1);
        }

        // A grid of 1-unit cells over the middle of the ground, scanned once.
        public static void Grid()
        {
            PathFinder finder = PathFinder.current;
            Assert.IsNotNull(finder, "the level's path finder");
            if (finder.graphs != null && finder.graphs.Length > 0) return;
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = new Vector3(0, 0, 0);
            grid.requestedSize = new Vector2(80, 80);
            grid.collisionTester.groundLayers = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
            grid.collisionTester.obstacleLayers = 0;
            finder.ScanAllGraphs();
        }

        // Something a test made that Clear removes too.
        public static T Track<T>(T made) where T : Component
        {
            spawned.Add(made.gameObject);
            return made;
        }

        // A plain object with a tag, for the death dispatch's lists.
        public static GameObject Tagged(string name, string tag, Vector3 at)
        {
            GameObject o = new GameObject(name);
            o.tag = tag;
            o.transform.position = at;
            spawned.Add(o);
            return o;
        }

        public static float Horizontal(Vector3 a, Vector3 b)
        {
            a.y = b.y = 0;
            return Vector3.Distance(a, b);
        }
    }
}
