// A textured square with the text component's life cycle, camera handling, clipping, colour tags
// and queries: the text is laid out as a SpriteText lays it out, but every displayed character
// the font knows draws the same square, (0, 0) to (characterSize, characterSize), showing the
// whole texture. Extents, widths and carets keep the text's geometry.
using KorvaEngine;

public class SpriteImage : SpriteText
{
    protected override void BuildCharQuad(int k, Vector3 p, BitmapFontChar g)
    {
        float s = characterSize;
        int v = 4 * k;
        vertices[v] = new Vector3(0, s, 0);
        vertices[v + 1] = Vector3.zero;
        vertices[v + 2] = new Vector3(s, 0, 0);
        vertices[v + 3] = new Vector3(s, s, 0);
        SetQuadColorsAndClip(k, new Rect(0, 0, 1, 1));
    }

    // Only untagged texts advance the line-break count.
    protected override bool CountsTaggedBreaks
    {
        get { return false; }
    }

    public virtual void Copy(SpriteImage source)
    {
        base.Copy(source);
    }

    protected override SpriteTextSnapshot NewSnapshot()
    {
        return new SpriteImageSnapshot();
    }
}

// The edit-time snapshot of an image; its changes run the image's own camera and hide.
public class SpriteImageSnapshot : SpriteTextSnapshot
{
}
