// Scenes and loops the tween benchmark times: value tweens stepped by real frames against one
// behaviour easing the same floats with a direct delegate call, bursts of short tweens, the
// registry's list against a dictionary, and the easing curves against plain library calls.
using System;
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

public class TweenBenchReceiver : MonoBehaviour
{
    public float last;
    void OnValue(object value) { last = (float)value; }
}

// The reference: one behaviour easing N floats per frame and handing each to a delegate.
public class TweenBenchReference : MonoBehaviour
{
    public float[] from, to, elapsed;
    public float duration = 1e6f;
    public Action<float> onValue;
    public float last;

    void Update()
    {
        float dt = Time.deltaTime;
        for (int i = 0; i < elapsed.Length; ++i)
        {
            float c = to[i] - from[i];
            float t = elapsed[i] / duration;
            onValue(c * (1 - Mathf.Pow(2, -10 * t)) + from[i]);
            elapsed[i] += dt;
        }
    }
}

// The same work as the value tweens by hand: one behaviour easing N floats with the tweens'
// own curve and sending each, boxed, by message to the receiver on its own object.
public class TweenBenchMessageReference : MonoBehaviour
{
    public GameObject[] targets;
    public float[] from, to, elapsed;
    public float duration = 1e6f;
    public Tween.EasingDelegate ease;

    void Update()
    {
        float dt = Time.deltaTime;
        for (int i = 0; i < targets.Length; ++i)
        {
            targets[i].SendMessage("OnValue", ease(from[i], to[i], elapsed[i] / duration),
                                   MessageReceiverOption.DontRequireReceiver);
            elapsed[i] += dt;
        }
    }
}

// Keeps every value it is sent, for the check that both loops send the same.
public class TweenBenchRecorder : MonoBehaviour
{
    public readonly List<float> values = new List<float>();
    void OnValue(object value) { values.Add((float)value); }
}

public static class TweenBenchLoops
{
    const string kOnValue = "OnValue";
    static readonly List<GameObject> objects = new List<GameObject>();
    static Func<long> allocated;
    static Tween curves;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    static void Clear()
    {
        Tween.Stop();
        foreach (GameObject o in objects) DestroyObject(o);
        objects.Clear();
        EngineHost.StepFrames(1);
    }

    static void DestroyObject(GameObject o) { KorvaEngine.Object.Destroy(o); }

    static Hashtable ValueTable(float from, float to, float duration, bool withStep)
    {
        Hashtable table = Tween.NormalizeArgs(Tween.MakeArgs(Tween.Keys.From, from, Tween.Keys.To, to,
                                                             Tween.Keys.Duration, duration));
        if (withStep) table[Tween.Keys.OnStep] = kOnValue;
        table[Tween.Keys.Kind] = Tween.Kinds.Value;
        table[Tween.Keys.Variant] = Tween.Variants.Float;
        return table;
    }

    // The receiver the value tweens and the message loop send to (a recorder in the check).
    static Type receiverType = typeof(TweenBenchReceiver);

    // N objects, each with a receiver and a long value tween reporting every step.
    public static int SetupValueTweens(int n)
    {
        Clear();
        for (int i = 0; i < n; ++i)
        {
            GameObject o = new GameObject("value " + i);
            o.AddComponent(receiverType);
            Tween.Attach(o, ValueTable(i, i + 1, 1e6f, true));
            objects.Add(o);
        }
        EngineHost.StepFrames(2);  // begun and stepping
        return Tween.Count();
    }

    // One behaviour with N floats (the frame's own cost is the same for both).
    public static int SetupReference(int n)
    {
        Clear();
        GameObject o = new GameObject("reference");
        TweenBenchReference reference = o.AddComponent<TweenBenchReference>();
        reference.from = new float[n];
        reference.to = new float[n];
        reference.elapsed = new float[n];
        for (int i = 0; i < n; ++i)
        {
            reference.from[i] = i;
            reference.to[i] = i + 1;
        }
        reference.onValue = value => reference.last = value;
        objects.Add(o);
        EngineHost.StepFrames(2);
        return n;
    }

