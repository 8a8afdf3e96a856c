// Several grid-built clips played as one animation: the sequence steps through a clip's frames,
// moves on to the neighbouring clip when it ends, and loops or turns over the whole run of clips.
using KorvaEngine;

[System.Serializable]
public class FrameAnimationSequence
{
    public string name;
    public GridFrameAnimation[] clips = new GridFrameAnimation[0];
    public int loopCycles;
    public bool pingPong;
    public float frameRate = 15;
    public FrameAnimEndAction endAction;
    protected int currentClip;
    protected int stepDirection = 1;
    protected int loopsDone;
    protected float duration;
    // Frames shown so far, counted from -1 by the step direction.
    protected int frameIndex = -1;

    public bool GetNextFrame(out SPRITE_FRAME frame)
    {
        frame = default(SPRITE_FRAME);
        int c = clips.Length;
        if (c < 1) return false;
        if (clips[currentClip].GetNextFrame(out frame))
        {
            frameIndex += stepDirection;
            return true;
        }
        SPRITE_FRAME dropped;
        int t = currentClip + stepDirection;
        if (t >= 0 && t < c)
        {
            currentClip = t;
            GridFrameAnimation clip = clips[currentClip];
            clip.ResetCursor();
            if (stepDirection < 0)
            {
                clip.ResetCursorToEnd();
                clip.GetNextFrame(out dropped);
            }
        }
        else if (stepDirection > 0 && pingPong)
        {
            stepDirection = -1;
            currentClip = Mathf.Clamp(currentClip - 1, 0, c - 1);
            GridFrameAnimation clip = clips[currentClip];
            clip.ResetCursor();
            clip.ResetCursorToEnd();
            clip.GetNextFrame(out dropped);
        }
        else
        {
            if (loopsDone + 1 > loopCycles && loopCycles != -1) return false;
            ++loopsDone;
            if (pingPong)
            {
                stepDirection = -stepDirection;
                currentClip = Mathf.Clamp(currentClip + stepDirection, 0, c - 1);
                GridFrameAnimation clip = clips[currentClip];
                clip.ResetCursor();
                if (stepDirection < 0) clip.ResetCursorToEnd();
                clip.GetNextFrame(out dropped);
            }
            else
            {
                currentClip = 0;
                frameIndex = -1;
                clips[0].ResetCursor();
            }
        }
        frameIndex += stepDirection;
        clips[currentClip].GetNextFrame(out frame);
        return true;
    }

    public SPRITE_FRAME GetCurrentFrame()
    {
        return clips[Mathf.Max(currentClip, 0)].GetCurrentFrame();
    }

    public GridFrameAnimation GetCurrentClip()
    {
        return clips[currentClip];
    }

    public void ResetCursor()
    {
        currentClip = 0;
        stepDirection = 1;
        loopsDone = 0;
        frameIndex = -1;
        for (int i = 0; i < clips.Length; ++i) clips[i].ResetCursor();
    }

    public void ResetCursorToEnd()
    {
        for (int i = 0; i < clips.Length; ++i) clips[i].ResetCursorToEnd();
        stepDirection = -1;
        frameIndex = GetFramesDisplayed() - 1;
        currentClip = clips.Length - 1;
    }

    public GridFrameAnimation[] BuildFromSprite(SpriteRoot s)
    {
        for (int i = 0; i < clips.Length; ++i) clips[i].BuildFromSprite(s);
        RecomputeDuration();
        return clips;
    }

    public void SetFrames(int clip, SPRITE_FRAME[] f)
    {
        if (clip >= clips.Length) return;
        clips[clip].SetFrames(f);
        RecomputeDuration();
    }

    public void AppendFrames(int clip, SPRITE_FRAME[] f)
    {
        if (clip >= clips.Length) return;
        clips[clip].AppendFrames(f);
        RecomputeDuration();
    }

    public void AppendClip(GridFrameAnimation clip)
    {
        GridFrameAnimation[] grown = new GridFrameAnimation[clips.Length + 1];
        clips.CopyTo(grown, 0);
        grown[clips.Length] = clip;
        clips = grown;
        RecomputeDuration();
    }

    public void RecomputeDuration()
    {
        if (loopCycles < 0)
        {
            duration = -1;
            return;
        }
        float d = 0;
        for (int i = 0; i < clips.Length; ++i) d += clips[i].GetTotalDuration();
        if (pingPong) d *= 2;
        duration = d * (loopCycles + 1);
    }

    public int GetFramesDisplayed()
    {
        int total = 0;
        for (int i = 0; i < clips.Length; ++i) total += clips[i].GetFramesDisplayed();
        return total;
    }

    public void SetPlayPosition(float p)
    {
        p = Mathf.Clamp01(p);
        if (loopCycles < 1)
        {
            SetCyclePosition(p);
            return;
        }
        float cycle = 1f / (loopCycles + 1);
        loopsDone = (int)Mathf.Floor(p / cycle);
        SetCyclePosition((p - loopsDone * cycle) / cycle);
    }

    // q is a fraction of one pass over the clips (there and back with ping-pong).
    public void SetCyclePosition(float q)
    {
        float total = GetFramesDisplayed();
        if (pingPong && q >= 0.5f)
        {
            stepDirection = -1;
            float d = (q - 0.5f) / 0.5f;
            for (int i = clips.Length - 1; i >= 0; --i)
            {
                float share = clips[i].GetFramesDisplayed() / total;
                if (share < d)
                {
                    d -= share;
                    continue;
                }
                currentClip = i;
                clips[i].SetPlayPosition(1 - d / share);
                clips[i].SetStepDirection(-1);
                return;
            }
            return;
        }
        float f = q;
        if (pingPong)
        {
            stepDirection = 1;
            f = 2 * q;
        }
        for (int i = 0; i < clips.Length; ++i)
        {
            float share = clips[i].GetFramesDisplayed() / total;
            if (share < f)
            {
                f -= share;
                continue;
            }
            currentClip = i;
            clips[i].SetPlayPosition(f / share);
            return;
        }
    }

    public int StepDirection
    {
        get { return stepDirection; }
    }

    public int CurrentClip
    {
        get { return currentClip; }
    }

    public int FrameIndex
    {
        get { return frameIndex; }
    }

    public float Duration
    {
        get { return duration; }
    }

    public FrameAnimationSequence Clone()
    {
        FrameAnimationSequence s = new FrameAnimationSequence();
        s.name = name;
        s.loopCycles = loopCycles;
        s.pingPong = pingPong;
        s.frameRate = frameRate;
        s.endAction = endAction;
        s.currentClip = currentClip;
        s.stepDirection = stepDirection;
        s.loopsDone = loopsDone;
        s.frameIndex = frameIndex;
        s.clips = new GridFrameAnimation[clips.Length];
        for (int i = 0; i < clips.Length; ++i) s.clips[i] = (GridFrameAnimation)clips[i].Clone();
        s.RecomputeDuration();
        return s;
    }
}
