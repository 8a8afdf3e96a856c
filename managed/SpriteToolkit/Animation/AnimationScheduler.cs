// The one hidden component that owns the toolkit's animation objects: per-kind pools of idle
// objects, the list of running ones (newest first), and one coroutine on real time that steps
// them all once per frame. It survives level loads and drops what runs at each one.
using System;
using System.Collections;
using KorvaEngine;

public class AnimationScheduler : MonoBehaviour
{
    public const string ObjectName = "AnimationScheduler";
    const int kKindCount = 21;

    static AnimationScheduler instance;
    // One list of idle objects per kind, made when the first object of the kind comes back.
    static readonly EZLinkedList<EZAnimation>[] freePools = new EZLinkedList<EZAnimation>[kKindCount];
    static readonly EZLinkedList<EZAnimation> running = new EZLinkedList<EZAnimation>();
    static bool pumping;
    static bool pumpFinished = true;
    static float lastTime;
    static float pauseStart;

    public static AnimationScheduler Instance
    {
        get
        {
            if (instance == null)
            {
                GameObject holder = new GameObject(ObjectName);
                instance = holder.AddComponent<AnimationScheduler>();
            }
            return instance;
        }
    }

    public static bool Exists()
    {
        return instance != null;
    }

    void Awake()
    {
        DontDestroyOnLoad(this);
    }

    // The component's coroutines end with it: the next scheduler must be able to start its loop.
    void OnDestroy()
    {
        if (instance == this) instance = null;
        pumping = false;
        pumpFinished = true;
    }

    void OnLevelWasLoaded(int level)
    {
        EZAnimation a = running.First;
        while (a != null)
        {
            EZAnimation following = a.next;
            // A transition that outlives the load must not keep an entry for a pooled object.
            EZTransition.ReleaseEntryOf(a);
            a.Clear();
            Unlist(a);
            ReturnToPool(a);
            a = following;
        }
    }

    void OnApplicationPause(bool paused)
    {
        if (paused)
            pauseStart = Time.realtimeSinceStartup;
        else
            lastTime += Time.realtimeSinceStartup - pauseStart;
    }

    // The twenty kinds a caller may ask for by number; the value-step kind the item lists use
    // is theirs alone (ValueStepAnimation.Do) and not handed out here.
    const int kNamedKindCount = 20;

    public EZAnimation GetAnimation(EZAnimation.ANIM_TYPE kind)
    {
        int index = (int)kind;
        if (index < 0 || index >= kNamedKindCount) return null;
        return TakeIdle(kind);
    }

    internal ValueStepAnimation GetValueStepAnimation()
    {
        return (ValueStepAnimation)TakeIdle(EZAnimation.ANIM_TYPE.ValueStep);
    }

    // An idle object of the kind, from its pool or new.
    static EZAnimation TakeIdle(EZAnimation.ANIM_TYPE kind)
    {
        int index = (int)kind;
        EZLinkedList<EZAnimation> pool = freePools[index];
        if (pool != null && pool.First != null)
        {
            EZAnimation idle = pool.First;
            pool.Remove(idle);
            return idle;
        }
        return Create(kind);
    }

