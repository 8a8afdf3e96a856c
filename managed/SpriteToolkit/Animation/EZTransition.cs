// A named set of animations that a control or panel starts together on its subject (and, for
// the colour kinds, on further subjects), reporting its end once when the last timed animation
// has finished or when it is stopped.
using KorvaEngine;

public delegate void TransitionEndDelegate(EZTransition transition);

[System.Serializable]
public class EZTransition
{
    // A running-list entry that knows its transition, so that an animation dropped by the
    // scheduler can hand its entry back.
    public class RunningEntry : LinkedValueItem<EZAnimation>
    {
        public EZTransition owner;
    }

    public const string LabelSeparator = " - ";

    public string name;
    public EZAnimation.ANIM_TYPE[] animationTypes;
    public AnimationSettings[] animParams;
    protected EZLinkedList<LinkedValueItem<EZAnimation>> runningAnimations;
    protected EZLinkedList<LinkedValueItem<EZAnimation>> spareEntries;
    protected GameObject mainSubject;
    protected EZLinkedList<LinkedValueItem<GameObject>> extraSubjects;
    protected TransitionEndDelegate onTransitionEnd;
    public bool edited;
    protected bool stopping;

    // Made once, so that starting a transition allocates no callback.
    AnimationCallback endHandler;

    public EZTransition(string name)
    {
        this.name = name;
        animationTypes = new EZAnimation.ANIM_TYPE[0];
        animParams = new AnimationSettings[0];
        spareEntries = new EZLinkedList<LinkedValueItem<EZAnimation>>();
        extraSubjects = new EZLinkedList<LinkedValueItem<GameObject>>();
    }

    public AnimationCallback EndHandler
    {
        get
        {
            if (endHandler == null) endHandler = OnAnimationEnded;
            return endHandler;
        }
    }

    public GameObject MainSubject
    {
        get { return mainSubject; }
        set { mainSubject = value; }
    }

    public EZLinkedList<LinkedValueItem<GameObject>> ExtraSubjects
    {
        get { return extraSubjects; }
    }

    public void Start()
    {
        if (mainSubject == null && (extraSubjects == null || extraSubjects.IsEmpty)) return;
        StopRunning();
        AnimationScheduler.Instance.StartTransitionAnimations(this);
        if ((runningAnimations == null || runningAnimations.IsEmpty) && !stopping && onTransitionEnd != null)
            onTransitionEnd(this);
    }

    public void StopRunning()
    {
        StopAll(false);
    }

    public void StopRunningAtEnd()
    {
        StopAll(true);
    }

    // `By` animations stop at their end (or every one with atEnd), the others where they stand;
    // their callbacks are cleared first, so the end is reported once, from here.
    void StopAll(bool atEnd)
    {
        if (runningAnimations == null || runningAnimations.IsEmpty) return;
        LinkedValueItem<EZAnimation> walkPosition = runningAnimations.Current;
        stopping = true;
        AnimationScheduler scheduler = AnimationScheduler.Instance;
        if (runningAnimations.RestartWalk())
        {
            do
            {
                LinkedValueItem<EZAnimation> entry = runningAnimations.Current;
                EZAnimation a = entry.value;
                if (a != null)
                {
                    a.CompletionDelegate = null;
                    scheduler.Stop(a, atEnd || a.Mode == EZAnimation.VALUE_MODE.By);
                }
                runningAnimations.Remove(entry);
                spareEntries.Insert(entry);
                entry.value = null;
            } while (runningAnimations.WalkNext());
        }
        if (!atEnd) runningAnimations.Current = walkPosition;
        stopping = false;
        if (onTransitionEnd != null) onTransitionEnd(this);
    }

    public void OnAnimationEnded(EZAnimation anim)
    {
        LinkedValueItem<EZAnimation> entry = anim.TransitionLink as LinkedValueItem<EZAnimation>;
        if (entry == null || runningAnimations == null) return;
        Release(entry);
        if (onTransitionEnd == null || stopping) return;
        LinkedValueItem<EZAnimation> walkPosition = runningAnimations.Current;
        if (runningAnimations.RestartWalk())
        {
            do
            {
                EZAnimation other = runningAnimations.Current.value;
                if (other != null && other.Duration > 0) return;
            } while (runningAnimations.WalkNext());
        }
        runningAnimations.Current = walkPosition;
        onTransitionEnd(this);
    }

    void Release(LinkedValueItem<EZAnimation> entry)
    {
        entry.value = null;
        runningAnimations.Remove(entry);
        spareEntries.Insert(entry);
    }

    // Called by the scheduler when it drops an animation without callbacks: its entry goes back
    // to its transition's spares.
    public static void ReleaseEntryOf(EZAnimation anim)
    {
        RunningEntry entry = anim.TransitionLink as RunningEntry;
        if (entry == null || entry.owner == null || entry.value != anim || entry.owner.runningAnimations == null)
            return;
        entry.owner.Release(entry);
    }

