// Loops of the enemy types' benchmark on the units' test level (bench/units): frames with 10
// squad members and n enemies of the six types in turn (chasing gunner, holding gunner, plain
// shooter, bombardier, grenadier, close-combat heavy) fighting within sight of the squad, and
// frames with as many bare bodies whose one loop issues the enemies' decisions' rays (every 0.5 s
// to each soldier until one is seen) and as many chase requests per second as the enemies made,
// from the same places; with the path searches and bytes each frame sees. And the bytes
// of one timed attack of each kind.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using Pathfinding;

namespace GameTests.Units
{
    public static class EnemyMixBenchLoops
    {
        const int Squad = 10;
        static readonly List<GameObject> made = new List<GameObject>();
        static readonly List<Transform> squad = new List<Transform>();
        static readonly System.Func<long> allocated = (System.Func<long>)System.Delegate.CreateDelegate(
            typeof(System.Func<long>), typeof(System.GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        static long bytes;
        static int searches;

        static Transform Kind(int i)
        {
            UnitPrefabs p = UnitScene.Prefabs;
            switch (i % 6)
            {
                case 0: return p.gunner;
                case 1: return p.holdingGunner;
                case 2: return p.shooter;
                case 3: return p.bombardier;
                case 4: return p.grenadier;
                default: return p.brute;
            }
        }

        // Kinds 0, 4 and 5 chase with a path request a second.
        public static bool Chases(int i)
        {
            int k = i % 6;
            return k == 0 || k == 4 || k == 5;
        }

        static Vector3 EnemyPlace(int i, int count)
        {
            return new Vector3(-40 + 80f * i / System.Math.Max(1, count), 0, 12 + 4 * (i % 3));
        }

        static void Clear()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            squad.Clear();
            foreach (Projectile p in Object.FindObjectsOfType(typeof(Projectile)))
                Object.Destroy(p.gameObject);
            foreach (StrikeEffect e in Object.FindObjectsOfType(typeof(StrikeEffect)))
                Object.Destroy(e.gameObject);
            LevelStats.MissionRunning = false;
            EngineHost.StepFrames(1);
        }

        static void SetupSquad()
        {
            GameObject.Find("Main Camera").camera.enabled = false;
            UnitScene.Grid();
            for (int i = 0; i < Squad; ++i)
            {
                GameObject o = UnitScene.Tagged("Soldier", GameLiterals.SquadTag, new Vector3(-30 + 6.5f * i, 0, -12));
                made.Add(o);
                BoxCollider body = o.AddComponent<BoxCollider>();
                body.size = new Vector3(1, 2, 1);
                body.center = new Vector3(0, 1, 0);
                o.AddComponent<UnitHealth>().Current = 1e9f;
                o.AddComponent<SquadSoldier>();
                squad.Add(o.transform);
            }
        }

        // The squad and n enemies of the mixed types, all fighting; nobody can die.
        public static int SetupMix(int count)
        {
            Clear();
            SetupSquad();
            List<EnemyUnit> enemies = new List<EnemyUnit>();
            for (int i = 0; i < count; ++i)
            {
                Transform t = (Transform)Object.Instantiate(Kind(i), EnemyPlace(i, count), Quaternion.Euler(0, 180, 0));
                t.gameObject.tag = GameLiterals.EnemySoldierTag;
                made.Add(t.gameObject);
                enemies.Add(t.GetComponent<EnemyUnit>());
            }
            EngineHost.StepFrames(1);
            foreach (EnemyUnit enemy in enemies)
            {
                enemy.health.Current = enemy.health.Maximum = 1e9f;
                enemy.aiActive = true;
                // The close-combat heavies fire no gun: an ally's alarm must not hold them in a burst.
                if (enemy is EnemyHeavyUnit) enemy.usesBaseFiring = false;
            }
            LevelStats.MissionRunning = true;
            return count;
        }

        // The path requests per second the bare loop issues, spread over the chasing kinds: the
        // rate the mixed enemies were measured at.
        static int requestsPerSecond;

        public static int SetRequestRate(int perSecond)
        {
            requestsPerSecond = perSecond;
            return perSecond;
        }

        // As many bare bodies, each asking what its enemy would: the rays and the requests.
        public static int SetupBare(int count)
        {
            Clear();
            SetupSquad();
            GameObject holder = new GameObject("Bare Enemies");
            made.Add(holder);
            BareEnemies bare = holder.AddComponent<BareEnemies>();
            bare.squad = squad.ToArray();
            bare.bodies = new Transform[count];
            bare.requesters = new PathRequester[count];
            bare.chases = new bool[count];
            bare.requestsPerSecond = count > 0 ? requestsPerSecond : 0;
            for (int i = 0; i < count; ++i)
            {
                GameObject o = new GameObject("Bare Enemy");
                o.transform.position = EnemyPlace(i, count);
                BoxCollider body = o.AddComponent<BoxCollider>();
                body.size = new Vector3(1, 2, 1);
                body.center = new Vector3(0, 1, 0);
                made.Add(o);
                bare.bodies[i] = o.transform;
                bare.requesters[i] = o.AddComponent<PathRequester>();
                bare.chases[i] = Chases(i);
            }
            int chasers = 0;
            foreach (bool c in bare.chases) if (c) chasers++;
            bare.chaseInterval =
                bare.requestsPerSecond > 0 ? (float)chasers / bare.requestsPerSecond : float.PositiveInfinity;
            EngineHost.StepFrames(1);
            return count;
        }

        public static int SetupNone(int unused)
        {
            Clear();
            return 0;
        }

        // Player frames, counting the bytes scripts allocate and the path searches started.
        public static int Frames(int count)
        {
            PathFinder finder = PathFinder.current;
            int firstId = finder.nextSearchId;
            long before = allocated();
            EngineHost.StepFrames(count);
            bytes = allocated() - before;
            searches = finder.nextSearchId - firstId;
            return count;
        }

        // One timed attack, played out over 75 frames (2.5 s): a heavy's strike (kind 0) or its
        // flame (kind 1) on a soldier, or a grenadier's throw (kind 2); the bytes kept are those of
        // the attack's frames less those of as many quiet frames just before it (the frames' own
        // bytes vary by a few kilobytes, so only a mean over many attacks says much), those of the
        // call alone are kept apart, and the collections are counted over both.
        static EnemyHeavyUnit striker, flamer;
        static EnemyExploder thrower;
        static Transform victim;
        static long callBytes;

        // The bytes the last attack's own call allocated (its clips, clones and coroutines).
        public static int LastCallBytes(int unused)
        {
            return (int)callBytes;
        }

        public static int SetupAttacks(int unused)
        {
            Clear();
            SetupSquad();
            victim = squad[0];
            striker = Spawn(UnitScene.Prefabs.brute, new Vector3(-30, 0, -9)).GetComponent<EnemyHeavyUnit>();
            flamer = Spawn(UnitScene.Prefabs.brute, new Vector3(-28, 0, -9)).GetComponent<EnemyHeavyUnit>();
            flamer.attackMode = EnemyHeavyUnit.FlameMode;
            thrower = Spawn(UnitScene.Prefabs.grenadier, new Vector3(-30, 0, 10)).GetComponent<EnemyExploder>();
            EngineHost.StepFrames(1);
            foreach (EnemyUnit e in new EnemyUnit[] { striker, flamer, thrower })
                e.health.Current = e.health.Maximum = 1e9f;
            LevelStats.MissionRunning = true;
            return 3;
        }

        static Transform Spawn(Transform prefab, Vector3 at)
        {
            Transform t = (Transform)Object.Instantiate(prefab, at, Quaternion.Euler(0, 180, 0));
            t.gameObject.tag = UnitScene.Stranger;
            made.Add(t.gameObject);
            return t;
        }

        public static int Attack(int kind)
        {
            const int frames = 75;
            int collections = System.GC.CollectionCount(0);
            long before = allocated();
            EngineHost.StepFrames(frames);
            long quiet = allocated() - before;
            before = allocated();
            if (kind == 0) striker.Attack(victim);
            else if (kind == 1) flamer.Attack(victim);
            else thrower.BeginThrow(victim);
            callBytes = allocated() - before;
            EngineHost.StepFrames(frames);
            bytes = allocated() - before - quiet;
            searches = System.GC.CollectionCount(0) - collections;
            foreach (StrikeEffect e in Object.FindObjectsOfType(typeof(StrikeEffect)))
                Object.Destroy(e.gameObject);
            return kind;
        }

        public static int LastBytes(int unused)
        {
            return (int)bytes;
        }

        public static int LastSearches(int unused)
        {
            return searches;
        }
    }

