// One frame of a sprite: the frame's area of the texture in UV units (y grows upwards) and the
// factors that size the quad from it, as a value record and as the class form animation data
// stores.
using KorvaEngine;

public enum QuadPlane
{
    XYPlane = 0,
    XZPlane = 1,
    ZYPlane = 2,
}

public enum QuadWinding
{
    CounterClockwise = 0,
    Clockwise = 1,
}

public enum QuadAnchor
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
    FromFrame = 9,
}

public struct SPRITE_FRAME
{
    public Rect frameUV;
    // Multiplies width and height to give the quad's half extents.
    public Vector2 extentScale;
    // Multiply the half extents to give the top-left and bottom-right corners.
    public Vector2 topLeftFactor;
    public Vector2 bottomRightFactor;

    // The defaults: the whole texture, a centred quad. The argument is not used.
    public SPRITE_FRAME(float unused)
    {
        frameUV = new Rect(0, 0, 1, 1);
        extentScale = new Vector2(0.5f, 0.5f);
        topLeftFactor = new Vector2(-1, 1);
        bottomRightFactor = new Vector2(1, -1);
    }

    public SPRITE_FRAME(StoredFrame stored)
    {
        frameUV = stored.frameUV;
        extentScale = stored.extentScale;
        topLeftFactor = stored.topLeftFactor;
        bottomRightFactor = stored.bottomRightFactor;
    }
}

[System.Serializable]
public class StoredFrame
{
    public Rect frameUV = new Rect(0, 0, 0, 0);
    public Vector2 extentScale = new Vector2(0.5f, 0.5f);
    public Vector2 topLeftFactor = new Vector2(-1, 1);
    public Vector2 bottomRightFactor = new Vector2(1, -1);

    public StoredFrame()
    {
    }

    public StoredFrame(StoredFrame other)
    {
        Copy(other);
    }

    public StoredFrame(SPRITE_FRAME frame)
    {
        Copy(frame);
    }

    public void Copy(StoredFrame other)
    {
        frameUV = other.frameUV;
        extentScale = other.extentScale;
        topLeftFactor = other.topLeftFactor;
        bottomRightFactor = other.bottomRightFactor;
    }

    public void Copy(SPRITE_FRAME frame)
    {
        frameUV = frame.frameUV;
        extentScale = frame.extentScale;
        topLeftFactor = frame.topLeftFactor;
        bottomRightFactor = frame.bottomRightFactor;
    }

    public SPRITE_FRAME ToStruct()
    {
        return new SPRITE_FRAME(this);
    }
}
