// Scenes and loops the animation benchmark times: N running animations of one family stepped by
// the scheduler's real frames against one behaviour setting the same properties with the same
// easing call; position tweens on objects with children against childless ones; transition
// starts and stops against the same Do calls issued directly; and the easing curves called in a
// loop.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using MODE = EZAnimation.VALUE_MODE;

// The reference: one behaviour easing N local positions (or material colours) per frame with the
// linear curve, as the animations do, announcing each move as the transform kinds do.
public class AnimationBenchReference : MonoBehaviour
{
    public Transform[] transforms;
    public Material[] materials;
    public float elapsed;
    public float lastTime = -1;
    const float kLength = 1e6f;

    void Update()
    {
        float now = Time.realtimeSinceStartup;
        if (lastTime >= 0) elapsed += now - lastTime;
        lastTime = now;
        if (transforms != null)
        {
            for (int i = 0; i < transforms.Length; ++i)
            {
                Transform t = transforms[i];
                t.localPosition =
                    new Vector3(EZAnimation.Linear(elapsed, 0, 1, kLength), EZAnimation.Linear(elapsed, 0, 2, kLength),
                                EZAnimation.Linear(elapsed, 0, 3, kLength));
                t.BroadcastMessage(EZAnimation.PositionChangedMessage, MessageReceiverOption.DontRequireReceiver);
            }
        }
        if (materials != null)
        {
            for (int i = 0; i < materials.Length; ++i)
                materials[i].color =
                    new Color(EZAnimation.Linear(elapsed, 1, -1, kLength), EZAnimation.Linear(elapsed, 1, -1, kLength),
                              EZAnimation.Linear(elapsed, 1, -1, kLength), EZAnimation.Linear(elapsed, 1, 0, kLength));
        }
    }
}

public static class AnimationBenchLoops
{
    const float kLong = 1e6f;
    const int kEaseCalls = 4096;
    static readonly List<GameObject> objects = new List<GameObject>();
    static readonly List<EZTransition> transitions = new List<EZTransition>();
    static Func<long> allocated;
    const string kShader =
        "Shader \"Bench/Color\" { Properties { _Color (\"Main\", Color) = (1,1,1,1) } SubShader { Pass { } } }";

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                                                            typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    static void Clear()
    {
        AnimationScheduler.Instance.StopAll();
        foreach (GameObject o in objects) KorvaEngine.Object.Destroy(o);
        objects.Clear();
        transitions.Clear();
        EngineHost.StepFrames(1);
    }

    static GameObject Host(string name, int children)
    {
        GameObject o = new GameObject(name);
        for (int c = 0; c < children; ++c) new GameObject(name + " child " + c).transform.parent = o.transform;
        objects.Add(o);
        return o;
    }

    static Material NewMaterial()
    {
        return new Material(kShader);
    }

    // kind 0: position tweens; 1: position punches; 2: material colour fades; 3: the reference
    // for 0; 4: the reference for 2; 5: nothing. `children` per object (position tweens only).
    public static long Setup(int n, int kind, int children)
    {
        Clear();
        EasingFunction linear = EZAnimation.Linear;
        if (kind == 3 || kind == 4)
        {
            AnimationBenchReference reference = Host("reference", 0).AddComponent<AnimationBenchReference>();
            if (kind == 3)
            {
                reference.transforms = new Transform[n];
                for (int i = 0; i < n; ++i) reference.transforms[i] = Host("moved " + i, children).transform;
            }
            else
            {
                reference.materials = new Material[n];
                for (int i = 0; i < n; ++i) reference.materials[i] = NewMaterial();
            }
        }
        for (int i = 0; i < n && kind < 3; ++i)
        {
            if (kind == 2)
            {
                MaterialColorFade.Do(NewMaterial(), MODE.To, new Color(0, 0, 0, 1), linear, kLong, 0, null, null);
                continue;
            }
            GameObject o = Host("animated " + i, children);
            if (kind == 0)
                PositionTween.Do(o, MODE.To, new Vector3(1, 2, 3), linear, kLong, 0, null, null);
            else
                PositionPunch.Do(o, new Vector3(1, 2, 3), kLong, 0, null, null);
        }
        EngineHost.StepFrames(2);
        return AnimationScheduler.Instance.RunningCount();
    }

    public static long SetupFamily(int n) { return Setup(n & 0xffff, n >> 16, 0); }
    public static long SetupWithChildren(int n) { return Setup(n, 0, 10); }
    public static long SetupChildless(int n) { return Setup(n, 0, 0); }

    // Steps the frames; the bytes the scripts allocated meanwhile.
    public static long Frames(int count)
    {
        long before = Allocated();
        EngineHost.StepFrames(count);
        return Allocated() - before;
    }

    // 100 subjects with a transition of three elements each (position, scale, rotation tweens).
    public static long SetupTransitions(int n)
    {
        Clear();
        for (int i = 0; i < n; ++i)
        {
            EZTransition t = new EZTransition("bench " + i);
            t.MainSubject = Host("transitioned " + i, 0);
            AnimationSettings move = t.AddElement(EZAnimation.ANIM_TYPE.PositionTween);
            AnimationSettings scale = t.AddElement(EZAnimation.ANIM_TYPE.ScaleTween);
            AnimationSettings turn = t.AddElement(EZAnimation.ANIM_TYPE.RotationTween);
            move.duration = scale.duration = turn.duration = 1;
            move.vector = Vector3.one;
            scale.vector = Vector3.one * 2;
            turn.vector = new Vector3(0, 90, 0);
            transitions.Add(t);
        }
        // One round to fill the pools.
        StartStopTransitions(n);
        return n;
    }

    public static long StartStopTransitions(int n)
    {
        for (int i = 0; i < transitions.Count; ++i) transitions[i].Start();
        for (int i = 0; i < transitions.Count; ++i) transitions[i].StopRunning();
        return 0;
    }

    // The same three animations per subject started with Do and stopped through the scheduler.
    static readonly List<EZAnimation> direct = new List<EZAnimation>();
    static readonly EasingFunction linearCurve = EZAnimation.Linear;

    public static long StartStopDirect(int n)
    {
        AnimationScheduler scheduler = AnimationScheduler.Instance;
        for (int i = 0; i < transitions.Count; ++i)
        {
            GameObject o = transitions[i].MainSubject;
            direct.Add(PositionTween.Do(o, MODE.To, Vector3.one, linearCurve, 1, 0, null, null));
            direct.Add(ScaleTween.Do(o, MODE.To, Vector3.one * 2, linearCurve, 1, 0, null, null));
            direct.Add(RotationTween.Do(o, MODE.To, new Vector3(0, 90, 0), linearCurve, 1, 0, null, null));
        }
        for (int i = 0; i < direct.Count; ++i) scheduler.Stop(direct[i]);
        direct.Clear();
        return 0;
    }

    // kEaseCalls calls of curve `kind` through its interpolator; the sum.
    public static float Ease(int kind)
    {
        EasingFunction f = EZAnimation.GetInterpolator((EZAnimation.EASING_KIND)kind);
        float sum = 0;
        for (int i = 0; i < kEaseCalls; ++i) sum += f(i * (1f / kEaseCalls), 0.5f, 2, 1);
        return sum;
    }
}
