// What a text field asks of its SpriteText: lines of characters, caret positions, the caret
// nearest a point, conversions between plain and displayed positions; and copying the settings
// of another text, with the edit-time snapshot that re-applies inspector changes.
using KorvaEngine;

public partial class SpriteText
{
    // Lines counted from 1; a line feed belongs to the line after it. Returns the line count.
    public int GetLineOfChar(int i, out int line, out int first, out int last)
    {
        int count = 1;
        int lastLineFeed = -1;
        line = -1;
        last = -1;
        first = 0;
        for (int j = 0; j < displayText.Length; ++j)
        {
            if (displayText[j] == '\n')
            {
                if (count == line) last = System.Math.Max(0, j - 1);
                ++count;
                lastLineFeed = j;
            }
            if (j == i)
            {
                line = count;
                first = lastLineFeed + 1;
            }
        }
        if (last < 0) last = displayText.Length - 1;
        if (line < 0)
        {
            line = count;
            first = System.Math.Min(displayText.Length - 1, lastLineFeed + 1);
        }
        return count;
    }

    // The world position of the caret before display position i, on the line's baseline.
    public Vector3 CaretPosition(int i)
    {
        if (font == null) return Vector3.zero;
        if (previousDisplayText.Length == 0)
            return transform.TransformPoint(new Vector3(0, LineBaselineY(1, 1), depthOffset));
        bool inside = i < displayText.Length;
        int line, first, last;
        int count = GetLineOfChar(i, out line, out first, out last);
        int j = System.Math.Min(i, displayText.Length - 1);
        if (j < first) GetLineOfChar(j - 1, out line, out first, out last);
        float x = GetWidth(displayText, first, inside ? j - 1 : j);
        float w = GetWidth(displayText, first, last);
        float widest = totalWidth;
        x += -AnchorColumn() * widest;
        if (alignment == TextMeshAlignment.Center)
            x += 0.5f * (widest - w);
        else if (alignment == TextMeshAlignment.Right)
            x += widest - w;
        return transform.TransformPoint(new Vector3(x, LineBaselineY(count, line), depthOffset));
    }

    float GetWidth(string s, int first, int last)
    {
        return font.GetWidth(s, first, last) * worldUnitsPerTexel * characterSpacing;
    }

    // The display index of the caret nearest a world point: the nearest line by its middle, then
    // the first character whose quad's centre lies right of the point.
    public int NearestCaretIndex(Vector3 worldPoint)
    {
        Vector3 q = transform.InverseTransformPoint(worldPoint);
        int n = GetLineCount();
        int start = 0;
        if (n > 1)
        {
            int nearest = 1;
            float best = float.MaxValue;
            float half = 0.5f * BaselineHeight;
            for (int l = 1; l <= n; ++l)
            {
                float distance = Mathf.Abs(q.y - (LineBaselineY(n, l) + half));
                if (distance < best)
                {
                    best = distance;
                    nearest = l;
                }
            }
            for (int feeds = 0, j = 0; feeds < nearest - 1 && j < displayText.Length; ++j)
            {
                if (displayText[j] != '\n') continue;
                ++feeds;
                start = j + 1;
            }
        }
        int result = start;
        for (int j = start; j < displayText.Length; ++j)
        {
            char c = displayText[j];
            if (c == '\n') break;
            if (char.IsWhiteSpace(c)) continue;
            result = j + 1;
            if (vertices != null && 4 * j + 2 < vertices.Length)
            {
                Vector3 tl = vertices[4 * j], br = vertices[4 * j + 2];
                if (q.x <= tl.x + 0.5f * (br.x - tl.x)) return j;
            }
        }
        return result;
    }

    public Vector3 NearestCaretPosition(Vector3 worldPoint, out int displayIndex)
    {
        displayIndex = NearestCaretIndex(worldPoint);
        return CaretPosition(displayIndex);
    }

    public int PlainToShownIndex(int i)
    {
        int r = i;
        for (int k = 0; k < newlineInserts.Count && newlineInserts[k].index <= i; ++k) r += newlineInserts[k].count;
        return r;
    }

    public int ShownToPlainIndex(int i)
    {
        int r = i;
        for (int k = 0; k < newlineInserts.Count && newlineInserts[k].index <= i; ++k) r -= newlineInserts[k].count;
        return r;
    }

