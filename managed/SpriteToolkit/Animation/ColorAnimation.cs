// The shape the colour kinds share: a colour eased per channel from a start to an end on a
// subject that the kind reads and writes. Kinds name their subject and how its colour is reached.
// The alpha kinds move alpha alone: red, green and blue stay those of the subject at the start.
using KorvaEngine;

public abstract class ColorAnimation : EZAnimation
{
    protected Color start;
    protected Color delta;
    protected Color end;
    protected Color current;

    protected readonly bool alphaOnly;

    protected ColorAnimation(ANIM_TYPE kind, bool alphaOnly) : base(kind, true)
    {
        this.alphaOnly = alphaOnly;
    }

    protected abstract bool SubjectExists();
    protected abstract Color ReadColor();
    protected abstract void WriteColor(Color c);

    protected static Color Difference(Color a, Color b)
    {
        return new Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
    }

    // The values and timing, Begin, a FromTo without delay shown at its start at once, then
    // the scheduler.
    protected void StartColor(VALUE_MODE mode, Color from, Color to, EasingFunction f, float duration, float delay,
                              AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        this.mode = mode;
        SetRange(from, to);
        StoreTiming(f, duration, delay, startDelegate, completionDelegate);
        Begin();
        if (mode == VALUE_MODE.FromTo && delay == 0) WriteColor(start);
        AnimationScheduler.Instance.AddRunning(this);
    }

    void SetRange(Color from, Color to)
    {
        if (alphaOnly)
        {
            Color now = ReadColor();
            start = new Color(now.r, now.g, now.b, from.a);
            delta = new Color(0, 0, 0, mode == VALUE_MODE.By ? to.a : to.a - start.a);
            end = start + delta;
            current = start;
            return;
        }
        start = from;
        delta = mode == VALUE_MODE.By ? to : Difference(to, from);
        end = start + delta;
    }

    Color Eased()
    {
        if (alphaOnly) return new Color(start.r, start.g, start.b, interpolator(elapsed, start.a, delta.a, length));
        return new Color(
            interpolator(elapsed, start.r, delta.r, length), interpolator(elapsed, start.g, delta.g, length),
            interpolator(elapsed, start.b, delta.b, length), interpolator(elapsed, start.a, delta.a, length));
    }

    public override bool Apply()
    {
        if (!SubjectExists()) return SubjectLost();
        current = Eased();
        WriteColor(current);
        return true;
    }

    public override void Complete()
    {
        if (SubjectExists()) WriteColor(end);
        base.Complete();
    }

    // A relative change applies from wherever the subject is when it starts moving.
    public override void OnDelayElapsed()
    {
        if (mode == VALUE_MODE.By) start = ReadColor();
        if (alphaOnly) current = start;
    }

    public override void OnRepeat()
    {
        if (mode != VALUE_MODE.By || restartOnRepeat) return;
        start = end;
        end = start + delta;
    }

    protected void RestartColor()
    {
        if (!SubjectExists()) return;
        Rewind();
        if (mode == VALUE_MODE.By)
        {
            start = ReadColor();
            end = start + delta;
        }
        AnimationScheduler.Instance.AddRunning(this);
    }

    // A transition's element: FromTo runs color to color2, the other modes from the current
    // colour to (or by) color.
    protected void StartColorFromParams(AnimationSettings parms)
    {
        CopyRepeatFlags(parms);
        EasingFunction f = SharedInterpolator(parms.easing);
        if (parms.mode == VALUE_MODE.FromTo)
            StartColor(VALUE_MODE.FromTo, parms.color, parms.color2, f, parms.duration, parms.delay, null,
                       parms.OwnerHandler());
        else
            StartColor(parms.mode, ReadColor(), parms.color, f, parms.duration, parms.delay, null,
                       parms.OwnerHandler());
    }
}
