// Loops of the allies' benchmark on the allies' test level (bench/allies): the scans and alarms
// of 20 scripted and 20 simple units around 10 squad members against the same distance tests, tag
// lookups and rays from bare loops, with the bytes each allocates; frames of 10 or 50 chasing
// creatures against frames with only their path requests; and a crate's demolition on a 256 x 256
// grid until the graph is updated, against the same region update asked for directly.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using Pathfinding;

namespace GameTests.Allies
{
    public static class AllyBenchLoops
    {
        static readonly List<ScriptedUnit> allies = new List<ScriptedUnit>();
        static readonly List<SimpleUnit> simples = new List<SimpleUnit>();
        static readonly List<GameObject> squad = new List<GameObject>();
        static readonly List<GameObject> made = new List<GameObject>();
        static readonly System.Func<long> allocated = (System.Func<long>)System.Delegate.CreateDelegate(
            typeof(System.Func<long>), typeof(System.GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        public static long lastBytes;

        static void Clear()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            allies.Clear();
            simples.Clear();
            squad.Clear();
            GameObject.Find("Main Camera").camera.enabled = false;
            EngineHost.StepFrames(1);
        }

        static T Make<T>(Transform prefab, Vector3 at, string tag) where T : Component
        {
            Transform t = (Transform)Object.Instantiate(prefab, at, Quaternion.identity);
            t.gameObject.tag = tag;
            made.Add(t.gameObject);
            return t.GetComponent<T>();
        }

        // 10 soldiers in a row, 20 scripted units and 20 simple units facing them beyond sight: a
        // scan tests every soldier and finds none fighting, none seen.
        public static int SetupScans(int unused)
        {
            Clear();
            AllyPrefabs prefabs = AllyScene.Prefabs;
            for (int i = 0; i < 10; ++i)
                squad.Add(
                    Make<UnitBase>(prefabs.soldier, new Vector3(-20 + 4 * i, 0, 20), GameLiterals.SquadTag).gameObject);
            for (int i = 0; i < 20; ++i)
            {
                allies.Add(Make<ScriptedUnit>(prefabs.ally, new Vector3(-38 + 4 * i, 0, -10),
                                              GameLiterals.FirstScriptedUnitTag));
                simples.Add(
                    Make<SimpleUnit>(prefabs.simple, new Vector3(-38 + 4 * i, 0, -20), GameLiterals.SimpleUnitTag));
            }
            EngineHost.StepFrames(17);  // targets ready
            foreach (ScriptedUnit ally in allies) ally.RebuildLists();
            foreach (SimpleUnit simple in simples)
            {
                simple.canAcquire = true;
                simple.sightAngle = 180;
            }
            foreach (GameObject soldier in squad) soldier.GetComponent<UnitBase>().engaged = false;
            return allies.Count + simples.Count;
        }

        // One scan of every unit: the scripted units' fighter search, the simple units' sight.
        public static int Scans(int unused)
        {
            long before = allocated();
            int found = 0;
            foreach (ScriptedUnit ally in allies)
                if (ally.FindActiveFighter() != null) found++;
            foreach (SimpleUnit simple in simples)
            {
                simple.FindTarget();
                if (simple.target != null) found++;
            }
            lastBytes = allocated() - before;
            return found;
        }

        // The same work from a bare loop: per scripted unit the component and distance test of
        // each soldier, per simple unit one ray from eye to eye.
        public static int BareScans(int unused)
        {
            long before = allocated();
            int found = 0;
            foreach (ScriptedUnit ally in allies)
            {
                Vector3 own = ally.transform.position;
                foreach (GameObject soldier in squad)
                {
                    UnitBase unit = soldier.GetComponent<UnitBase>();
                    if (unit != null && Vector3.Distance(soldier.transform.position, own) < 35f && unit.engaged)
                        found++;
                }
            }
            Vector3 eye = new Vector3(0, UnitBase.EyeHeight, 0);
            RaycastHit hit;
            foreach (SimpleUnit simple in simples)
            {
                Vector3 from = simple.transform.position + eye;
                foreach (GameObject soldier in squad)
                    if (Physics.Raycast(from, soldier.transform.position + eye - from, out hit, 35f)) found++;
            }
            lastBytes = allocated() - before;
            return found;
        }

        // One alarm of a scripted unit (its own tag) and one of a simple unit (the three enemy tags).
        public static int Alarms(int unused)
        {
            long before = allocated();
            allies[0].behaviourMode = 0;
            allies[0].AlertNearby();
            simples[0].lastTarget = squad[0].transform;
            simples[0].AlertAllies();
            lastBytes = allocated() - before;
            return 2;
        }

        // The alarms' four tag lookups alone.
        public static int AlarmLookups(int unused)
        {
            long before = allocated();
            int n = UnitBase.FindAllTagged(GameLiterals.FirstScriptedUnitTag).Length +
                    UnitBase.FindAllTagged(GameLiterals.EnemySoldierTag).Length +
                    UnitBase.FindAllTagged(GameLiterals.SecondEnemyTag).Length +
                    UnitBase.FindAllTagged(GameLiterals.SimpleUnitTag).Length;
            lastBytes = allocated() - before;
            return n;
        }

        // The alarms' lookups with the tests the alarms make of each object they find (present,
        // within the alert radius, the component the alarm acts on), without acting: the count of
        // objects an alarm reaches.
        public static int AlarmTests(int unused)
        {
            long before = allocated();
            int reached = 0;
            Vector3 own = allies[0].transform.position;
            float radius = allies[0].alertRadius;
            foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.FirstScriptedUnitTag))
                if (o != null && Vector3.Distance(o.transform.position, own) < radius &&
                    o.GetComponent<ScriptedUnit>() != null)
                    reached++;
            own = simples[0].transform.position;
            radius = simples[0].alertRadius;
            foreach (string enemyTag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag,
                                                GameLiterals.SimpleUnitTag })
                foreach (GameObject o in UnitBase.FindAllTagged(enemyTag))
                    if (o != null && Vector3.Distance(o.transform.position, own) < radius &&
                        (o.GetComponent<EnemyUnit>() != null || o.GetComponent<EnemyExploder>() != null))
                        reached++;
            lastBytes = allocated() - before;
            return reached;
        }

        // The tests' count against what the alarms change: the scripted units they activate and
        // the enemies they alert or send charging. Raises when the two differ.
        public static int CheckAlarmTests(int unused)
        {
            List<UnitBase> reachable = new List<UnitBase>();
            foreach (string tag in new[] { GameLiterals.FirstScriptedUnitTag, GameLiterals.EnemySoldierTag,
                                           GameLiterals.SecondEnemyTag, GameLiterals.SimpleUnitTag })
                foreach (GameObject o in UnitBase.FindAllTagged(tag))
                {
                    UnitBase unit = o.GetComponent<UnitBase>();
                    if (unit == null) continue;
                    reachable.Add(unit);
                    ScriptedUnit ally = unit as ScriptedUnit;
                    if (ally != null) ally.activated = false;
                    EnemyUnit enemy = unit as EnemyUnit;
                    if (enemy != null) enemy.alerted = false;
                    EnemyExploder exploder = unit as EnemyExploder;
                    if (exploder != null) exploder.charging = false;
                }
            Alarms(0);
            int changed = 0;
            foreach (UnitBase unit in reachable)
            {
                ScriptedUnit ally = unit as ScriptedUnit;
                EnemyUnit enemy = unit as EnemyUnit;
                EnemyExploder exploder = unit as EnemyExploder;
                if ((ally != null && ally.activated) || (enemy != null && enemy.alerted) ||
                    (exploder != null && exploder.charging))
                    changed++;
            }
            int tested = AlarmTests(0);
            if (changed != tested || changed == 0)
                throw new System.InvalidOperationException("the alarms changed " + changed +
                                                           " units, the tests reach " + tested);
            return tested;
        }

        public static int LastBytes(int unused)
        {
            return (int)lastBytes;
        }

        // n chasers after 10 soldiers across the grid, kept out of reach so they only chase.
        public static int SetupChasers(int count)
        {
            Clear();
            AllyScene.Grid();
            AllyPrefabs prefabs = AllyScene.Prefabs;
            for (int i = 0; i < 10; ++i)
                squad.Add(
                    Make<UnitBase>(prefabs.soldier, new Vector3(-20 + 4 * i, 0, 35), GameLiterals.SquadTag).gameObject);
            for (int i = 0; i < count; ++i)
            {
                CreatureChaser chaser = Make<CreatureChaser>(prefabs.beast, new Vector3(-38 + 76f * i / count, 0, -35),
                                                             GameLiterals.CreatureTag);
                chaser.moveSpeed = 0;  // they run on the spot: the path stays as long
            }
            EngineHost.StepFrames(1);
            return count;
        }

        // The same number of path requests, each object once a second, from one loop.
        public static int SetupBareRequests(int count)
        {
            Clear();
            AllyScene.Grid();
            AllyPrefabs prefabs = AllyScene.Prefabs;
            GameObject target = new GameObject("Target");
            target.transform.position = new Vector3(0, 0, 35);
            made.Add(target);
            GameObject holder = new GameObject("Requests");
            made.Add(holder);
            BareRequests loop = holder.AddComponent<BareRequests>();
            loop.target = target.transform;
            loop.requesters = new PathRequester[count];
            for (int i = 0; i < count; ++i)
            {
                GameObject o = new GameObject("Requester");
                o.transform.position = new Vector3(-38 + 76f * i / count, 0, -35);
                loop.requesters[i] = o.AddComponent<PathRequester>();
                made.Add(o);
            }
            EngineHost.StepFrames(1);
            return count;
        }

        public static int Frames(int count)
        {
            EngineHost.StepFrames(count);
            return count;
        }

        // A 256 x 256 grid around a 10 x 10 crate.
        static DestructibleObject crate;

        public static int SetupDemolition(int unused)
        {
            Clear();
            PathFinder finder = PathFinder.current;
            GridGraphType grid = AllyScene.Grid();
            grid.requestedSize = new Vector2(256, 256);
            grid.gridCenter = new Vector3(0, 0, 0);
            finder.ScanAllGraphs();
            return grid.cellsX * grid.cellsZ;
        }

        static void PlaceCrate()
        {
            crate = Make<DestructibleObject>(AllyScene.Prefabs.crate, new Vector3(60, 1, 60), GameLiterals.ObstacleTag);
            crate.transform.localScale = new Vector3(10, 2, 10);
            crate.gameObject.layer = LayerMask.NameToLayer(AllyScene.BlocksLayer);
            EngineHost.StepFrames(1);
            crate.health.Current = 1;
        }

        static int updates;

        static void AwaitUpdate(int seen)
        {
            for (int i = 0; i < 60 && updates == seen; ++i) EngineHost.StepFrames(1);
        }

        // From the crate's fall to its graph update.
        public static int Demolish(int unused)
        {
            PlaceCrate();
            int seen = updates;
            crate.Demolish(1, 0);
            AwaitUpdate(seen);
            return updates;
        }

        // The same box's region update asked for directly.
        public static int DirectUpdate(int unused)
        {
            PlaceCrate();
            Bounds box = crate.collider.bounds;
            crate.gameObject.layer = 0;
            Object.Destroy(crate.gameObject);
            int seen = updates;
            PathFinder.current.RequestGraphUpdate(box);
            AwaitUpdate(seen);
            return updates;
        }

        public static int CountUpdates(int unused)
        {
            PathFinder.GraphsChanged += f => updates++;
            return 0;
        }

        public static int RestoreGrid(int unused)
        {
            GridGraphType grid = AllyScene.Grid();
            grid.requestedSize = new Vector2(80, 80);
            PathFinder.current.ScanAllGraphs();
            return 0;
        }
    }

    // The floor of the chasers' paths: each requester asks for a path to the target once a second.
    public class BareRequests : MonoBehaviour
    {
        public PathRequester[] requesters = new PathRequester[0];
        public Transform target;
        public float[] timers;

        void FixedUpdate()
        {
            if (timers == null) timers = new float[requesters.Length];
            for (int i = 0; i < requesters.Length; ++i)
            {
                timers[i] -= Time.deltaTime;
                if (timers[i] > 0) continue;
                timers[i] = 1.0f;
                requesters[i].RequestPath(requesters[i].transform.position, target.position, Delivered, -1);
            }
        }

        void Delivered(Path p)
        {
        }
    }
}
