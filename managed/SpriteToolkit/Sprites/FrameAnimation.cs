// A sprite's frame sequence: the frames in play order and a cursor that steps through them
// forwards, backwards, wrapping or turning at the ends, for a number of loop cycles. The grid
// form builds its frames from cells of the sprite's texture given in pixels.
using KorvaEngine;

public enum FrameAnimEndAction
{
    StayOnLastFrame = 0,
    RevertToStatic = 1,
    PlayDefaultAnim = 2,
    Hide = 3,
    Deactivate = 4,
    Destroy = 5,
}

[System.Serializable]
public class FrameAnimation
{
    public SPRITE_FRAME[] frames = new SPRITE_FRAME[0];
    public string name;
    protected int frameCursor = -1;
    protected int stepDirection = 1;
    protected int loopsDone;
    protected bool playingReversed;
    protected float duration;
    // Extra passes after the first; -1 plays for ever.
    public int loopCycles;
    public bool pingPong;
    public float frameRate = 15;
    public int index = -1;
    public FrameAnimEndAction endAction;

    public bool GetNextFrame(out SPRITE_FRAME frame)
    {
        frame = default(SPRITE_FRAME);
        int n = frames.Length;
        if (n < 1) return false;
        int t = frameCursor + stepDirection;
        if (t >= 0 && t < n)
        {
            frameCursor = t;
            frame = frames[t];
            return true;
        }
        // The turn at the far end is no loop, and the end frame is not shown twice.
        if (stepDirection > 0 && pingPong)
        {
            stepDirection = -1;
            frameCursor = Mathf.Clamp(frameCursor - 1, 0, n - 1);
            frame = frames[frameCursor];
            return true;
        }
        if (loopsDone + 1 > loopCycles && loopCycles != -1) return false;
        ++loopsDone;
        if (pingPong)
        {
            stepDirection = -stepDirection;
            frameCursor = Mathf.Clamp(frameCursor + stepDirection, 0, n - 1);
        }
        else
        {
            frameCursor = playingReversed ? n - 1 : 0;
        }
        frame = frames[frameCursor];
        return true;
    }

    public SPRITE_FRAME GetCurrentFrame()
    {
        return frames[Mathf.Max(frameCursor, 0)];
    }

    public SPRITE_FRAME GetFrame(int i)
    {
        return frames[i];
    }

    public void ResetCursor()
    {
        frameCursor = -1;
        stepDirection = 1;
        loopsDone = 0;
        playingReversed = false;
    }

    public void ResetCursorToEnd()
    {
        stepDirection = -1;
        frameCursor = frames.Length;
        loopsDone = 0;
        playingReversed = true;
    }

    public void SetStepDirection(int d)
    {
        if (d < 0)
        {
            stepDirection = -1;
            playingReversed = true;
        }
        else
        {
            stepDirection = 1;
        }
    }

    public void SetCurrentFrameIndex(int i)
    {
        frameCursor = Mathf.Clamp(i, -1, frames.Length + 1);
    }

    // p is a fraction of the whole play-through, every loop cycle included.
    public void SetPlayPosition(float p)
    {
        p = Mathf.Clamp01(p);
        if (loopCycles < 1)
        {
            SetCyclePosition(p);
            return;
        }
        int n = frames.Length;
        float cycle = 1f / (loopCycles + 1);
        loopsDone = (int)Mathf.Floor(p / cycle);
        float q = (p - loopsDone * cycle) / cycle;
        if (pingPong)
        {
            if (q < 0.5f)
            {
                frameCursor = (int)((n - 1) * q / 0.5f);
                stepDirection = 1;
            }
            else
            {
                frameCursor = (n - 1) - (int)((n - 1) * (q - 0.5f) / 0.5f);
                stepDirection = -1;
            }
        }
        else
        {
            frameCursor = (int)((n - 1) * q);
        }
    }

    public void SetCyclePosition(float p)
    {
        frameCursor = (int)((frames.Length - 1) * p);
    }

    public void SetFrames(SPRITE_FRAME[] f)
    {
        frames = f;
        RecomputeDuration();
    }

    public void AppendFrames(SPRITE_FRAME[] f)
    {
        SPRITE_FRAME[] joined = new SPRITE_FRAME[frames.Length + f.Length];
        frames.CopyTo(joined, 0);
        f.CopyTo(joined, frames.Length);
        frames = joined;
        RecomputeDuration();
    }

    public void SetFromSource(AtlasAnimationSource source, int animationIndex)
    {
        if (source == null || source.frames == null) return;
        SPRITE_FRAME[] built = new SPRITE_FRAME[source.frames.Length];
        for (int i = 0; i < built.Length; ++i) built[i] = source.frames[i].ToStruct();
        frames = built;
        index = animationIndex;
        name = source.name;
        loopCycles = source.loopCycles;
        pingPong = source.pingPong;
        frameRate = source.frameRate;
        endAction = source.endAction;
        RecomputeDuration();
    }

