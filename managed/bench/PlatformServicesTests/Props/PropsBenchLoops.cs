// Loops of the props' benchmark on the props' level, each with its same-run reference: frames
// with a mark spawner of four 64-mark rings growing in against frames with one idle behaviour;
// one mark placed against one ray of the same length (and the bytes a placement allocates); one
// lethal hit on a recorded wall up to its queued graph update against cloning its replacement
// alone; the proximity gather over 1,000 or 10,000 objects against the scene query alone, and
// the frames until a controlled object that came near is awake;
// frames with 50 volume ramps against 50 plain waits;
// 1,000 delayed tweens started against 1,000 plain routines, and the frames while they wait; and
// the start-up decision against the cloud binding's calls alone.
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using PlatformServices;

namespace GameTests.Props
{
    public class BenchIdle : MonoBehaviour
    {
        void Update()
        {
        }
    }

    public class BenchWaiter : MonoBehaviour
    {
        public IEnumerator Wait(float seconds)
        {
            yield return new WaitForSeconds(seconds);
        }
    }

    // A component of its own per delayed start, its start routine waiting out the delay: the
    // engine's part of a delayed tween without the tween's table.
    public class BenchDelayedStart : MonoBehaviour
    {
        public float delay;
        public bool isWaiting;

        IEnumerator Start()
        {
            isWaiting = true;
            yield return new WaitForSeconds(delay);
            isWaiting = false;
        }
    }

    public static class PropsBenchLoops
    {
        [DllImport("__Internal")] static extern int _korvaCloudConfigure(string script);

        static readonly List<GameObject> made = new List<GameObject>();
        static SurfaceMarkSpawner spawner;
        static readonly Queue<DestroyedObjectRecorder> walls = new Queue<DestroyedObjectRecorder>();
        static GameObject[] gathered = new GameObject[0];
        static ColliderSwitchByTag proximity;
        static int latencyDraw;
        static BenchWaiter waiter;

        // Also removes the replacements that destroyed walls left, so that no loop runs on a
        // scene grown by the ones before it.
        static void Clear()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            foreach (Object o in Object.FindObjectsOfType(typeof(Transform)))
                if (o.name == "Rubble(Clone)") Object.Destroy(((Transform)o).gameObject);
            walls.Clear();
            Tween.Stop();
            EngineHost.StepFrames(1);
        }

        static GameObject Made(string name)
        {
            GameObject o = new GameObject(name);
            made.Add(o);
            return o;
        }

        public static int Frames(int count)
        {
            EngineHost.StepFrames(count);
            return count;
        }

        // 1: four rings of 64 in grow mode; 0: one idle behaviour instead.
        public static int SetupMarks(int withRings)
        {
            Clear();
            Camera.main.GetComponent<SurfaceMarkSpawner>().enabled = false;
            if (withRings == 0)
            {
                Made("Idle").AddComponent<BenchIdle>();
                EngineHost.StepFrames(1);
                return 0;
            }
            spawner = Made("Bench Marks").AddComponent<SurfaceMarkSpawner>();
            Transform mark = PropScene.Prefabs.mark;
            spawner.firstMarkPrefab = spawner.secondMarkPrefab = spawner.thirdMarkPrefab = spawner.fourthMarkPrefab =
                mark;
            spawner.firstMarkCount = spawner.secondMarkCount = spawner.thirdMarkCount = spawner.fourthMarkCount = 64;
            SceneNavigator.TutorialActive = true;
            EngineHost.StepFrames(1);
            foreach (MarkPool pool in new[] { spawner.firstPool, spawner.secondPool, spawner.thirdPool,
                                              spawner.fourthPool })
            {
                pool.growIn = true;
                foreach (Transform item in pool.items) made.Add(item.gameObject);
            }
            return 256;
        }

        // Placements that keep the rings growing for the frames that follow.
        public static int KeepGrowing(int placements)
        {
            for (int i = 0; i < placements; ++i) spawner.SpawnMark(MarkKind.Body, new Vector3(i % 40, 1, 0));
            return placements;
        }

        public static int SpawnMarks(int calls)
        {
            for (int i = 0; i < calls; ++i) spawner.SpawnMark(MarkKind.Scorch, new Vector3(i % 40, 1, 5));
            return calls;
        }

        public static int Rays(int calls)
        {
            int hits = 0;
            int mask = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
            RaycastHit hit;
            for (int i = 0; i < calls; ++i)
                if (Physics.Raycast(new Vector3(i % 40, 3, 5), Vector3.down, out hit, 7.0f, mask)) ++hits;
            return hits;
        }