    // A new object of each kind.
    static EZAnimation Create(EZAnimation.ANIM_TYPE kind)
    {
        switch (kind)
        {
            case EZAnimation.ANIM_TYPE.AnimationClipPlay: return new AnimationClipPlay();
            case EZAnimation.ANIM_TYPE.SpriteColorFade: return new SpriteColorFade();
            case EZAnimation.ANIM_TYPE.MaterialColorFade: return new MaterialColorFade();
            case EZAnimation.ANIM_TYPE.TextColorFade: return new TextColorFade();
            case EZAnimation.ANIM_TYPE.PositionTween: return new PositionTween();
            case EZAnimation.ANIM_TYPE.PositionPunch: return new PositionPunch();
            case EZAnimation.ANIM_TYPE.JitterPosition: return new JitterPosition();
            case EZAnimation.ANIM_TYPE.OscillatePosition: return new OscillatePosition();
            case EZAnimation.ANIM_TYPE.SmoothJitterPosition: return new SmoothJitterPosition();
            case EZAnimation.ANIM_TYPE.ScaleTween: return new ScaleTween();
            case EZAnimation.ANIM_TYPE.ScalePunch: return new ScalePunch();
            case EZAnimation.ANIM_TYPE.RotationTween: return new RotationTween();
            case EZAnimation.ANIM_TYPE.RotationPunch: return new RotationPunch();
            case EZAnimation.ANIM_TYPE.SmoothJitterRotation: return new SmoothJitterRotation();
            case EZAnimation.ANIM_TYPE.OscillateRotation: return new OscillateRotation();
            case EZAnimation.ANIM_TYPE.AudioVolumeFade: return new AudioVolumeFade();
            case EZAnimation.ANIM_TYPE.AudioPitchTune: return new AudioPitchTune();
            case EZAnimation.ANIM_TYPE.ScreenPositionTween: return new ScreenPositionTween();
            case EZAnimation.ANIM_TYPE.SpriteAlphaFade: return new SpriteAlphaFade();
            case EZAnimation.ANIM_TYPE.TextAlphaFade: return new TextAlphaFade();
            case EZAnimation.ANIM_TYPE.ValueStep: return new ValueStepAnimation();
            default: return null;
        }
    }

    public void ReturnToPool(EZAnimation anim)
    {
        anim.ClearReferences();
        int index = (int)anim.Type;
        EZLinkedList<EZAnimation> pool = freePools[index];
        if (pool == null)
        {
            pool = new EZLinkedList<EZAnimation>();
            freePools[index] = pool;
        }
        pool.Insert(anim);
        anim.ResetForPool();
    }

    // Idle objects of the kind, for tests and tools.
    public int PooledCount(EZAnimation.ANIM_TYPE kind)
    {
        int index = (int)kind;
        if (index < 0 || index >= kKindCount || freePools[index] == null) return 0;
        return freePools[index].Count;
    }

    public void AddRunning(EZAnimation anim)
    {
        if (!anim.listed)
        {
            running.Insert(anim);
            anim.listed = true;
        }
        anim.running = true;
        StartPump();
    }

    static void Unlist(EZAnimation anim)
    {
        if (!anim.listed) return;
        running.Remove(anim);
        anim.listed = false;
    }

    void StartPump()
    {
        if (pumping || !gameObject.active) return;
        pumping = true;
        StartCoroutine(WaitToPump());
    }

    IEnumerator WaitToPump()
    {
        while (!pumpFinished) yield return null;
        StartCoroutine(Pump());
    }

    IEnumerator Pump()
    {
        EZLinkedListCursor<EZAnimation> cursor = running.AcquireCursor();
        lastTime = Time.realtimeSinceStartup;
        pumpFinished = false;
        while (pumping)
        {
            float now = Time.realtimeSinceStartup;
            float delta = now - lastTime;
            lastTime = now;
            cursor.Current = running.First;
            while (cursor.Current != null)
            {
                EZAnimation a = cursor.Current;
                EZAnimation before = a.prev;
                bool alive;
                try
                {
                    alive = a.Step(delta);
                }
                catch (Exception e)
                {
                    // One failing callback ends its own animation, never the loop.
                    Debug.LogError("An animation of " + a.Type + " failed and is ended: " + e);
                    a.running = false;
                    alive = false;
                }
                if (alive || cursor.Current != a)
                {
                    StepPast(cursor, a, before);
                    continue;
                }
                EZAnimation following = a.next;
                Unlist(a);
                ReturnToPool(a);
                cursor.Current = following;
            }
            yield return null;
        }
        cursor.Release();
        pumpFinished = true;
    }

    public void StartTransitionAnimations(EZTransition transition)
    {
        EZAnimation.ANIM_TYPE[] kinds = transition.animationTypes;
        if (kinds == null) return;
        EZLinkedList<LinkedValueItem<GameObject>> extras = transition.ExtraSubjects;
        for (int i = 0; i < kinds.Length; ++i)
        {
            EZAnimation.ANIM_TYPE kind = kinds[i];
            if (IsColorKind(kind) && extras != null && !extras.IsEmpty)
            {
                for (LinkedValueItem<GameObject> entry = extras.First; entry != null; entry = entry.next)
                    StartElement(transition, i, kind, entry.value);
            }
            if (transition.MainSubject != null) StartElement(transition, i, kind, transition.MainSubject);
        }
    }

