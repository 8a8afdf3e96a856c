// Loops of the squad's benchmark on the squad's test level (bench/squad): six soldiers with
// their rank badges (the level's badged soldier and five copies of it, its other two off) and
// thirty marked units, whose frames are measured against the level with its soldiers switched
// off; the badges' own update reached through delegates made once, against the badges'
// screen-point calls from a bare loop; and the shown rings' update the same way, against the two
// ground rays a ring's place can need, cast from a bare loop.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.Squad
{
    public static class SquadBenchLoops
    {
        const int Soldiers = 6;
        const int Marked = 30;
        static readonly List<GameObject> made = new List<GameObject>();
        static System.Action[] badgeUpdates = new System.Action[0];
        static Transform[] anchors = new Transform[0];
        static System.Action[] ringUpdates = new System.Action[0];
        static Transform[] ringUnits = new Transform[0];
        static Camera view;

        static GameObject[] levelSoldiers;

        // Found while they are on: a switched-off object is not found by name.
        static GameObject[] LevelSoldiers()
        {
            if (levelSoldiers == null)
                levelSoldiers =
                    new[] { GameObject.Find("Soldier A"), GameObject.Find("Soldier B"), GameObject.Find("Soldier C") };
            return levelSoldiers;
        }

        static void Clear()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            badgeUpdates = new System.Action[0];
            anchors = new Transform[0];
            ringUpdates = new System.Action[0];
            ringUnits = new Transform[0];
            EngineHost.StepFrames(1);
        }

        // The squad's behaviours at work: six badged soldiers, thirty rings shown.
        public static int SetupSquad(int unused)
        {
            Clear();
            view = Camera.main;
            LevelStats.MissionRunning = true;
            GameObject[] level = LevelSoldiers();
            level[0].active = true;
            for (int i = 1; i < level.Length; ++i) level[i].active = false;
            for (int i = 1; i < Soldiers; ++i)
                made.Add(
                    (GameObject)Object.Instantiate(level[0], new Vector3(-15 + 6 * i, 0, 10), Quaternion.identity));
            GameObject unit = GameObject.Find("Marked Unit");
            List<TargetMarker> rings = new List<TargetMarker>();
            for (int i = 0; i < Marked; ++i)
            {
                GameObject copy =
                    (GameObject)Object.Instantiate(unit, new Vector3(-45 + 3 * i, 0, 40), Quaternion.identity);
                made.Add(copy);
                rings.Add(copy.GetComponent<TargetMarker>());
            }
            EngineHost.StepFrames(1);
            foreach (TargetMarker ring in rings) ring.Mark();
            EngineHost.StepFrames(30);

            System.Reflection.MethodInfo update = typeof(GuiTextureOverlay).GetMethod(
                "Update", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            List<System.Action> updates = new List<System.Action>();
            List<Transform> places = new List<Transform>();
            foreach (GuiTextureOverlay badge in Object.FindObjectsOfType(typeof(GuiTextureOverlay)))
            {
                updates.Add((System.Action)System.Delegate.CreateDelegate(typeof(System.Action), badge, update));
                places.Add(badge.transform);
            }
            badgeUpdates = updates.ToArray();
            anchors = places.ToArray();
            System.Reflection.MethodInfo ringUpdate = typeof(TargetMarker).GetMethod(
                "Update", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            ringUpdates = rings
                              .ConvertAll(r => (System.Action)System.Delegate.CreateDelegate(typeof(System.Action), r,
                                                                                             ringUpdate))
                              .ToArray();
            ringUnits = rings.ConvertAll(r => r.transform).ToArray();
            if (badgeUpdates.Length != Soldiers)
                throw new System.InvalidOperationException(badgeUpdates.Length + " badges");
            return badgeUpdates.Length;
        }

        // The same level with the soldiers off and nothing marked.
        public static int SetupNone(int unused)
        {
            Clear();
            foreach (GameObject soldier in LevelSoldiers()) soldier.active = false;
            EngineHost.StepFrames(1);
            return 0;
        }

        public static int Frames(int count)
        {
            EngineHost.StepFrames(count);
            return count;
        }

        public static int BadgeUpdates(int count)
        {
            for (int k = 0; k < count; ++k)
                foreach (System.Action update in badgeUpdates) update();
            return count;
        }

        public static int RingUpdates(int count)
        {
            for (int k = 0; k < count; ++k)
                foreach (System.Action update in ringUpdates) update();
            return count;
        }

        // The two downward rays a shown ring casts at most (any surface, then the ground layer)
        // from above each marked unit, from a bare loop.
        public static int RingRays(int count)
        {
            int mask = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer), hits = 0;
            RaycastHit hit;
            for (int k = 0; k < count; ++k)
                foreach (Transform unit in ringUnits)
                {
                    Vector3 from = unit.position + new Vector3(0, 3, 0);
                    if (Physics.Raycast(from, Vector3.down, out hit, 50f)) hits++;
                    if (Physics.Raycast(from, Vector3.down, out hit, 50f, mask)) hits++;
                }
            return hits;
        }

        // The badges' screen-point calls alone, from a bare loop.
        public static int BadgeScreenPoints(int count)
        {
            float sum = 0;
            for (int k = 0; k < count; ++k)
                foreach (Transform anchor in anchors) sum += view.WorldToScreenPoint(anchor.position).x;
            return (int)sum;
        }
    }
}