        // The same placements in plain code on the scorch ring's own marks: the device test, the
        // ray, the surface tag test of what it hit, the mark's alpha, place, turn to the surface
        // and random spin, and the ring's next mark.
        static Transform[] plainMarks;
        static Material[] plainMarkMaterials;
        static int plainNextMark, plainMarkMask;

        static int LayerBit(string name)
        {
            int layer = LayerMask.NameToLayer(name);
            return layer >= 0 ? 1 << layer : 0;
        }

        public static int PlainSpawnMarks(int calls)
        {
            int mask = plainMarkMask;
            int placed = 0;
            for (int i = 0; i < calls; ++i)
            {
                if (GameSettings.IsLowEndDevice()) continue;
                RaycastHit hit;
                if (!Physics.Raycast(new Vector3(i % 40, 1, 5) + new Vector3(0, 2.0f, 0), Vector3.down, out hit, 7.0f,
                                     mask))
                    continue;
                if (hit.collider.gameObject.CompareTag(GameLiterals.MarkSurfaceLayer)) continue;
                Transform item = plainMarks[plainNextMark];
                if (item != null)
                {
                    Material material = plainMarkMaterials[plainNextMark];
                    if (material != null)
                    {
                        Color colour = material.color;
                        colour.a = 0f;
                        material.color = colour;
                    }
                    item.position = hit.point + new Vector3(0, 0.25f, 0);
                    item.rotation = Quaternion.FromToRotation(Vector3.up, hit.normal);
                    item.Rotate(0, Random.Range(0f, 360f), 0);
                }
                plainNextMark = (plainNextMark + 1) % plainMarks.Length;
                ++placed;
            }
            return placed;
        }

        static string MarksState(int next)
        {
            var text = new System.Text.StringBuilder();
            text.Append(next).Append('\n');
            for (int k = 0; k < plainMarks.Length; ++k)
            {
                Vector3 p = plainMarks[k].position;
                Quaternion q = plainMarks[k].rotation;
                float alpha = plainMarkMaterials[k] != null ? plainMarkMaterials[k].color.a : -1f;
                text.AppendFormat("{0:R} {1:R} {2:R} {3:R} {4:R} {5:R} {6:R} {7:R}\n", p.x, p.y, p.z, q.x, q.y,
                                  q.z, q.w, alpha);
            }
            return text.ToString();
        }

        // Before the plain placements are timed: ours and the plain code each place that many
        // marks from the same ring position and random seed, onto marks reset alike, and must
        // leave the same positions, turns, alphas and next mark (it raises otherwise).
        public static int CheckPlainSpawnMarks(int calls)
        {
            SetupMarks(1);
            MarkPool pool = spawner.firstPool;
            if (pool.count <= 0 || !pool.growIn)
                throw new System.Exception("the scorch ring is not set up to grow in");
            plainMarks = pool.items;
            plainMarkMaterials = (Material[])typeof(MarkPool)
                                     .GetField("materials", System.Reflection.BindingFlags.Instance |
                                                                System.Reflection.BindingFlags.NonPublic)
                                     .GetValue(pool);
            plainMarkMask = LayerBit(GameLiterals.GroundLayer) | LayerBit(GameLiterals.MarkSurfaceLayer);
            int start = pool.next;
            pool.Reset();
            Random.seed = 12345;
            SpawnMarks(calls);
            string ours = MarksState(pool.next);
            pool.Reset();
            foreach (Material material in plainMarkMaterials)
                if (material != null) material.color = new Color(1, 1, 1, 1);
            plainNextMark = start;
            Random.seed = 12345;
            int placed = PlainSpawnMarks(calls);
            string plain = MarksState(plainNextMark);
            if (placed == 0 || ours != plain)
                throw new System.Exception("the plain placements differ from ours:\n" + plain + "against\n" + ours);
            return placed;
        }

        // The bytes the managed heap grew by over that many placements.
        public static int SpawnMarkBytes(int calls)
        {
            SpawnMarks(16);
            long before = System.GC.GetTotalMemory(false);
            SpawnMarks(calls);
            return (int)(System.GC.GetTotalMemory(false) - before);
        }

        public static int SetupWalls(int count)
        {
            Clear();
            PropScene.HoldGraphUpdates();
            for (int i = 0; i < count; ++i)
            {
                Transform wall = PropScene.Make(PropScene.Prefabs.wall, new Vector3(i % 50, 1, 40 + i / 50));
                made.Add(wall.gameObject);
                walls.Enqueue(wall.GetComponent<DestroyedObjectRecorder>());
            }
            EngineHost.StepFrames(1);
            foreach (DestroyedObjectRecorder wall in walls) wall.objectId = -1;
            return count;
        }

        public static int WallsLeft(int unused)
        {
            return walls.Count;
        }