    public SPRITE_FRAME[] BuildGridFrames(Vector2 startUV, Vector2 cellUV, int columns, int rows, int count)
    {
        frames = new SPRITE_FRAME[count];
        int i = 0;
        for (int r = 0; r < rows; ++r)
        {
            for (int k = 0; k < columns && i < count; ++k)
            {
                SPRITE_FRAME f = new SPRITE_FRAME(0);
                f.frameUV = new Rect(startUV.x + cellUV.x * k, startUV.y - cellUV.y * r, cellUV.x, cellUV.y);
                frames[i++] = f;
            }
        }
        RecomputeDuration();
        return frames;
    }

    // Cells left to right, a new row once a cell would pass the texture's right edge; the stored
    // duration is left as it was.
    public SPRITE_FRAME[] BuildWrappedFrames(Vector2 startUV, Vector2 cellUV, int count)
    {
        frames = new SPRITE_FRAME[count];
        float x = startUV.x, y = startUV.y;
        SPRITE_FRAME first = new SPRITE_FRAME(0);
        first.frameUV = new Rect(x, y, cellUV.x, cellUV.y);
        frames[0] = first;
        for (int i = 1; i < count; ++i)
        {
            x += cellUV.x;
            if (x + cellUV.x > 1.01f)
            {
                x = 0;
                y -= cellUV.y;
            }
            SPRITE_FRAME f = new SPRITE_FRAME(0);
            f.frameUV = new Rect(x, y, cellUV.x, cellUV.y);
            frames[i] = f;
        }
        return frames;
    }

    public SPRITE_FRAME[] BuildWrappedFrames(Vector2 startUV, Vector2 cellUV, int columns, int rows, int count)
    {
        return BuildWrappedFrames(startUV, cellUV, count);
    }

    // An animation without frames lasts 0 s, even at a frame rate of 0 (whose frames last for ever).
    public int RecomputeDuration()
    {
        int n = frames.Length;
        duration = n == 0 ? 0 : (1f / frameRate) * n;
        return n;
    }

    public float Duration
    {
        get { return duration; }
    }

    public int FrameCount
    {
        get { return frames.Length; }
    }

    public int FrameCursor
    {
        get { return frameCursor; }
    }

    public int StepDirection
    {
        get { return stepDirection; }
    }

    public int LoopsDone
    {
        get { return loopsDone; }
    }

    public float GetTotalDuration()
    {
        if (loopCycles < 0) return -1;
        float d = pingPong ? duration * 2 : duration;
        return d * (loopCycles + 1);
    }

    public int GetFramesDisplayed()
    {
        if (loopCycles == -1) return -1;
        int shown = (loopCycles + 1) * frames.Length;
        return pingPong ? shown * 2 : shown;
    }

    protected void CopyInto(FrameAnimation a)
    {
        a.frames = (SPRITE_FRAME[])frames.Clone();
        a.name = name;
        a.frameCursor = frameCursor;
        a.stepDirection = stepDirection;
        a.loopsDone = loopsDone;
        a.playingReversed = playingReversed;
        a.duration = duration;
        a.loopCycles = loopCycles;
        a.pingPong = pingPong;
        a.frameRate = frameRate;
        a.endAction = endAction;
        a.index = -1;
        a.RecomputeDuration();
    }

    public virtual FrameAnimation Clone()
    {
        FrameAnimation a = new FrameAnimation();
        CopyInto(a);
        return a;
    }
}

[System.Serializable]
public class GridFrameAnimation : FrameAnimation
{
    public Vector2 gridStartPixel;
    public Vector2 cellPixelSize;
    public int gridColumns;
    public int gridRows;
    public int gridCellCount;

    public override FrameAnimation Clone()
    {
        GridFrameAnimation a = new GridFrameAnimation();
        CopyInto(a);
        a.gridStartPixel = gridStartPixel;
        a.cellPixelSize = cellPixelSize;
        a.gridColumns = gridColumns;
        a.gridRows = gridRows;
        a.gridCellCount = gridCellCount;
        return a;
    }

    public SPRITE_FRAME[] BuildFromSprite(SpriteRoot s)
    {
        if (gridCellCount <= 0) return null;
        Vector2 start = s.PixelPointToUV(gridStartPixel);
        Vector2 cell = s.PixelSizeToUV(cellPixelSize);
        return BuildGridFrames(start, cell, gridColumns, gridRows, gridCellCount);
    }
}