    // The same N objects and receivers as the value tweens, and the behaviour sending to them.
    public static int SetupMessageReference(int n)
    {
        Clear();
        GameObject[] targets = new GameObject[n];
        for (int i = 0; i < n; ++i)
        {
            targets[i] = new GameObject("value " + i);
            targets[i].AddComponent(receiverType);
            objects.Add(targets[i]);
        }
        GameObject o = new GameObject("message reference");
        TweenBenchMessageReference reference = o.AddComponent<TweenBenchMessageReference>();
        reference.targets = targets;
        reference.from = new float[n];
        reference.to = new float[n];
        reference.elapsed = new float[n];
        for (int i = 0; i < n; ++i)
        {
            reference.from[i] = i;
            reference.to[i] = i + 1;
        }
        reference.ease = Curves(Tween.DefaultSettings.easing).easeFunc;
        objects.Add(o);
        EngineHost.StepFrames(2);
        return n;
    }

    // 1 when the value tweens and the message loop send every receiver the same values in the
    // same order over the frames both have stepped, else 0.
    public static long CheckMessageReference(int n)
    {
        const int kFrames = 6;
        receiverType = typeof(TweenBenchRecorder);
        try
        {
            SetupValueTweens(n);
            EngineHost.StepFrames(kFrames);
            List<float>[] ours = Recorded();
            SetupMessageReference(n);
            EngineHost.StepFrames(kFrames);
            List<float>[] plain = Recorded();
            for (int i = 0; i < n; ++i)
            {
                int common = Math.Min(ours[i].Count, plain[i].Count);
                if (common < kFrames) return 0;
                for (int k = 0; k < common; ++k)
                    if (BitConverter.DoubleToInt64Bits(ours[i][k]) != BitConverter.DoubleToInt64Bits(plain[i][k]))
                        return 0;
            }
            return 1;
        }
        finally
        {
            receiverType = typeof(TweenBenchReceiver);
            Clear();
        }
    }

    static List<float>[] Recorded()
    {
        List<float>[] values = new List<float>[objects.Count];
        int count = 0;
        foreach (GameObject o in objects)
        {
            TweenBenchRecorder recorder = o.GetComponent<TweenBenchRecorder>();
            if (recorder != null) values[count++] = new List<float>(recorder.values);
        }
        Array.Resize(ref values, count);
        return values;
    }

    // A tween component holding the given curve (no table: it never runs).
    static Tween Curves(Tween.EasingKind kind)
    {
        if (curves == null)
        {
            GameObject holder = new GameObject("bench curves");
            curves = holder.AddComponent<Tween>();
        }
        curves.easing = kind;
        curves.SelectEasing();
        return curves;
    }

    public static int SetupEmpty(int n)
    {
        Clear();
        return 0;
    }

    // Steps the frames; the bytes the scripts allocated meanwhile.
    public static long Frames(int count)
    {
        long before = Allocated();
        EngineHost.StepFrames(count);
        return Allocated() - before;
    }

    public static List<GameObject> Hosts() { return objects; }

    public static int SetupMoveLooking(int n)
    {
        return SetupKind(n, "move", "to", "position", new Vector3(5, 5, 5), "lookat", new Vector3(0, 0, 50));
    }

    // Hosts for the bursts, created once.
    public static int SetupHosts(int n)
    {
        Clear();
        for (int i = 0; i < n; ++i) objects.Add(new GameObject("burst " + i));
        return n;
    }

    // n tweens of equal length attached together, stepped until they have all finished; the
    // frames it took.
    public static long Burst(int n)
    {
        for (int i = 0; i < n; ++i) Tween.Attach(objects[i], ValueTable(0, 1, 0.01f, false));
        int frames = 0;
        while (Tween.Count() > 0 && frames < 100)
        {
            EngineHost.StepFrames(1);
            ++frames;
        }
        EngineHost.StepFrames(1);  // the retired components go
        return frames;
    }

