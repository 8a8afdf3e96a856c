// The level script of the skirmish level: it lays a grid over the ground, sends each enemy along
// its patrol and each soldier to its point, hands every unit the nearest living unit of the other
// side as its target, and logs each death as the dispatch leaves it (the body's new tag), with a
// line of where everyone stands each second.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

namespace GameTests.Units
{
    public class SkirmishScript : MonoBehaviour
    {
        public Transform[] soldiers = new Transform[0];
        public Transform[] enemies = new Transform[0];
        public Vector3[] soldierPoints = new Vector3[0];
        public float handOverTime = 2.0f;

        readonly HashSet<Transform> reported = new HashSet<Transform>();
        bool handedOver;
        float nextReport;

        void Start()
        {
            PathFinder finder = PathFinder.current;
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = Vector3.zero;
            grid.requestedSize = new Vector2(80, 80);
            grid.collisionTester.groundLayers = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
            grid.collisionTester.obstacleLayers = 0;
            finder.ScanAllGraphs();
            foreach (Transform enemy in enemies)
            {
                UnitBase unit = enemy.GetComponent<UnitBase>();
                unit.waypointIndex = -1;
                unit.RequestMove();
            }
            for (int i = 0; i < soldiers.Length && i < soldierPoints.Length; ++i)
                soldiers[i].GetComponent<SquadSoldier>().MoveTo(soldierPoints[i]);
            Debug.Log("skirmish: " + soldiers.Length + " soldiers and " + enemies.Length + " enemies set out");
        }

        void Update()
        {
            if (!handedOver && Time.time >= handOverTime)
            {
                handedOver = true;
                HandOver(soldiers, enemies);
                HandOver(enemies, soldiers);
            }
            foreach (Transform t in Everyone())
            {
                if (t == null || reported.Contains(t)) continue;
                UnitBase unit = t.GetComponent<UnitBase>();
                if (!unit.dead) continue;
                reported.Add(t);
                Debug.Log("skirmish: " + t.name + " died at t=" + Time.time.ToString("0.00") + ", dispatched as " +
                          t.tag + " on layer " + t.gameObject.layer);
            }
            if (Time.time >= nextReport)
            {
                nextReport += 1f;
                foreach (Transform t in Everyone())
                {
                    if (t == null) continue;
                    UnitBase unit = t.GetComponent<UnitBase>();
                    Vector3 p = t.position;
                    Debug.Log("skirmish: t=" + Time.time.ToString("0") + " " + t.name + " at " + p.x.ToString("0.0") +
                              "," + p.z.ToString("0.0") + " health " + unit.health.Current +
                              (unit.moving ? " walking" : ""));
                }
            }
        }

        IEnumerable<Transform> Everyone()
        {
            foreach (Transform t in soldiers) yield return t;
            foreach (Transform t in enemies) yield return t;
        }

        static void HandOver(Transform[] side, Transform[] others)
        {
            foreach (Transform t in side)
            {
                UnitBase unit = t.GetComponent<UnitBase>();
                Transform nearest = null;
                foreach (Transform other in others)
                    if (nearest == null ||
                        Vector3.Distance(t.position, other.position) < Vector3.Distance(t.position, nearest.position))
                        nearest = other;
                unit.target = nearest;
                unit.engaged = true;
                unit.shotsLeft = unit.burstSize;
            }
        }
    }
}
