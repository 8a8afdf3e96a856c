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
        foreach (GameObject o in objects) UnityEngine_Destroy(o);
        objects.Clear();
        EngineHost.StepFrames(1);
    }

    static void UnityEngine_Destroy(GameObject o) { KorvaEngine.Object.Destroy(o); }

    static Hashtable ValueTable(float from, float to, float duration, bool withStep)
    {
        Hashtable table = Tween.NormalizeArgs(Tween.MakeArgs(Tween.Keys.From, from, Tween.Keys.To, to,
                                                             Tween.Keys.Duration, duration));
        if (withStep) table[Tween.Keys.OnStep] = kOnValue;
        table[Tween.Keys.Kind] = Tween.Kinds.Value;
        table[Tween.Keys.Variant] = Tween.Variants.Float;
        return table;
    }

    // N objects, each with a receiver and a long value tween reporting every step.
    public static int SetupValueTweens(int n)
    {
        Clear();
        for (int i = 0; i < n; ++i)
        {
            GameObject o = new GameObject("value " + i);
            o.AddComponent<TweenBenchReceiver>();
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

    // The registry's own work in a burst: n tables inserted newest first, then each tween's own
    // table taken out oldest first, as Tween keeps and retires them.
    public static long RegistryList(int n)
    {
        List<Hashtable> registry = new List<Hashtable>();
        Hashtable[] tables = new Hashtable[n];
        for (int i = 0; i < n; ++i)
        {
            tables[i] = new Hashtable { { Tween.Keys.TweenId, "id" + i } };
            registry.Insert(0, tables[i]);
        }
        for (int i = 0; i < n; ++i)
        {
            int index = registry.LastIndexOf(tables[i]);
            if (index >= 0) registry.RemoveAt(index);
        }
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
        if (curves == null)
        {
            GameObject holder = new GameObject("bench curves");
            curves = holder.AddComponent<Tween>();
        }
        curves.easing = (Tween.EasingKind)kind;
        curves.SelectEasing();
        Tween.EasingDelegate ease = curves.easeFunc;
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
}
