// The level script of the battle level: it lays a grid over the ground, starts the mission and
// every enemy's AI, gives each soldier its first target while that lives and then the nearest
// living enemy, once a second, logs where everyone stands each second, and logs each enemy
// type's key events the first times it sees them (a chase, a strike, a flame, a blast, a
// bombardment, a throw, an explosion), with a closing count of each.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

namespace GameTests.Units
{
    public class BattleScript : MonoBehaviour
    {
        public const int LinesPerEvent = 3;

        public Transform[] soldiers = new Transform[0];
        public Transform[] enemies = new Transform[0];
        public Transform[] firstTargets = new Transform[0];  // soldier i's target while it lives
        public float reportInterval = 1f;

        readonly Dictionary<string, int> counts = new Dictionary<string, int>();
        readonly HashSet<int> seenEffects = new HashSet<int>();
        readonly Dictionary<string, bool> lastState = new Dictionary<string, bool>();
        float nextOrders;
        float nextReport;

        void Start()
        {
            PathFinder finder = PathFinder.current;
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = Vector3.zero;
            grid.requestedSize = new Vector2(100, 100);
            grid.collisionTester.groundLayers = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
            grid.collisionTester.obstacleLayers = 0;
            finder.ScanAllGraphs();
            LevelStats.MissionRunning = true;
            foreach (Transform enemy in enemies) enemy.GetComponent<EnemyUnit>().aiActive = true;
            Debug.Log("battle: " + soldiers.Length + " soldiers against " + enemies.Length + " enemies");
        }

        void Update()
        {
            if (Time.time >= nextOrders)
            {
                nextOrders += 1f;
                GiveOrders();
            }
            foreach (Transform t in enemies)
            {
                if (t == null) continue;
                EnemyHeavyUnit heavy = t.GetComponent<EnemyHeavyUnit>();
                if (heavy != null) WatchHeavy(heavy);
                EnemyGunner gunner = t.GetComponent<EnemyGunner>();
                if (gunner != null) Rising(t.name, "chase", gunner.moving && gunner.target != null, gunner.target);
                EnemyBombardier bombardier = t.GetComponent<EnemyBombardier>();
                if (bombardier != null) WatchBombardier(bombardier);
                EnemyExploder grenadier = t.GetComponent<EnemyExploder>();
                if (grenadier != null)
                {
                    Rising(t.name, "chase", grenadier.charging, grenadier.chargeTarget);
                    Rising(t.name, "throw", grenadier.throwing, grenadier.throwTarget);
                }
            }
            // Effects that outlive their unit: the blasts' and the grenadier's explosion.
            foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
            {
                string kind = t.name == "Blast Effect(Clone)" ? "blast"
                              : t.name == "Explosion(Clone)"  ? "explosion"
                                                              : null;
                if (kind == null || !seenEffects.Add(t.GetInstanceID())) continue;
                Count(kind, "at " + Place(t.position));
            }
            if (Time.time >= nextReport)
            {
                nextReport += reportInterval;
                foreach (Transform t in Everyone())
                {
                    if (t == null) continue;
                    UnitBase unit = t.GetComponent<UnitBase>();
                    Debug.Log("battle: t=" + Time.time.ToString("0") + " " + t.name + " at " + Place(t.position) +
                              " health " + unit.health.Current +
                              (unit.dead     ? " dead"
                               : unit.moving ? " walking"
                                             : "") +
                              (unit.target != null ? " at " + unit.target.name : ""));
                }
            }
        }

        IEnumerable<Transform> Everyone()
        {
            foreach (Transform t in soldiers) yield return t;
            foreach (Transform t in enemies) yield return t;
        }

        void OnApplicationQuit()
        {
            foreach (KeyValuePair<string, int> entry in counts)
                Debug.Log("battle: " + entry.Value + " x " + entry.Key);
        }

        void WatchHeavy(EnemyHeavyUnit heavy)
        {
            Rising(heavy.name, "chase", heavy.moving && heavy.target != null && !heavy.attacking, heavy.target);
            ParticleSystem flame =
                heavy.flameInstance != null ? heavy.flameInstance.GetComponent<ParticleSystem>() : null;
            if (heavy.attackMode == EnemyHeavyUnit.StrikeMode)
                Rising(heavy.name, "strike", heavy.attacking, heavy.target);
            if (heavy.attackMode == EnemyHeavyUnit.FlameMode)
                Rising(heavy.name, "flame", flame != null && flame.isPlaying, heavy.target);
        }

        void WatchBombardier(EnemyBombardier bombardier)
        {
            bool marking = false;
            if (bombardier.markers != null)
                foreach (Transform marker in bombardier.markers)
                    if (marker != null && marker.particleEmitter != null && marker.particleEmitter.emit) marking = true;
            Rising(bombardier.name, "bombardment", marking, null);
        }

        // Counts and logs the moment a unit's state turns on.
        void Rising(string who, string kind, bool on, Transform at)
        {
            string key = who + "/" + kind;
            bool was;
            lastState.TryGetValue(key, out was);
            lastState[key] = on;
            if (on && !was) Count(kind, who + (at != null ? " on " + at.name : ""));
        }

        void Count(string kind, string what)
        {
            int n;
            counts.TryGetValue(kind, out n);
            counts[kind] = ++n;
            if (n <= LinesPerEvent) Debug.Log("battle: t=" + Time.time.ToString("0.00") + " " + kind + " " + what);
        }

        void GiveOrders()
        {
            foreach (Transform t in soldiers)
            {
                if (t == null) continue;
                UnitBase unit = t.GetComponent<UnitBase>();
                if (unit.dead) continue;
                Transform nearest = null;
                int i = System.Array.IndexOf(soldiers, t);
                if (i < firstTargets.Length && Alive(firstTargets[i])) nearest = firstTargets[i];
                foreach (Transform other in enemies)
                {
                    if (other == null) continue;
                    if (!Alive(other) ||
                        nearest != null && Alive(nearest) && i < firstTargets.Length && nearest == firstTargets[i])
                        continue;
                    if (nearest == null ||
                        Vector3.Distance(t.position, other.position) < Vector3.Distance(t.position, nearest.position))
                        nearest = other;
                }
                if (nearest == null || unit.target == nearest) continue;
                unit.target = nearest;
                unit.engaged = true;
                unit.shotsLeft = unit.burstSize;
            }
        }

        static bool Alive(Transform t)
        {
            UnitBase unit = t != null ? t.GetComponent<UnitBase>() : null;
            return unit != null && !unit.dead &&
                   (t.tag == GameLiterals.EnemySoldierTag || t.tag == GameLiterals.SecondEnemyTag);
        }

        static string Place(Vector3 p)
        {
            return p.x.ToString("0.0") + "," + p.z.ToString("0.0");
        }
    }
}