        public static int DestroyWalls(int count)
        {
            for (int i = 0; i < count; ++i) walls.Dequeue().ApplyDamage(100, null);
            return count;
        }

        public static int CloneReplacements(int count)
        {
            Transform rubble = PropScene.Prefabs.rubble;
            for (int i = 0; i < count; ++i)
                made.Add(
                    ((Transform)Object.Instantiate(rubble, new Vector3(i, 1, 40), Quaternion.identity)).gameObject);
            return count;
        }

        public static int SetupGather(int count)
        {
            Clear();
            for (int i = 0; i < count; ++i)
            {
                // Each box on its own spot: boxes piled at the origin give the physics a pair for
                // every two of them (50 million at 10,000), which the gather never asks about.
                GameObject o = Made("Gathered " + i);
                o.transform.position = new Vector3(2 * (i % 100), 0, 2 * (i / 100));
                o.AddComponent<BoxCollider>();
            }
            proximity = Made("Bench Proximity").AddComponent<ColliderSwitchByTag>();
            EngineHost.StepFrames(1);
            proximity.StopAllCoroutines();
            return count;
        }

        public static int Gather(int calls)
        {
            for (int i = 0; i < calls; ++i)
            {
                Object[] found = Object.FindObjectsOfType(typeof(GameObject));
                if (gathered.Length != found.Length) gathered = new GameObject[found.Length];
                for (int j = 0; j < found.Length; ++j) gathered[j] = (GameObject)found[j];
                proximity.FilterObjects(gathered);
            }
            return proximity.objects.Length;
        }

        public static int QueryOnly(int calls)
        {
            int found = 0;
            for (int i = 0; i < calls; ++i)
            {
                Object[] all = Object.FindObjectsOfType(typeof(GameObject));
                if (gathered.Length != all.Length) gathered = new GameObject[all.Length];
                for (int j = 0; j < all.Length; ++j) gathered[j] = (GameObject)all[j];
                found += all.Length;
            }
            return found;
        }

        // The query with the tests the gather makes of each object (present, with a collider, its
        // tag not among the excluded ones) and the collider switched off, from a bare loop: the
        // count of objects kept.
        static readonly string[] excluded = ColliderSwitchByTag.ExcludedTags();

        public static int QueryAndTests(int calls)
        {
            int kept = 0;
            for (int i = 0; i < calls; ++i)
            {
                Object[] all = Object.FindObjectsOfType(typeof(GameObject));
                kept = 0;
                for (int j = 0; j < all.Length; ++j)
                {
                    GameObject o = (GameObject)all[j];
                    if (o == null) continue;
                    Collider body = o.collider;
                    if (body == null) continue;
                    string tag = o.tag;
                    bool skip = false;
                    for (int k = 0; k < excluded.Length && !skip; ++k) skip = tag == excluded[k];
                    if (skip) continue;
                    body.enabled = false;
                    kept++;
                }
            }
            return kept;
        }

        // The bare loop's count against the gather's kept objects; raises when they differ.
        public static int CheckQueryAndTests(int unused)
        {
            int kept = Gather(1), counted = QueryAndTests(1);
            if (kept != counted || kept == 0)
                throw new System.InvalidOperationException("the gather kept " + kept + " objects, the loop counts " +
                                                           counted);
            return kept;
        }

        // n controlled objects 200 units out on a ring round a squad soldier at the origin, their
        // colliders switched off by the gather, and the proximity switch testing them each frame.
        public static int SetupLatency(int count)
        {
            Clear();
            GameObject soldier = Made("Bench Soldier");
            soldier.tag = GameLiterals.SquadTag;
            GameObject[] controlled = new GameObject[count];
            for (int i = 0; i < count; ++i)
            {
                controlled[i] = Made("Controlled " + i);
                controlled[i].AddComponent<BoxCollider>();
                float angle = 2 * (float)System.Math.PI * i / count;
                controlled[i].transform.position = new Vector3(200 * Mathf.Cos(angle), 0, 200 * Mathf.Sin(angle));
            }
            proximity = Made("Bench Proximity").AddComponent<ColliderSwitchByTag>();
            EngineHost.StepFrames(1);
            proximity.StopAllCoroutines();
            proximity.FilterObjects(controlled);
            proximity.ready = true;
            latencyDraw = 0;
            EngineHost.StepFrames(1);
            return count;
        }