    // n running move tweens that never begin (a long delay), stopped by kind at once.
    public static long StopByKind(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            Hashtable table = Tween.NormalizeArgs(Tween.MakeArgs(Tween.Keys.Delay, 1e6f));
            table[Tween.Keys.Kind] = Tween.Kinds.Move;
            table[Tween.Keys.Variant] = "to";
            Tween.Attach(objects[i], table);
        }
        Tween.Stop("move");
        long left = Tween.Count();
        EngineHost.StepFrames(1);
        return left;
    }

    // The registry's own work in a burst: n tables put in as the newest, then each tween's own
    // table taken out oldest first, as Tween keeps and retires them (on a registry of its own, the
    // live one left alone).
    public static long RegistryTables(int n)
    {
        Tween.TableRegistry registry = new Tween.TableRegistry();
        Hashtable[] tables = new Hashtable[n];
        for (int i = 0; i < n; ++i)
        {
            tables[i] = new Hashtable { { Tween.Keys.TweenId, "id" + i } };
            registry.Insert(0, tables[i]);
        }
        for (int i = 0; i < n; ++i) registry.TakeOut(tables[i]);
        return registry.Count;
    }

    // The reference design: the same tables in a dictionary keyed by identifier.
    public static long RegistryDictionary(int n)
    {
        Dictionary<string, Hashtable> registry = new Dictionary<string, Hashtable>();
        string[] ids = new string[n];
        for (int i = 0; i < n; ++i)
        {
            ids[i] = "id" + i;
            registry.Add(ids[i], new Hashtable { { Tween.Keys.TweenId, ids[i] } });
        }
        for (int i = 0; i < n; ++i) registry.Remove(ids[i]);
        return registry.Count;
    }

    public const int kEaseCalls = 4096;

    public static float Ease(int kind)
    {
        Tween.EasingDelegate ease = Curves((Tween.EasingKind)kind).easeFunc;
        float sum = 0;
        for (int i = 0; i < kEaseCalls; ++i) sum += ease(1, 3, i * (1f / kEaseCalls));
        return sum;
    }

    public static float MathPow(int unused)
    {
        float sum = 0;
        for (int i = 0; i < kEaseCalls; ++i) sum += (float)Math.Pow(2, -10 * (i * (1f / kEaseCalls)));
        return sum;
    }

    public static float MathSin(int unused)
    {
        float sum = 0;
        for (int i = 0; i < kEaseCalls; ++i) sum += (float)Math.Sin(i * (1f / kEaseCalls) * 1.5707964f);
        return sum;
    }

    public static float Polynomial(int unused)
    {
        float sum = 0;
        for (int i = 0; i < kEaseCalls; ++i)
        {
            float t = i * (1f / kEaseCalls);
            sum += 2 * t * t * t + 1;
        }
        return sum;
    }

    // Paths: a 10-point path evaluated at kEaseCalls parameters through the path object, through
    // PointOnCurve (control points rebuilt per call), and by a loop over cubic coefficients
    // computed once (no rebuild, no allocation).
    static Vector3[] BenchPath(int n)
    {
        Vector3[] path = new Vector3[n];
        for (int i = 0; i < n; ++i) path[i] = new Vector3(i, Mathf.Sin(i * 0.7f) * 3, Mathf.Cos(i * 0.3f));
        return path;
    }

    static Tween.CatmullRomPath benchPath;
    static Vector3[] benchPoints;
    static Vector3[] coefficients;  // per segment: u³, u², u and constant terms

    public static float PathPointAt(int unused)
    {
        if (benchPath == null)
        {
            benchPoints = BenchPath(10);
            benchPath = new Tween.CatmullRomPath(Tween.BuildControlPoints(benchPoints));
        }
        float sum = 0;
        for (int i = 0; i < kEaseCalls; ++i) sum += benchPath.PointAt(i * (1f / kEaseCalls)).y;
        return sum;
    }

    public static float PathPointOnCurve(int unused)
    {
        PathPointAt(0);
        float sum = 0;
        for (int i = 0; i < kEaseCalls; ++i) sum += Tween.PointOnCurve(benchPoints, i * (1f / kEaseCalls)).y;
        return sum;
    }

    public static float PathCoefficients(int unused)
    {
        PathPointAt(0);
        Vector3[] k = benchPath.controlPoints;
        int sections = k.Length - 3;
        if (coefficients == null)
        {
            coefficients = new Vector3[sections * 4];
            for (int s = 0; s < sections; ++s)
            {
                Vector3 a = k[s], b = k[s + 1], c = k[s + 2], d = k[s + 3];
                coefficients[4 * s] = 0.5f * (-a + 3f * b - 3f * c + d);
                coefficients[4 * s + 1] = 0.5f * (2f * a - 5f * b + 4f * c - d);
                coefficients[4 * s + 2] = 0.5f * (-a + c);
                coefficients[4 * s + 3] = b;
            }
        }
        float sum = 0;
        for (int i = 0; i < kEaseCalls; ++i)
        {
            float t = i * (1f / kEaseCalls) * sections;
            int s = Math.Min((int)t, sections - 1);
            float u = t - s;
            int at = 4 * s;
            sum += ((coefficients[at].y * u + coefficients[at + 1].y) * u + coefficients[at + 2].y) * u +
                   coefficients[at + 3].y;
        }
        return sum;
    }

    // CurveLength over an n-point path; the bytes it allocates per call are in the result's
    // upper half, the length's bits in the lower.
    public static long CurveLength(int n)
    {
        Vector3[] path = BenchPath(n);
        long before = Allocated();
        float length = Tween.CurveLength(path);
        long bytes = Allocated() - before;
        return (bytes << 32) | (uint)BitConverter.ToInt32(BitConverter.GetBytes(length), 0);
    }

    // A solid texture of one of the sizes (by index); the bytes allocated by the call.
    static readonly int[,] kTextureSizes = { { 480, 320 }, { 1024, 768 }, { 2048, 1536 } };
    static Func<int, int, Color, Texture2D> fillSolid;

    public static long SolidTexture(int size)
    {
        if (fillSolid == null)
            fillSolid = (Func<int, int, Color, Texture2D>)Delegate.CreateDelegate(
                typeof(Func<int, int, Color, Texture2D>),
                typeof(Tween).GetMethod("FillSolidTexture", System.Reflection.BindingFlags.NonPublic |
                                                            System.Reflection.BindingFlags.Static));
        long before = Allocated();
        Texture2D texture = fillSolid(kTextureSizes[size, 0], kTextureSizes[size, 1], Color.black);
        long bytes = Allocated() - before;
        KorvaEngine.Object.DestroyImmediate(texture);
        return bytes;
    }

    // The floor: a Color32 array of the same size filled, and one texture of that size uploaded.
    public static long SolidTextureReference(int size)
    {
        int width = kTextureSizes[size, 0], height = kTextureSizes[size, 1];
        long before = Allocated();
        Color32[] pixels = new Color32[width * height];
        Color32 black = new Color32(0, 0, 0, 255);
        for (int i = 0; i < pixels.Length; ++i) pixels[i] = black;
        Texture2D texture = new Texture2D(width, height, TextureFormat.ARGB32, false);
        texture.Apply();
        long bytes = Allocated() - before;
        KorvaEngine.Object.DestroyImmediate(texture);
        return bytes;
    }

    // Transform tweens stepped by real frames: N objects, each with one long tween of the kind.
    static int SetupKind(int n, string kind, string variant, params object[] keys)
    {
        Clear();
        for (int i = 0; i < n; ++i)
        {
            GameObject o;
            if (kind == Tween.Kinds.Color)
            {
                // Each cube on its own spot: cubes piled at the origin cost the physics step a
                // pair for every two of them (12.5 million at 5,000), which is no tween's work.
                o = GameObject.CreatePrimitive(PrimitiveShape.Cube);
                o.transform.position = new Vector3(2 * (i % 100), 0, 2 * (i / 100));
            }
            else
                o = new GameObject("k" + i);
            Hashtable table = Tween.NormalizeArgs(Tween.MakeArgs(keys));
            table[Tween.Keys.Duration] = 1e6f;
            table[Tween.Keys.Kind] = kind;
            table[Tween.Keys.Variant] = variant;
            Tween.Attach(o, table);
            objects.Add(o);
        }
        EngineHost.StepFrames(2);
        return Tween.Count();
    }

    public static int SetupMoveTo(int n) { return SetupKind(n, "move", "to", "position", new Vector3(5, 5, 5)); }
    public static int SetupMoveBy(int n) { return SetupKind(n, "move", "by", "amount", new Vector3(5, 5, 5)); }
    public static int SetupRotateTo(int n) { return SetupKind(n, "rotate", "to", "rotation", new Vector3(0, 90, 0)); }
    public static int SetupShake(int n) { return SetupKind(n, "shake", "position", "amount", new Vector3(1, 1, 1)); }
    public static int SetupColor(int n) { return SetupKind(n, "color", "to", "color", Color.red); }

    // The hand-written reference: one behaviour easing N transforms to a point each frame.
    public static int SetupMoveReference(int n)
    {
        Clear();
        GameObject o = new GameObject("move reference");
        TweenBenchMover mover = o.AddComponent<TweenBenchMover>();
        mover.targets = new Transform[n];
        mover.starts = new Vector3[n];
        for (int i = 0; i < n; ++i)
        {
            GameObject moved = new GameObject("moved " + i);
            mover.targets[i] = moved.transform;
            objects.Add(moved);
        }
        objects.Add(o);
        EngineHost.StepFrames(2);
        return n;
    }

    // Starts of 100 path moves over n points, with or without the speed rule (which measures the
    // curve); the frame that begins them and their stop are part of each start.
    static long PathStarts(int n, bool speed)
    {
        Vector3[] points = BenchPath(n);
        for (int i = 0; i < 100; ++i)
        {
            Hashtable table = Tween.NormalizeArgs(Tween.MakeArgs(Tween.Keys.Path, points, Tween.Keys.Duration, 1e6f));
            if (speed) table[Tween.Keys.Speed] = 1e-6f;
            table[Tween.Keys.Kind] = Tween.Kinds.Move;
            table[Tween.Keys.Variant] = Tween.Variants.To;
            Tween.Attach(objects[i], table);
        }
        EngineHost.StepFrames(1);
        Tween.Stop();
        EngineHost.StepFrames(1);
        return 0;
    }

    // The same work by hand: the starts without the speed rule, each with the length the rule
    // measures (of the move's control points, the host's position first when it is elsewhere)
    // summed by a plain loop and divided by the speed.
    public static long PathStartsPlainLength(int n)
    {
        Vector3[] points = BenchPath(n);
        float durations = 0;
        for (int i = 0; i < 100; ++i)
            durations += PlainLength(MoveControlPoints(objects[i].transform.position, points)) / 1e-6f;
        PathStarts(n, false);
        return (long)durations;
    }

    // 1 when a start with the speed rule took the duration the plain loop gives.
    public static long CheckPlainLength(int n)
    {
        Vector3[] points = BenchPath(n);
        Hashtable table = Tween.NormalizeArgs(Tween.MakeArgs(Tween.Keys.Path, points, Tween.Keys.Duration, 1e6f));
        table[Tween.Keys.Speed] = 1e-6f;
        table[Tween.Keys.Kind] = Tween.Kinds.Move;
        table[Tween.Keys.Variant] = Tween.Variants.To;
        Tween.Attach(objects[0], table);
        EngineHost.StepFrames(1);
        float ours = objects[0].GetComponent<Tween>().duration;
        Tween.Stop();
        EngineHost.StepFrames(1);
        float plain = PlainLength(MoveControlPoints(objects[0].transform.position, points)) / 1e-6f;
        return BitConverter.ToInt32(BitConverter.GetBytes(ours), 0) ==
                       BitConverter.ToInt32(BitConverter.GetBytes(plain), 0)
                   ? 1
                   : 0;
    }

    // A path's points with mirrored ends (wrapped when it closes), from `from` when it starts elsewhere.
    static Vector3[] MoveControlPoints(Vector3 from, Vector3[] points)
    {
        bool prepend = from != points[0];
        int n = points.Length + (prepend ? 3 : 2);
        Vector3[] k = new Vector3[n];
        if (prepend)
            k[1] = from;
        System.Array.Copy(points, 0, k, prepend ? 2 : 1, points.Length);
        return MirrorEnds(k);
    }

    static Vector3[] MirrorEnds(Vector3[] k)
    {
        int n = k.Length;
        k[0] = k[1] + (k[1] - k[2]);
        k[n - 1] = k[n - 2] + (k[n - 2] - k[n - 3]);
        if (k[1] == k[n - 2])
        {
            k[0] = k[n - 3];
            k[n - 1] = k[2];
        }
        return k;
    }

    // Twenty chords per point of the Catmull-Rom curve through `path`, summed in a plain loop with
    // each segment's coefficients worked when the parameter enters it.
    static float PlainLength(Vector3[] path)
    {
        Vector3[] k = new Vector3[path.Length + 2];
        System.Array.Copy(path, 0, k, 1, path.Length);
        MirrorEnds(k);
        int steps = 20 * path.Length, sections = k.Length - 3;
        Vector3[] terms = new Vector3[4];  // u³, u², u and constant factors (the last two halved)
        int segment = -1;
        float length = 0, px = 0, py = 0, pz = 0;
        for (int i = 0; i <= steps; ++i)
        {
            float t = (float)i / steps;
            float at = t * sections;
            int s = (int)at;
            if (s > sections - 1) s = sections - 1;
            float u = at - s;
            float u2 = u * u, u3 = u2 * u;
            if (s != segment)
            {
                segment = s;
                for (int c = 0; c < 3; ++c)
                {
                    float a = k[s][c], b = k[s + 1][c], e = k[s + 2][c], d = k[s + 3][c];
                    float cubic = -a + 3f * b;
                    cubic = cubic - 3f * e;
                    terms[0][c] = cubic + d;
                    float square = 2f * a - 5f * b;
                    square = square + 4f * e;
                    terms[1][c] = square - d;
                    terms[2][c] = -a + e;
                    terms[3][c] = 2f * b;
                }
            }
            float x = ((terms[0].x * u3 + terms[1].x * u2) + terms[2].x * u + terms[3].x) * 0.5f;
            float y = ((terms[0].y * u3 + terms[1].y * u2) + terms[2].y * u + terms[3].y) * 0.5f;
            float z = ((terms[0].z * u3 + terms[1].z * u2) + terms[2].z * u + terms[3].z) * 0.5f;
            if (i > 0)
            {
                float dx = px - x, dy = py - y, dz = pz - z;
                length += (float)Math.Sqrt(dx * dx + dy * dy + dz * dz);
            }
            px = x;
            py = y;
            pz = z;
        }
        return length;
    }

    public static long PathStartsWithSpeed(int n)
    {
        return PathStarts(n, true);
    }
    public static long PathStartsWithoutSpeed(int n)
    {
        return PathStarts(n, false);
    }
}