    public virtual void Copy(SpriteText source)
    {
        depthOffset = source.depthOffset;
        characterSize = source.characterSize;
        lineSpacing = source.lineSpacing;
        lineSpan = source.lineSpan;
        anchor = source.anchor;
        alignment = source.alignment;
        tabSize = source.tabSize;
        multiline = source.multiline;
        maxWidth = source.maxWidth;
        dropMissingGlyphs = source.dropMissingGlyphs;
        colorTagsEnabled = source.colorTagsEnabled;
        password = source.password;
        maskString = source.maskString;
        clipExempt = source.clipExempt;
        texture = source.texture;
        SetTexturePixels(texture);
        fontDefinition = source.fontDefinition;
        font = fontDefinition != null ? BitmapFontRegistry.GetFont(fontDefinition) : source.font;
        SetTexturePixels(texture);  // a text that had no font could not take the texture's size above
        if (font != null) lineSpan = lineSpacing * font.LineHeight * worldUnitsPerTexel;
        color = source.color;
        text = source.text;
        BuildDisplayText(text);
        pixelExact = source.pixelExact;
        copiedFlag = source.copiedFlag;
        SetCamera(source.viewCamera);
        startHidden = source.startHidden;
        hidden = source.hidden;
        Hide(hidden);
    }

    public virtual void RefreshFromInspector()
    {
        if (Application.isPlaying) return;
        if (screenSize.x == 0 || screenSize.y == 0) Start();
        if (editMirror == null)
        {
            editMirror = NewSnapshot();
            editMirror.TakeSnapshot(this);
        }
        editMirror.CheckSettings(this);
        if (!editMirror.Differs(this)) return;
        linesChanged = true;
        Init();
        previousDisplayText = "";
        BuildDisplayText(text);
        UpdateSizes();
        editMirror.TakeSnapshot(this);
    }

    protected virtual SpriteTextSnapshot NewSnapshot()
    {
        return new SpriteTextSnapshot();
    }
}

// The settings an inspector may change, as last applied (edit time only).
public class SpriteTextSnapshot
{
    public string text;
    public TextAsset fontDefinition;
    public Camera viewCamera;
    public float depthOffset;
    public float characterSize;
    public float characterSpacing;
    public float lineSpacing;
    public TextMeshAnchor anchor;
    public TextMeshAlignment alignment;
    public int tabSize;
    public Color color;
    public float maxWidth;
    public bool pixelExact;
    public bool startHidden;

    public SpriteTextSnapshot()
    {
    }

    public virtual bool Differs(SpriteText s)
    {
        if (text != s.text) return true;
        if (fontDefinition != s.fontDefinition) return true;
        if (depthOffset != s.depthOffset || characterSize != s.characterSize ||
            characterSpacing != s.characterSpacing || lineSpacing != s.lineSpacing || anchor != s.anchor ||
            alignment != s.alignment || tabSize != s.tabSize)
            return true;
        if (color.r != s.color.r || color.g != s.color.g || color.b != s.color.b || color.a != s.color.a) return true;
        if (maxWidth != s.maxWidth) return true;
        if (pixelExact != s.pixelExact || viewCamera != s.viewCamera)
        {
            s.SetCamera(s.viewCamera);
            return true;
        }
        if (startHidden != s.startHidden)
        {
            s.Hide(s.startHidden);
            return true;
        }
        return false;
    }

    // Nothing to check: the text's settings have no invalid combination.
    public virtual bool CheckSettings(SpriteText s)
    {
        return true;
    }

    public virtual void TakeSnapshot(SpriteText s)
    {
        text = s.text;
        fontDefinition = s.fontDefinition;
        viewCamera = s.viewCamera;
        depthOffset = s.depthOffset;
        characterSize = s.characterSize;
        characterSpacing = s.characterSpacing;
        lineSpacing = s.lineSpacing;
        anchor = s.anchor;
        alignment = s.alignment;
        tabSize = s.tabSize;
        color = s.color;
        maxWidth = s.maxWidth;
        pixelExact = s.pixelExact;
        startHidden = s.startHidden;
    }
}