        // Moves one controlled object, picked by a fixed sequence, within 100 units of the
        // soldier and counts the frames until its collider is on; then sends it back out and
        // switches it off again.
        public static int WakeUpFrames(int unused)
        {
            GameObject[] controlled = proximity.objects;
            latencyDraw = (latencyDraw * 1103515245 + 12345) & 0x7fffffff;
            GameObject o = controlled[latencyDraw % controlled.Length];
            Vector3 home = o.transform.position;
            o.transform.position = home * 0.5f;
            Collider body = o.collider;
            int frames = 0;
            while (EngineHost.SwitchOf(body) != 1)
            {
                EngineHost.StepFrames(1);
                ++frames;
            }
            o.transform.position = home;
            body.enabled = false;
            return frames;
        }

        // 1: 50 volume ramps alive; 0: 50 plain routines waiting.
        public static int SetupRamps(int ramps)
        {
            Clear();
            GameObject holder = Made("Ramps");
            AudioSource source = holder.AddComponent<AudioSource>();
            waiter = holder.AddComponent<BenchWaiter>();
            for (int i = 0; i < 50; ++i)
            {
                if (ramps == 1) waiter.StartCoroutine(VolumeRamp.Run(source, 0f, 1f, 1e6f));
                else waiter.StartCoroutine(waiter.Wait(1e6f));
            }
            EngineHost.StepFrames(1);
            return 50;
        }

        // 1: 1,000 value tweens with a delay; 0: 1,000 plain routines yielding one wait; 2: 1,000
        // plain components, each with a start routine yielding one wait. Made, then one frame, in
        // which the tweens' start routines begin their named delay routines.
        public static int StartDelayed(int tweens)
        {
            GameObject host = Made("Tween Host");
            BenchWaiter plain = host.AddComponent<BenchWaiter>();
            for (int i = 0; i < 1000; ++i)
            {
                if (tweens == 2)
                    host.AddComponent<BenchDelayedStart>().delay = 1e6f;
                else if (tweens == 1)
                {
                    Hashtable table = Tween.NormalizeArgs(
                        Tween.MakeArgs(Tween.Keys.From, 0f, Tween.Keys.To, 1f, Tween.Keys.Delay, 1e6f));
                    table[Tween.Keys.Kind] = Tween.Kinds.Value;
                    table[Tween.Keys.Variant] = Tween.Variants.Float;
                    Tween.Attach(host, table);
                }
                else
                {
                    plain.StartCoroutine(plain.Wait(1e6f));
                }
            }
            EngineHost.StepFrames(1);
            return 1000;
        }

        // 1 when the tweens and the plain components leave the same count of components waiting
        // out their delay after the start's frame and the next (1,000 each), else 0.
        public static int CheckDelayedStarts(int unused)
        {
            int tweens = 0, plain = 0;
            StartDelayed(1);
            EngineHost.StepFrames(1);
            foreach (Tween tween in made[made.Count - 1].GetComponents<Tween>())
                if (tween.isWaiting) ++tweens;
            ClearAll(0);
            StartDelayed(2);
            EngineHost.StepFrames(1);
            foreach (BenchDelayedStart start in made[made.Count - 1].GetComponents<BenchDelayedStart>())
                if (start.isWaiting) ++plain;
            ClearAll(0);
            return tweens == 1000 && plain == tweens ? 1 : 0;
        }

        // Every tween stopped (each host once) and the props made cleared.
        public static int ClearAll(int unused)
        {
            Tween.Stop();
            Clear();
            return 0;
        }

        public static int SetupCloud(int unused)
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaCloudConfigure(
                "{\"key_value_store\": true, \"container\": true, \"remote\": {\"progress.cloud\": \"p\", \"roster.cloud\": \"r\"}}");
            iCloudBinding.IsFileDownloaded(CloudSaveManager.progressCloudName);
            iCloudBinding.IsFileDownloaded(CloudSaveManager.rosterCloudName);
            return 0;
        }

        public static int Decide(int calls)
        {
            int menus = 0;
            for (int i = 0; i < calls; ++i)
                if (CloudStartupLoader.ChooseScene() == GameLiterals.StartupMenuSceneName) ++menus;
            return menus;
        }

        public static int BindingCalls(int calls)
        {
            int answered = 0;
            for (int i = 0; i < calls; ++i)
            {
                if (iCloudBinding.IsiCloudAvailable()) ++answered;
                if (iCloudBinding.DocumentsDirectory().Length > 4) ++answered;
                if (iCloudBinding.IsFileInCloud(CloudSaveManager.progressCloudName)) ++answered;
                if (iCloudBinding.IsFileInCloud(CloudSaveManager.rosterCloudName)) ++answered;
                if (iCloudBinding.IsFileDownloaded(CloudSaveManager.progressCloudName)) ++answered;
                if (iCloudBinding.IsFileDownloaded(CloudSaveManager.rosterCloudName)) ++answered;
            }
            return answered;
        }
    }
}