public static class TweenBenchFollow
{
    const int kCalls = 1000;
    static GameObject follower;
    static readonly Vector3 kGoal = new Vector3(10, 350, 20);

    static GameObject Follower()
    {
        if (follower == null) follower = new GameObject("bench follower");
        return follower;
    }

    static long Allocated()
    {
        return (long)typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread").Invoke(null, null);
    }

    // kCalls calls of the value overload the game's camera uses; the bytes they allocated.
    public static long FollowRotation(int unused)
    {
        GameObject o = Follower();
        long before = Allocated();
        for (int i = 0; i < kCalls; ++i) Tween.FollowRotation(o, kGoal, 1);
        return Allocated() - before;
    }

    // The floor: a damped angle per component written straight to the transform.
    public static long DirectSmoothDamp(int unused)
    {
        Transform t = Follower().transform;
        long before = Allocated();
        for (int i = 0; i < kCalls; ++i)
        {
            Vector3 e = t.eulerAngles;
            float vx = 0, vy = 0, vz = 0;
            t.eulerAngles = new Vector3(Mathf.SmoothDampAngle(e.x, kGoal.x, ref vx, 0.05f),
                                        Mathf.SmoothDampAngle(e.y, kGoal.y, ref vy, 0.05f),
                                        Mathf.SmoothDampAngle(e.z, kGoal.z, ref vz, 0.05f));
        }
        return Allocated() - before;
    }

