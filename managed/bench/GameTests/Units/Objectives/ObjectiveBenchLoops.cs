// Loops of the objectives' benchmark on their test level (bench/allies): the battle camera's
// follow and the zoom's frame step against a bare position write and look-at, ten drops' marker
// updates against their bare rays, and the script bytes one explosion allocates.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.Objectives
{
    public static class ObjectiveBenchLoops
    {
        static readonly List<SpawnedSquadObject> drops = new List<SpawnedSquadObject>();
        static readonly List<GameObject> made = new List<GameObject>();
        static readonly System.Func<long> allocated = (System.Func<long>)System.Delegate.CreateDelegate(
            typeof(System.Func<long>), typeof(System.GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        static BattleCamera follow;
        static CameraZoomControl zoom;
        static Transform focus;
        public static long lastBytes;

        static ObjectivePrefabs Prefabs
        {
            get { return GameObject.Find("Fixtures").GetComponent<ObjectivePrefabs>(); }
        }

        public static int Setup(int unused)
        {
            Camera main = Camera.main;
            follow = main.GetComponent<BattleCamera>();
            zoom = main.GetComponent<CameraZoomControl>();
            GameObject walker = new GameObject("Walker");
            walker.transform.position = new Vector3(500, 0, 500);
            made.Add(walker);
            focus = walker.transform;
            follow.focus = focus;
            follow.hasSquadTarget = true;
            for (int i = 0; i < 10; ++i)
            {
                Transform t = (Transform)Object.Instantiate(Prefabs.drop, new Vector3(400 + 10 * i, 30, 450),
                                                            Quaternion.identity);
                made.Add(t.gameObject);
                drops.Add(t.GetComponent<SpawnedSquadObject>());
            }
            EngineHost.StepFrames(1);
            foreach (SpawnedSquadObject drop in drops) drop.rigidbody.isKinematic = true;
            main.enabled = false;
            return drops.Count;
        }

        // One frame's follow and zoom step, the focus walking on.
        public static int CameraSteps(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                focus.position += new Vector3(0.1f, 0, 0.05f);
                follow.FollowStep();
                zoom.FrameStep();
            }
            return count;
        }

        // The same placement written bare: a position and a look-at.
        public static int BareCamera(int count)
        {
            Transform self = follow.transform;
            for (int i = 0; i < count; ++i)
            {
                focus.position += new Vector3(0.1f, 0, 0.05f);
                self.position = focus.position + new Vector3(0, 75, -110);
                self.LookAt(focus.position);
            }
            return count;
        }

        // The ten drops' marker updates of one frame.
        public static int MarkerUpdates(int count)
        {
            for (int i = 0; i < count; ++i)
                foreach (SpawnedSquadObject drop in drops) drop.UpdateMarker();
            return count;
        }

        // Their rays alone.
        public static int BareMarkerRays(int count)
        {
            int mask = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
            RaycastHit hit;
            int hits = 0;
            for (int i = 0; i < count; ++i)
                foreach (SpawnedSquadObject drop in drops)
                    if (Physics.Raycast(drop.transform.position + new Vector3(0, 3, 0), Vector3.down, out hit, 53f,
                                        mask))
                        hits++;
            return hits;
        }

        // One explosion: its clone, its start (sound, effects, shake) in the next frame.
        public static int Explosion(int unused)
        {
            long before = allocated();
            Transform boom =
                (Transform)Object.Instantiate(Prefabs.explosion, new Vector3(500, 0, 500), Quaternion.identity);
            EngineHost.StepFrames(1);
            lastBytes = allocated() - before;
            Object.Destroy(boom.gameObject);
            return 1;
        }

        // A frame alone, for the explosion's floor.
        public static int Frame(int unused)
        {
            long before = allocated();
            EngineHost.StepFrames(1);
            lastBytes = allocated() - before;
            return 1;
        }

        public static int LastBytes(int unused)
        {
            return (int)lastBytes;
        }
    }
}