    static bool IsColorKind(EZAnimation.ANIM_TYPE kind)
    {
        return kind == EZAnimation.ANIM_TYPE.SpriteColorFade || kind == EZAnimation.ANIM_TYPE.MaterialColorFade ||
               kind == EZAnimation.ANIM_TYPE.TextColorFade || kind == EZAnimation.ANIM_TYPE.SpriteAlphaFade ||
               kind == EZAnimation.ANIM_TYPE.TextAlphaFade;
    }

    void StartElement(EZTransition transition, int index, EZAnimation.ANIM_TYPE kind, GameObject subject)
    {
        EZAnimation a = GetAnimation(kind);
        if (a == null) return;
        AnimationSettings parms = transition.animParams[index];
        parms.owner = transition;
        if (!a.StartFromParams(subject, parms))
        {
            ReturnToPool(a);
        }
        else if (a.running)
        {
            LinkedValueItem<EZAnimation> entry = transition.NewRunningEntry();
            entry.value = a;
            a.TransitionLink = entry;
        }
    }

    public void Stop(EZAnimation anim)
    {
        Stop(anim, false);
    }

    // Stops one animation, at its end value with toEnd; true when nothing runs any more.
    public bool Stop(EZAnimation anim, bool toEnd)
    {
        if (!anim.running) return false;
        try
        {
            if (toEnd)
                anim.Complete();
            else
                anim.Finish();
        }
        finally
        {
            anim.running = false;
            Unlist(anim);
            ReturnToPool(anim);
        }
        return running.IsEmpty;
    }

    public void StopAnimations(object subject)
    {
        StopAnimations(subject, false);
    }

    public void EndAnimations(object subject)
    {
        StopAnimations(subject, true);
    }

    public void StopAnimations(object subject, bool toEnd)
    {
        StopWhere(subject, false, -1, toEnd);
    }

    public void StopAnimations(object subject, EZAnimation.ANIM_TYPE kind, bool toEnd)
    {
        StopWhere(subject, false, (int)kind, toEnd);
    }

    public void EndAll()
    {
        StopWhere(null, true, -1, true);
    }

    public void StopAll()
    {
        StopWhere(null, true, -1, false);
    }

    // Stops the running animations of the subject (reference equality; every one with
    // anySubject) and of the kind (any kind for -1), front to back. Callbacks may stop or start
    // others meanwhile: the cursor follows removals, and new animations go in front of it.
    void StopWhere(object subject, bool anySubject, int kind, bool toEnd)
    {
        EZLinkedListCursor<EZAnimation> cursor = running.AcquireCursor();
        while (cursor.Current != null)
        {
            EZAnimation a = cursor.Current;
            EZAnimation before = a.prev;
            if (a.running && (kind < 0 || (int)a.Type == kind) &&
                (anySubject || ReferenceEquals(a.GetSubject(), subject)))
                Stop(a, toEnd);
            StepPast(cursor, a, before);
        }
        cursor.Release();
    }

    // Moves the cursor past `visited`. When `visited` left the list meanwhile the list has put
    // the cursor on its predecessor (already visited: step on) or, for the head, its successor
    // (not visited yet: stay).
    static void StepPast(EZLinkedListCursor<EZAnimation> cursor, EZAnimation visited, EZAnimation before)
    {
        if (cursor.Current == visited || (cursor.Current != null && cursor.Current == before)) cursor.Step();
    }

    public void PauseAll()
    {
        for (EZAnimation a = running.First; a != null; a = a.next) a.paused = true;
    }

    public void UnpauseAll()
    {
        for (EZAnimation a = running.First; a != null; a = a.next) a.paused = false;
    }

    public int RunningCount()
    {
        return running.Count;
    }
}