    static Vector3[] tenPoints;

    // 100 starts of one entry point on the bench hosts, stopped afterwards; the bytes.
    static long Starts(Action<GameObject> start, System.Collections.Generic.List<GameObject> hosts)
    {
        long before = Allocated();
        for (int i = 0; i < 100; ++i) start(hosts[i]);
        long bytes = Allocated() - before;
        Tween.Stop();
        EngineHost.StepFrames(1);  // the stopped components go
        return bytes;
    }

    public static long StartPositionTo(int unused)
    {
        return Starts(o => Tween.PositionTo(o, kGoal, 1), TweenBenchLoops.Hosts());
    }

    public static long StartPositionFromPath(int unused)
    {
        if (tenPoints == null)
        {
            tenPoints = new Vector3[10];
            for (int i = 0; i < 10; ++i) tenPoints[i] = new Vector3(i, i % 3, 0);
        }
        return Starts(
            o => Tween.PositionFromArgs(o, Tween.MakeArgs(Tween.Keys.Path, tenPoints, Tween.Keys.Duration, 1f)),
            TweenBenchLoops.Hosts());
    }

    public static long StartRotationShake(int unused)
    {
        return Starts(o => Tween.RotationShake(o, kGoal, 1), TweenBenchLoops.Hosts());
    }

