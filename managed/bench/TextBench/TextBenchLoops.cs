// The sprite text benchmark's loops on one SpriteText of a 95-glyph font with kerning: SetText of
// texts of n characters of four kinds (plain, wrapped, colour-tagged, single-line clamped), the
// clamp and wrap layouts alone, and the caret queries; each with its same-run reference.
using System;
using System.Text;
using KorvaEngine;

public static class TextBenchLoops
{
    public const int Plain = 0, Wrapped = 1, Tagged = 2, Clamped = 3;

    static BitmapFont font;
    static Material material;
    static SpriteText text;
    static string[] texts = new string[2];
    static Mesh referenceMesh;
    static Vector3[] referenceVertices;
    static Func<long> allocated;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                                                            typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    // Printable ASCII, advances 6 to 10 texels, a kerning pair for every tenth pair of letters.
    static BitmapFont Font()
    {
        StringBuilder b = new StringBuilder();
        b.Append(
            "info face=\"Bench\" size=16\ncommon lineHeight=19 base=15 scaleW=256 scaleH=128 pages=1\nchars count=95\n");
        for (int c = 32; c < 127; ++c)
            b.Append("char id=" + c + " x=" + (c % 25) * 10 + " y=" + (c / 25) * 20 +
                     " width=9 height=14 xoffset=0 yoffset=2 xadvance=" + (6 + c % 5) + "\n");
        b.Append("kernings count=68\n");
        for (int first = 65; first < 91; first += 3)
            for (int second = 97; second < 123; second += 3)
                b.Append("kerning first=" + first + " second=" + second + " amount=-1\n");
        return BitmapFont.FromText(b.ToString(), "bench.fnt");
    }

    // n characters of words of 3 to 9 letters; tagged texts open a colour every tenth word.
    static string Words(int n, bool tagged, int seed)
    {
        StringBuilder b = new StringBuilder();
        int word = 0;
        while (b.Length < n)
        {
            if (tagged && word % 10 == 0) b.Append(word % 20 == 0 ? "[#FF8040]" : "#rgb(0.5,1,0.5,1)");
            int letters = 3 + (word * 7 + seed) % 7;
            for (int i = 0; i < letters && b.Length < n; ++i)
                b.Append((char)((word % 2 == 0 ? 'A' : 'a') + (word * 5 + i * 3 + seed) % 26));
            if (b.Length < n) b.Append(' ');
            ++word;
        }
        b.Length = n;
        return b.ToString();
    }

