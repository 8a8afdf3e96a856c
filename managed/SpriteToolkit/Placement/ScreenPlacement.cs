// The screen arithmetic both placements share (the pixel anchoring and the fit placement): where
// an edge or centre anchor puts a screen point, and the offset that brings an anchor back to a
// point. Both placements' anchor enums number these anchors alike: 1 the left (or top) edge, 2 the
// right (or bottom) edge, 3 the centre; any other anchor is theirs to handle.
using KorvaEngine;

public static class ScreenPlacement
{
    public const int LeftOrTopEdge = 1;
    public const int RightOrBottomEdge = 2;
    public const int Centre = 3;

    // Screen y grows upwards: the top edge adds the screen height, the bottom edge nothing.
    public static void AnchorX(int anchor, float screenWidth, float offset, ref float x)
    {
        switch (anchor)
        {
            case LeftOrTopEdge: x = offset; break;
            case RightOrBottomEdge: x = screenWidth + offset; break;
            case Centre: x = 0.5f * screenWidth + offset; break;
        }
    }

    public static void AnchorY(int anchor, float screenHeight, float offset, ref float y)
    {
        switch (anchor)
        {
            case LeftOrTopEdge: y = screenHeight + offset; break;
            case RightOrBottomEdge: y = offset; break;
            case Centre: y = 0.5f * screenHeight + offset; break;
        }
    }

    // The offset from the anchor that lands on the screen x (or y) of the camera's pixels.
    public static void AdoptX(int anchor, float screenX, Camera c, ref float offset)
    {
        switch (anchor)
        {
            case LeftOrTopEdge: offset = screenX; break;
            case RightOrBottomEdge: offset = screenX - c.pixelWidth; break;
            case Centre: offset = screenX - c.pixelWidth / 2; break;
        }
    }

    public static void AdoptY(int anchor, float screenY, Camera c, ref float offset)
    {
        switch (anchor)
        {
            case LeftOrTopEdge: offset = screenY - c.pixelHeight; break;
            case RightOrBottomEdge: offset = screenY; break;
            case Centre: offset = screenY - c.pixelHeight / 2; break;
        }
    }
}
