// Loops of the units' benchmark on the units' test level (bench/units): frames with 10 squad
// members and n enemies of the level's unit prefab walking long paths and firing at each other,
// frames with as many bare objects that one behaviour moves with the same ground ray, step and
// turn per fixed step (the floor of that work), and frames with neither; and the ground effects'
// frame step of n walking units against their bare rays; and the enemies' target decisions and
// alarms against the same rays and tag lookups from bare loops, with the bytes each allocates.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.Units
{
    public static class UnitBenchLoops
    {
        const int Squad = 10;
        static readonly List<UnitBase> units = new List<UnitBase>();
        static readonly List<GameObject> made = new List<GameObject>();

        // Frames without drawing: the level's camera off.
        static void HideView()
        {
            GameObject.Find("Main Camera").camera.enabled = false;
        }

        static void Clear()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            units.Clear();
            foreach (Projectile p in Object.FindObjectsOfType(typeof(Projectile)))
                Object.Destroy(p.gameObject);
            EngineHost.StepFrames(1);
        }

        // A zig-zag over the ground that takes a unit minutes to walk.
        static Vector3[] Corners(float x)
        {
            Vector3[] points = new Vector3[400];
            for (int i = 0; i < points.Length; ++i)
                points[i] = new Vector3(x + (i % 2 == 0 ? -4 : 4), 0, -35 + (i * 0.5f) % 70);
            return points;
        }

        static Vector3 Place(int i, int count)
        {
            return new Vector3(-35 + 70f * i / System.Math.Max(1, count), 0, i % 2 == 0 ? -30 : 30);
        }

        // 10 squad members and n enemies walking and firing; every hit flashes, nobody dies.
        public static int SetupUnits(int enemies)
        {
            Clear();
            HideView();
            UnitPrefabs prefabs = UnitScene.Prefabs;
            int count = Squad + enemies;
            for (int i = 0; i < count; ++i)
            {
                Transform t = (Transform)Object.Instantiate(prefabs.trooper, Place(i, count), Quaternion.identity);
                t.gameObject.tag = i < Squad ? GameLiterals.SquadTag : GameLiterals.EnemySoldierTag;
                made.Add(t.gameObject);
                units.Add(t.GetComponent<UnitBase>());
            }
            EngineHost.StepFrames(1);
            for (int i = 0; i < count; ++i)
            {
                UnitBase unit = units[i];
                unit.health.Current = unit.health.Maximum = 1e9f;
                unit.path = new Pathfinding.Path();
                unit.path.points = Corners(unit.transform.position.x);
                unit.pathCornerIndex = 0;
                unit.moving = true;
                unit.target = units[i < Squad ? Squad + i % System.Math.Max(1, enemies) : i % Squad].transform;
                unit.engaged = true;
                unit.shotInterval = 0.5f;
                unit.shotTimer = Random.value * 0.5f;
            }
            return count;
        }

        // As many bare objects as SetupUnits makes units, moved by one bare loop.
        public static int SetupBare(int enemies)
        {
            Clear();
            HideView();
            int count = Squad + enemies;
            GameObject holder = new GameObject("Bare Walkers");
            made.Add(holder);
            BareWalkers walkers = holder.AddComponent<BareWalkers>();
            walkers.bodies = new Transform[count];
            for (int i = 0; i < count; ++i)
            {
                GameObject o = GameObject.CreatePrimitive(PrimitiveShape.Cube);
                o.transform.position = Place(i, count);
                made.Add(o);
                walkers.bodies[i] = o.transform;
            }
            walkers.corners = Corners(0);
            EngineHost.StepFrames(1);
            return count;
        }

        public static int SetupNone(int unused)
        {
            Clear();
            HideView();
            return 0;
        }

        // Player frames; walkers at the end of their path start it again.
        public static int Frames(int count)
        {
            for (int k = 0; k < count; ++k)
            {
                EngineHost.StepFrames(1);
                foreach (UnitBase unit in units)
                {
                    if (unit.moving) continue;
                    unit.pathCornerIndex = 0;
                    unit.moving = true;
                }
            }
            return count;
        }

        // The bare rays of the ground effects for n walkers: the shadow's ray and the trail's.
        public static int GroundRays(int count)
        {
            int mask = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
            int trail = 1 << LayerMask.NameToLayer(GameLiterals.TrailLayer);
            int hits = 0;
            RaycastHit hit;
            foreach (UnitBase unit in units)
            {
                Vector3 p = unit.transform.position;
                if (Physics.Raycast(p + new Vector3(0, 3, 0), Vector3.down, out hit, 53f, mask)) hits++;
                if (Physics.Raycast(p + new Vector3(0, 10, 0), Vector3.down, out hit, 53f, trail)) hits++;
            }
            return hits;
        }

        // The units' own frame step for the same walkers, at the slow pace so both rays run; the
        // step is reached through a delegate made once, as the engine calls it.
        static System.Action[] frameTicks = new System.Action[0];

        public static int SlowPace(int unused)
        {
            System.Reflection.MethodInfo tick = typeof(UnitBase).GetMethod(
                "FrameTick", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            frameTicks = new System.Action[units.Count];
            for (int i = 0; i < units.Count; ++i)
            {
                units[i].SetSlowPace();
                frameTicks[i] = (System.Action)System.Delegate.CreateDelegate(typeof(System.Action), units[i], tick);
            }
            return units.Count;
        }

        public static int UnitFrameTicks(int count)
        {
            for (int k = 0; k < count; ++k)
                foreach (System.Action tick in frameTicks) tick();
            return count;
        }
    }

    // n enemies in a row facing 10 squad members 45 away, beyond their 35 of sight but within
    // their sight angle: each decision tests every soldier with one ray that finds nothing.
    public static class TargetingBenchLoops
    {
        static readonly List<EnemyUnit> enemies = new List<EnemyUnit>();
        static readonly List<Transform> squad = new List<Transform>();
        static readonly List<GameObject> made = new List<GameObject>();
        static readonly System.Func<long> allocated = (System.Func<long>)System.Delegate.CreateDelegate(
            typeof(System.Func<long>), typeof(System.GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        public static long lastBytes;

        static GameObject Body(string name, string tag, Vector3 at)
        {
            GameObject o = new GameObject(name);
            o.tag = tag;
            o.transform.position = at;
            BoxCollider body = o.AddComponent<BoxCollider>();
            body.size = new Vector3(1, 2, 1);
            body.center = new Vector3(0, 1, 0);
            o.AddComponent<UnitHealth>().Current = 10;
            made.Add(o);
            return o;
        }

        public static int SetupTargeting(int count)
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            enemies.Clear();
            squad.Clear();
            GameObject.Find("Main Camera").camera.enabled = false;
            for (int i = 0; i < 10; ++i)
                squad.Add(Body("Soldier", GameLiterals.SquadTag, new Vector3(-20 + 4 * i, 0, 15))
                              .AddComponent<SquadSoldier>()
                              .transform);
            for (int i = 0; i < count; ++i)
            {
                EnemyUnit enemy =
                    Body("Enemy", GameLiterals.EnemySoldierTag, new Vector3(-75 + 150f * i / count, 0, -30))
                        .AddComponent<EnemyUnit>();
                enemy.sightAngle = 180;
                enemies.Add(enemy);
            }
            EngineHost.StepFrames(17);  // targets ready
            int ready = 0;
            foreach (EnemyUnit enemy in enemies)
                if (enemy.targetsReady && enemy.targets.Length == squad.Count) ready++;
            if (ready != count)
                throw new System.InvalidOperationException(ready + " of " + count + " enemies have their targets");
            return count;
        }

        // One target decision of every enemy; the bytes they allocated are kept.
        public static int Decisions(int unused)
        {
            long before = allocated();
            int found = 0;
            foreach (EnemyUnit enemy in enemies)
                if (enemy.FindTarget() != null) found++;
            lastBytes = allocated() - before;
            return found;
        }

        // The same rays from a bare loop: eye to eye, the sight range long.
        public static int BareSightRays(int unused)
        {
            long before = allocated();
            Vector3 eye = new Vector3(0, UnitBase.EyeHeight, 0);
            RaycastHit hit;
            int hits = 0;
            foreach (EnemyUnit enemy in enemies)
            {
                Vector3 from = enemy.transform.position + eye;
                foreach (Transform soldier in squad)
                    if (Physics.Raycast(from, soldier.position + eye - from, out hit, 35f)) hits++;
            }
            lastBytes = allocated() - before;
            return hits;
        }

        // One alarm of the first enemy over all of them.
        public static int Alarm(int unused)
        {
            long before = allocated();
            enemies[0].AlertAllies();
            lastBytes = allocated() - before;
            return 1;
        }

        // The alarm's three tag lookups alone.
        public static int TagLookups(int unused)
        {
            long before = allocated();
            int n = UnitBase.FindAllTagged(GameLiterals.EnemySoldierTag).Length +
                    UnitBase.FindAllTagged(GameLiterals.SecondEnemyTag).Length +
                    UnitBase.FindAllTagged(GameLiterals.SimpleUnitTag).Length;
            lastBytes = allocated() - before;
            return n;
        }

        // The alarm's work from a bare loop: the three lookups joined, then per object the
        // distance test and, within the radius, the enemy and exploder component tests and the
        // hand-over the alarm makes.
        public static int AlarmTests(int unused)
        {
            long before = allocated();
            EnemyUnit self = enemies[0];
            GameObject[] first = UnitBase.FindAllTagged(GameLiterals.EnemySoldierTag);
            GameObject[] second = UnitBase.FindAllTagged(GameLiterals.SecondEnemyTag);
            GameObject[] third = UnitBase.FindAllTagged(GameLiterals.SimpleUnitTag);
            GameObject[] all = new GameObject[first.Length + second.Length + third.Length];
            first.CopyTo(all, 0);
            second.CopyTo(all, first.Length);
            third.CopyTo(all, first.Length + second.Length);
            Vector3 own = self.transform.position;
            float radius = self.alertRadius;
            Transform handed = self.chosenTarget;
            int near = 0;
            for (int i = 0; i < all.Length; ++i)
            {
                GameObject o = all[i];
                if (!(Vector3.Distance(o.transform.position, own) < radius)) continue;
                ++near;
                EnemyUnit other = o.GetComponent<EnemyUnit>();
                if (other != null && !other.engaged && other.usesBaseFiring && !other.alerted)
                {
                    other.target = handed;
                    if (handed != null && Vector3.Distance(handed.position, own) < self.engageRange)
                        other.engaged = true;
                    other.shotTimer = Random.value;
                    other.alerted = true;
                    continue;
                }
                EnemyExploder exploder = o.GetComponent<EnemyExploder>();
                if (exploder != null)
                {
                    exploder.chargeTarget = handed;
                    exploder.charging = true;
                }
            }
            lastBytes = allocated() - before;
            return near;
        }

        static void QuietAll()
        {
            foreach (EnemyUnit enemy in enemies)
            {
                enemy.alerted = false;
                enemy.engaged = false;
                enemy.target = null;
                enemy.shotTimer = 0;
            }
        }

        static string AlarmState()
        {
            var text = new System.Text.StringBuilder();
            foreach (EnemyUnit enemy in enemies)
                text.AppendFormat("{0} {1} {2} {3:R}\n", enemy.alerted, enemy.engaged,
                                  enemy.target != null ? enemy.target.GetInstanceID() : 0, enemy.shotTimer);
            return text.ToString();
        }

        // Before the bare loop is timed: ours and the bare loop each raise the alarm once over
        // the quieted enemies from the same random seed, then again over the alerted ones, and
        // must leave the same enemies alerted, engaged, handed a target and timed (it raises
        // otherwise).
        public static int CheckAlarmTests(int count)
        {
            SetupTargeting(count);
            QuietAll();
            Random.seed = 4321;
            Alarm(0);
            Alarm(0);
            string ours = AlarmState();
            QuietAll();
            Random.seed = 4321;
            int near = AlarmTests(0);
            AlarmTests(0);
            string bare = AlarmState();
            if (near < 2 || ours != bare)
                throw new System.Exception("the bare alarm differs from ours:\n" + bare + "against\n" + ours);
            return near;
        }

        public static int LastBytes(int unused)
        {
            return (int)lastBytes;
        }
    }

    // The floor of the units' fixed step: per body one ground ray, one step toward the current
    // corner and one turn, from one loop.
    public class BareWalkers : MonoBehaviour
    {
        public Transform[] bodies = new Transform[0];
        public Vector3[] corners = new Vector3[0];
        public int[] next;

        void FixedUpdate()
        {
            if (next == null) next = new int[bodies.Length];
            int mask = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
            RaycastHit hit;
            for (int i = 0; i < bodies.Length; ++i)
            {
                Transform body = bodies[i];
                Vector3 p = body.position;
                Physics.Raycast(p + new Vector3(0, 3, 0), Vector3.down, out hit, 53f, mask);
                Vector3 corner = corners[next[i]];
                Vector3 step = (corner - p).normalized * (600f * Time.fixedDeltaTime * 0.025f);
                body.Rotate(Vector3.up * 1.0f, TransformSpace.Self);
                body.Translate(step, TransformSpace.World);
                if (Vector3.Distance(body.position, corner) < 3f) next[i] = (next[i] + 1) % corners.Length;
            }
        }
    }
}