    // The reference: Attach of a table prepared beforehand (only its identifier and host added).
    public static long StartAttachOnly(int unused)
    {
        Hashtable[] tables = new Hashtable[100];
        for (int i = 0; i < 100; ++i)
        {
            tables[i] = Tween.NormalizeArgs(Tween.MakeArgs(Tween.Keys.Position, kGoal, Tween.Keys.Duration, 1f));
            tables[i][Tween.Keys.Kind] = Tween.Kinds.Move;
            tables[i][Tween.Keys.Variant] = Tween.Variants.To;
        }
        int next = 0;
        return Starts(o => Tween.Attach(o, tables[next++]), TweenBenchLoops.Hosts());
    }
}

public class TweenBenchMover : MonoBehaviour
{
    public Transform[] targets;
    public Vector3[] starts;
    public float elapsed;
    static readonly Vector3 kEnd = new Vector3(5, 5, 5);

    static float Ease(float start, float end, float t) { return (end - start) * (1 - Mathf.Pow(2, -10 * t)) + start; }

    void Update()
    {
        float t = elapsed / 1e6f;
        for (int i = 0; i < targets.Length; ++i)
        {
            Vector3 s = starts[i];
            targets[i].position = new Vector3(Ease(s.x, kEnd.x, t), Ease(s.y, kEnd.y, t), Ease(s.z, kEnd.z, t));
        }
        elapsed += Time.deltaTime;
    }
}