    // The floor of the enemies' decisions and chases: per body every 0.5 s a sight ray to each
    // soldier until one is seen, and for the chasing kinds a path to a soldier every chase
    // interval (set so that all of them together ask as often as the enemies were measured to).
    public class BareEnemies : MonoBehaviour
    {
        public int requestsPerSecond;
        public float chaseInterval = 1f;
        public Transform[] squad = new Transform[0];
        public Transform[] bodies = new Transform[0];
        public PathRequester[] requesters = new PathRequester[0];
        public bool[] chases = new bool[0];
        float[] decisionTimers, chaseTimers;
        static readonly PathCallback Ignore = delegate(Path p) { };

        void FixedUpdate()
        {
            if (decisionTimers == null)
            {
                decisionTimers = new float[bodies.Length];
                chaseTimers = new float[bodies.Length];
                for (int i = 0; i < bodies.Length; ++i)
                {
                    decisionTimers[i] = Random.value * 0.5f;
                    chaseTimers[i] = Random.value * System.Math.Min(chaseInterval, 10f);
                }
            }
            Vector3 eye = new Vector3(0, UnitBase.EyeHeight, 0);
            RaycastHit hit;
            for (int i = 0; i < bodies.Length; ++i)
            {
                Vector3 own = bodies[i].position;
                decisionTimers[i] -= Time.fixedDeltaTime;
                if (decisionTimers[i] <= 0)
                {
                    decisionTimers[i] = 0.5f;
                    Vector3 from = own + eye;
                    foreach (Transform soldier in squad)
                        if (Physics.Raycast(from, soldier.position + eye - from, out hit, 35f) &&
                            hit.transform == soldier)
                            break;
                }
                if (!chases[i]) continue;
                chaseTimers[i] -= Time.fixedDeltaTime;
                if (chaseTimers[i] > 0) continue;
                chaseTimers[i] = chaseInterval;
                requesters[i].RequestPath(own, squad[i % squad.Length].position, Ignore, -1);
            }
        }
    }
}