    public static long Setup(int n, int kind)
    {
        if (font == null)
        {
            font = Font();
            // the atlas is a property of the shader: a material without it keeps no texture, and
            // a text without one lays out every glyph at a size of nothing
            material = new Material("Shader \"Bench/Text\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } " +
                                    "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
            material.mainTexture = new Texture2D(256, 128);
        }
        if (text != null) KorvaEngine.Object.Destroy(text.gameObject);
        GameObject holder = new GameObject("Bench Text");
        holder.AddComponent<MeshFilter>();
        holder.AddComponent<MeshRenderer>();
        text = holder.AddComponent<SpriteText>();
        text.text = "";
        text.characterSize = 16;  // one local unit a texel
        text.SetFont(font, material);
        text.dropMissingGlyphs = false;
        for (int i = 0; i < 2; ++i) texts[i] = Words(n, kind == Tagged, i);
        if (kind == Wrapped) text.maxWidth = 320;
        if (kind == Clamped)
        {
            text.multiline = false;
            text.maxWidth = font.GetWidth(texts[0]) * 0.1f;  // the clamp removes nine tenths
        }
        text.SetText(texts[1]);
        if (text.TotalWidth <= 0) throw new InvalidOperationException("the text lays out nothing");
        if (referenceMesh == null)
        {
            // drawn as the text's mesh is: a mesh a renderer draws costs more to change
            GameObject drawn = new GameObject("Bench Reference");
            referenceMesh = new Mesh();
            drawn.AddComponent<MeshFilter>().sharedMesh = referenceMesh;
            drawn.AddComponent<MeshRenderer>().sharedMaterial = material;
        }
        referenceVertices = new Vector3[4 * n];
        return n;
    }

    // SetText alternating between two texts of the same length; the bytes allocated.
    public static long SetText(int calls)
    {
        long before = Allocated();
        for (int i = 0; i < calls; ++i) text.SetText(texts[i & 1]);
        return Allocated() - before;
    }

    // The floor of SetText: measuring the text and uploading one vertex array of its size.
    public static long MeasureAndUpload(int calls)
    {
        long before = Allocated();
        float sum = 0;
        for (int i = 0; i < calls; ++i)
        {
            sum += font.GetWidth(texts[i & 1]);
            referenceMesh.vertices = referenceVertices;
        }
        return Allocated() - before + (sum < 0 ? 1 : 0);
    }

    // The same-work reference: the glyph quads of the displayed texts laid out by a plain loop
    // (lines, kerned pens, UVs, the colours of the characters, unused slots collapsed) into
    // arrays as large as the text's, uploaded with their UVs and colours to a drawn mesh whose
    // triangles were set once, and bounded. The displayed texts and their characters' colours
    // are ours (the wrapping, tags and clamp are not laid out again).
    static string[] displays = new string[2];
    static Color[][] displayColors = new Color[2][];
    static Mesh layoutMesh;
    static Vector3[] layoutVertices;
    static Vector2[] layoutUVs;
    static Color[] layoutColors;

    static void SetupLayoutReference()
    {
        int slots = 0;
        for (int i = 0; i < 2; ++i)
        {
            text.SetText(texts[i]);
            displays[i] = text.DisplayText;
            Mesh mesh = text.GetComponent<MeshFilter>().sharedMesh;
            Color[] colours = mesh.colors;
            slots = mesh.vertexCount / 4;
            displayColors[i] = new Color[displays[i].Length];
            for (int k = 0; k < displays[i].Length; ++k) displayColors[i][k] = colours[4 * k];
        }
        text.SetText(texts[1]);
        if (layoutMesh == null)
        {
            GameObject drawn = new GameObject("Bench Layout Reference");
            layoutMesh = new Mesh();
            drawn.AddComponent<MeshFilter>().sharedMesh = layoutMesh;
            drawn.AddComponent<MeshRenderer>().sharedMaterial = material;
        }
        layoutVertices = new Vector3[4 * slots];
        layoutUVs = new Vector2[4 * slots];
        layoutColors = new Color[4 * slots];
        int[] triangles = new int[6 * slots];
        for (int k = 0; k < slots; ++k)
        {
            int v = 4 * k, t = 6 * k;
            triangles[t] = v;
            triangles[t + 1] = v + 3;
            triangles[t + 2] = v + 1;
            triangles[t + 3] = v + 3;
            triangles[t + 4] = v + 2;
            triangles[t + 5] = v + 1;
        }
        layoutMesh.Clear();
        layoutMesh.vertices = layoutVertices;
        layoutMesh.triangles = triangles;
    }

    // Texts anchored at the upper left, aligned left, one texel a local unit.
    static void LayOut(string display, Color[] colours)
    {
        Vector3[] corners = layoutVertices;
        Vector2[] coordinates = layoutUVs;
        Color[] vertexColours = layoutColors;
        float toWorldX = font.TextureWidth, toWorldY = font.TextureHeight;
        float lineSpan = text.lineSpacing * font.LineHeight;
        int line = 0;
        int slot = 0;
        for (int start = 0; start <= display.Length;)
        {
            float y0 = 0 - line * lineSpan;
            int end = display.IndexOf('\n', start);
            if (end < 0) end = display.Length;
            float pen = 0;
            BitmapFontChar previous = null;
            for (int i = start; i < end; ++i, ++slot)
            {
                BitmapFontChar g = font.GetChar(display[i]);
                int v = 4 * slot;
                if (previous != null) pen += previous.xAdvance;
                if (g == null)
                {
                    corners[v] = corners[v + 1] = corners[v + 2] = corners[v + 3] = Vector3.zero;
                    previous = null;
                    continue;
                }
                if (i > start) pen += g.GetKerning(display[i - 1]);
                Rect u = g.uvRect;
                float x = pen + g.offset.x, y = y0 + g.offset.y;
                float right = x + u.width * toWorldX, bottom = y - u.height * toWorldY;
                corners[v] = new Vector3(x, y, 0);
                corners[v + 1] = new Vector3(x, bottom, 0);
                corners[v + 2] = new Vector3(right, bottom, 0);
                corners[v + 3] = new Vector3(right, y, 0);
                float uvRight = u.x + u.width, uvTop = u.y + u.height;
                coordinates[v] = new Vector2(u.x, uvTop);
                coordinates[v + 1] = new Vector2(u.x, u.y);
                coordinates[v + 2] = new Vector2(uvRight, u.y);
                coordinates[v + 3] = new Vector2(uvRight, uvTop);
                Color c = colours[slot];
                vertexColours[v] = vertexColours[v + 1] = vertexColours[v + 2] = vertexColours[v + 3] = c;
                previous = g;
            }
            if (end == display.Length) break;
            int feed = 4 * slot++;
            corners[feed] = corners[feed + 1] = corners[feed + 2] = corners[feed + 3] = Vector3.zero;
            start = end + 1;
            ++line;
        }
        for (int v = 4 * slot; v < corners.Length; ++v) corners[v] = Vector3.zero;
        layoutMesh.vertices = corners;
        layoutMesh.uv = coordinates;
        layoutMesh.colors = vertexColours;
        layoutMesh.RecalculateBounds();
    }

    public static long LayoutAndUpload(int calls)
    {
        long before = Allocated();
        for (int i = 0; i < calls; ++i) LayOut(displays[i & 1], displayColors[i & 1]);
        return Allocated() - before;
    }

    // 1 when the reference's vertices, UVs and bounds of both texts are the text's own.
    public static long LayoutReferenceMatches(int unused)
    {
        SetupLayoutReference();
        for (int i = 0; i < 2; ++i)
        {
            text.SetText(texts[i]);
            LayOut(displays[i], displayColors[i]);
            Mesh ours = text.GetComponent<MeshFilter>().sharedMesh;
            Vector3[] a = ours.vertices, b = layoutMesh.vertices;
            Vector2[] ua = ours.uv, ub = layoutMesh.uv;
            if (a.Length != b.Length || !ours.bounds.Equals(layoutMesh.bounds)) return 0;
            for (int v = 0; v < a.Length; ++v)
                if (a[v] != b[v] || (a[v] != Vector3.zero && ua[v] != ub[v])) return 0;
        }
        text.SetText(texts[1]);
        return 1;
    }

    // The displayed text alone (wrapping, tags, the clamp), without the mesh.
    public static long Layout(int calls)
    {
        for (int i = 0; i < calls; ++i) text.BuildDisplayText(texts[i & 1]);
        return text.DisplayText.Length;
    }

    // The plain layout of the same text: no wrapping, no clamp.
    public static long PlainLayout(int calls)
    {
        float width = text.maxWidth;
        bool multiline = text.multiline;
        text.maxWidth = 0;
        text.multiline = true;
        for (int i = 0; i < calls; ++i) text.BuildDisplayText(texts[i & 1]);
        text.maxWidth = width;
        text.multiline = multiline;
        return text.DisplayText.Length;
    }

    // The clamp as first written: every shorter prefix measured again until text and ellipsis fit.
    public static long QuadraticClamp(int calls)
    {
        StringBuilder b = new StringBuilder();
        int removed = 0;
        float e = font.GetWidth(SpriteText.Ellipsis);
        for (int c = 0; c < calls; ++c)
        {
            b.Length = 0;
            b.Append(texts[c & 1]);
            if (font.GetWidth(b, 0, b.Length - 1) <= text.maxWidth) continue;
            int n = 1;
            for (; n <= b.Length; ++n)
            {
                float w = font.GetWidth(b, 0, b.Length - n - 1);
                if (w + e <= text.maxWidth || w == 0) break;
            }
            b.Length -= Math.Min(n, b.Length);
            b.Append(SpriteText.Ellipsis);
            removed += n;
        }
        return removed;
    }

    public static long CaretPositions(int calls)
    {
        float sum = 0;
        int length = text.DisplayText.Length;
        for (int i = 0; i < calls; ++i) sum += text.CaretPosition((i * 37) % length).x;
        return (long)sum;
    }

    public static long NearestCarets(int calls)
    {
        long sum = 0;
        float width = text.TotalWidth;
        for (int i = 0; i < calls; ++i)
            sum += text.NearestCaretIndex(new Vector3(width * ((i * 37) % 100) / 100f, -8, 0));
        return sum;
    }

    // One width of the line the queries read.
    public static long LineWidth(int calls)
    {
        float sum = 0;
        for (int i = 0; i < calls; ++i) sum += font.GetWidth(text.DisplayText);
        return (long)sum;
    }
}