    public LinkedValueItem<EZAnimation> NewRunningEntry()
    {
        if (runningAnimations == null) runningAnimations = new EZLinkedList<LinkedValueItem<EZAnimation>>();
        if (spareEntries == null) spareEntries = new EZLinkedList<LinkedValueItem<EZAnimation>>();
        LinkedValueItem<EZAnimation> entry = spareEntries.First;
        if (entry != null)
            spareEntries.Remove(entry);
        else
            entry = new RunningEntry { owner = this };
        runningAnimations.Insert(entry);
        return entry;
    }

    public bool IsRunning()
    {
        return runningAnimations != null && !runningAnimations.IsEmpty;
    }

    public bool HasTimedAnimationRunning()
    {
        if (runningAnimations == null) return false;
        for (LinkedValueItem<EZAnimation> entry = runningAnimations.First; entry != null; entry = entry.next)
            if (entry.value != null && entry.value.Duration > 0) return true;
        return false;
    }

    public void PauseAll()
    {
        SetPaused(true);
    }

    public void UnpauseAll()
    {
        SetPaused(false);
    }

    void SetPaused(bool paused)
    {
        if (runningAnimations == null) return;
        EZLinkedListCursor<LinkedValueItem<EZAnimation>> cursor = runningAnimations.AcquireCursor();
        for (; cursor.Current != null; cursor.Step())
            if (cursor.Current.value != null) cursor.Current.value.paused = paused;
        cursor.Release();
    }

    public void AddEndDelegate(TransitionEndDelegate handler)
    {
        onTransitionEnd += handler;
    }

    public void RemoveEndDelegate(TransitionEndDelegate handler)
    {
        onTransitionEnd -= handler;
    }

    public void AddExtraSubject(GameObject subject)
    {
        if (extraSubjects == null) extraSubjects = new EZLinkedList<LinkedValueItem<GameObject>>();
        LinkedValueItem<GameObject> entry = new LinkedValueItem<GameObject>();
        entry.value = subject;
        extraSubjects.Insert(entry);
    }

    public void RemoveExtraSubject(GameObject subject)
    {
        if (extraSubjects == null) return;
        LinkedValueItem<GameObject> walkPosition = extraSubjects.Current;
        if (extraSubjects.RestartWalk())
        {
            do
            {
                if (extraSubjects.Current.value == subject)
                {
                    extraSubjects.Remove(extraSubjects.Current);
                    break;
                }
            } while (extraSubjects.WalkNext());
        }
        extraSubjects.Current = walkPosition;
    }

    public void CopyFrom(EZTransition other)
    {
        edited = false;
        if (other.animationTypes == null) return;
        animationTypes = (EZAnimation.ANIM_TYPE[])other.animationTypes.Clone();
        animParams = new AnimationSettings[other.animParams.Length];
        for (int i = 0; i < animParams.Length; ++i)
        {
            animParams[i] = new AnimationSettings(this);
            animParams[i].CopyFrom(other.animParams[i]);
        }
    }

    public int AddElement()
    {
        edited = true;
        int count = animationTypes.Length;
        EZAnimation.ANIM_TYPE[] kinds = new EZAnimation.ANIM_TYPE[count + 1];
        AnimationSettings[] parms = new AnimationSettings[count + 1];
        System.Array.Copy(animationTypes, kinds, count);
        System.Array.Copy(animParams, parms, count);
        kinds[count] = EZAnimation.ANIM_TYPE.PositionTween;
        parms[count] = new AnimationSettings(this);
        animationTypes = kinds;
        animParams = parms;
        return count;
    }

    public AnimationSettings AddElement(EZAnimation.ANIM_TYPE kind)
    {
        int index = AddElement();
        animationTypes[index] = kind;
        return animParams[index];
    }

    // An index past the end is an index error.
    public void RemoveElement(int index)
    {
        edited = true;
        if (index < 0 || index >= animationTypes.Length) throw new System.IndexOutOfRangeException();
        int count = animationTypes.Length - 1;
        EZAnimation.ANIM_TYPE[] kinds = new EZAnimation.ANIM_TYPE[count];
        AnimationSettings[] parms = new AnimationSettings[count];
        System.Array.Copy(animationTypes, 0, kinds, 0, index);
        System.Array.Copy(animationTypes, index + 1, kinds, index, count - index);
        System.Array.Copy(animParams, 0, parms, 0, index);
        System.Array.Copy(animParams, index + 1, parms, index, count - index);
        animationTypes = kinds;
        animParams = parms;
    }

    public void SetElementKind(int index, EZAnimation.ANIM_TYPE kind)
    {
        if (index < 0 || index >= animationTypes.Length) return;
        if (animationTypes[index] != kind) edited = true;
        animationTypes[index] = kind;
    }

    // "index - kind" per element; records owned elsewhere (after a copy) are taken over.
    public string[] GetElementLabels()
    {
        string[] labels = new string[animationTypes.Length];
        for (int i = 0; i < labels.Length; ++i)
        {
            labels[i] =
                i.ToString(System.Globalization.CultureInfo.InvariantCulture) + LabelSeparator + animationTypes[i];
            if (i < animParams.Length && animParams[i] != null && animParams[i].owner != this)
                animParams[i].owner = this;
        }
        return labels;
    }
}
