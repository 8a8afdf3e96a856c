// A bitmap font read from a descriptor in the BMFont text form (info, common, page, chars, char,
// kernings, kerning lines of key=value pairs): each character's UV rectangle, offset, advance
// and kerning after the characters before it, and the measuring the text layout asks.
// Descriptors are outside input: numbers are read in the invariant culture, the declared
// character count is bounded by the lines that follow, and a bad descriptor is reported once
// and registers nothing.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;

public class BitmapFontChar
{
    public Dictionary<char, float> kerning;
    public Dictionary<char, float> kerningUnscaled;
    public int id;
    public Rect uvRect;
    public Vector2 offset;
    public float xAdvance;

    // One bit per first character below 256 that has a pair with this one: most neighbours have
    // none, and measuring then skips the map. The amounts of those pairs (as the map holds them)
    // are also in lowAmounts, at the place lowOrder gives: the measuring loops read them there,
    // where the map's look-up costs several calls.
    ulong[] lowFirsts;
    internal byte[] lowOrder;
    internal float[] lowAmounts;
    int lowCount;

    public float GetKerning(char previous)
    {
        if (kerning == null) return 0;
        if (previous < 256)
        {
            if (lowFirsts == null || (lowFirsts[previous >> 6] & (1UL << (previous & 63))) == 0) return 0;
            return lowAmounts[lowOrder[previous]];
        }
        float amount;
        if (!kerning.TryGetValue(previous, out amount)) return 0;
        return amount;
    }

    internal void AddKerning(char previous, float amount)
    {
        if (kerning == null)
        {
            kerning = new Dictionary<char, float>();
            kerningUnscaled = new Dictionary<char, float>();
        }
        kerning[previous] = amount;
        kerningUnscaled[previous] = amount;
        if (previous >= 256) return;
        if (lowFirsts == null)
        {
            lowFirsts = new ulong[4];
            lowOrder = new byte[256];
            lowAmounts = new float[4];
        }
        if ((lowFirsts[previous >> 6] & (1UL << (previous & 63))) == 0)
        {
            lowFirsts[previous >> 6] |= 1UL << (previous & 63);
            if (lowCount == lowAmounts.Length) Array.Resize(ref lowAmounts, Math.Min(2 * lowCount, 256));
            lowOrder[previous] = (byte)lowCount++;
        }
        lowAmounts[lowOrder[previous]] = amount;
    }

    // Every amount becomes scale times the one read from the descriptor.
    internal void ScaleKerning(float scale)
    {
        if (kerning == null) return;
        foreach (KeyValuePair<char, float> pair in kerningUnscaled)
        {
            float amount = scale * pair.Value;
            kerning[pair.Key] = amount;
            if (pair.Key < 256) lowAmounts[lowOrder[pair.Key]] = amount;
        }
    }
}

// A descriptor that cannot be read: the asset and the line (1-based; 0 for none) say where.
public class BitmapFontFormatException : Exception
{
    public readonly int line;

    public BitmapFontFormatException(string message, int line) : base(message)
    {
        this.line = line;
    }
}

public class BitmapFont
{
    // The info key of the optional factor for advances and kerning (not part of the format).
    public const string ScaleKey = "scale";

    public TextAsset definition;
    protected Dictionary<char, int> charIndex = new Dictionary<char, int>();
    // The slots of the first 256 characters (-1: none), so that measuring common text looks
    // nothing up in the map.
    int[] lowSlots = NoLowSlots();
    // One bit per pair of characters below 256 that kerns, at [second * 4 + first / 64], bit
    // first % 64 (null while there is none): measuring tests a pair here, without reading the
    // second character's own tables first.
    ulong[] lowPairs;
    // 1 for each character below 256 that kerns after a character below 256 (null with lowPairs).
    byte[] lowSeconds;
    protected BitmapFontChar[] chars;
    protected string face;
    protected int lineHeight;
    protected int baseline;
    protected int textureWidth;
    protected int textureHeight;
    protected int fontSize;
    protected float pixelScale = 1;
    protected int kerningCount;
    string assetName = "";
    int lineNumber;

    public BitmapFont(TextAsset asset)
    {
        Load(asset);
    }

    protected BitmapFont()
    {
    }

    // A font of a descriptor's text; assetName names it in errors.
    public static BitmapFont FromText(string text, string assetName)
    {
        BitmapFont font = new BitmapFont();
        font.LoadText(text, assetName);
        return font;
    }

    public string Face { get { return face; } }
    public int LineHeight { get { return lineHeight; } set { lineHeight = value; } }
    public int Baseline { get { return baseline; } }
    public int TextureWidth { get { return textureWidth; } }
    public int TextureHeight { get { return textureHeight; } }
    public int FontSize { get { return fontSize; } }
    public float PixelScale { get { return pixelScale; } }
    public int KerningCount { get { return kerningCount; } }
    public int CharSlots { get { return chars != null ? chars.Length : 0; } }
    // The tables measuring reads, for loops elsewhere that measure as they go.
    internal int[] LowSlots { get { return lowSlots; } }
    internal BitmapFontChar[] CharTable { get { return chars; } }
    internal ulong[] LowPairs { get { return lowPairs; } }
    internal byte[] LowSeconds { get { return lowSeconds; } }

    public void Load(TextAsset asset)
    {
        if (asset == null) return;
        definition = asset;
        LoadText(asset.text, asset.name);
    }

    Exception Fault(string what)
    {
        return new BitmapFontFormatException("bitmap font " + assetName + ", line " + lineNumber + ": " + what,
                                             lineNumber);
    }

    static bool IsKind(string line, string key)
    {
        return line.StartsWith(key, StringComparison.Ordinal);
    }

    // The first line from `from` on whose trimmed text starts with key; lines.Length when none.
    static int FindLine(string[] lines, string key, int from)
    {
        for (int i = from; i < lines.Length; ++i)
        {
            string trimmed = lines[i].Trim();
            if (trimmed.Length > 0 && IsKind(trimmed, key)) return i;
        }
        return lines.Length;
    }

    static string[] Pieces(string line)
    {
        return line.Split(' ', '=');
    }

    string Value(string[] pieces, string key, bool required)
    {
        int at = Array.IndexOf(pieces, key);
        if (at < 0 || at + 1 >= pieces.Length)
        {
            if (!required) return null;
            throw Fault("missing key " + key);
        }
        return pieces[at + 1];
    }

    int Integer(string text, string key)
    {
        int value;
        if (!int.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out value))
            throw Fault(key + ": expected an integer, not " + text);
        return value;
    }

    float Number(string text, string key)
    {
        float value;
        if (!float.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out value) ||
            float.IsNaN(value) || float.IsInfinity(value))
            throw Fault(key + ": expected a number, not " + text);
        return value;
    }

    protected void LoadText(string text, string name)
    {
        assetName = name ?? "";
        string[] lines = (text ?? "").Split('\n');
        int at = FindLine(lines, "info", 0);
        if (at < lines.Length)
        {
            lineNumber = at + 1;
            string[] p = Pieces(lines[at].Trim());
            face = Value(p, "face", true).Trim('"');
            fontSize = Math.Abs(Integer(Value(p, "size", true), "size"));
            string scale = Value(p, ScaleKey, false);
            if (scale != null) pixelScale = Math.Abs(Number(scale, ScaleKey));
        }
        at = FindLine(lines, "common", Math.Min(at + 1, lines.Length));
        if (at < lines.Length)
        {
            lineNumber = at + 1;
            string[] p = Pieces(lines[at].Trim());
            lineHeight = Integer(Value(p, "lineHeight", true), "lineHeight");
            baseline = Integer(Value(p, "base", true), "base");
            textureWidth = Integer(Value(p, "scaleW", true), "scaleW");
            textureHeight = Integer(Value(p, "scaleH", true), "scaleH");
            if (Integer(Value(p, "pages", true), "pages") > 1)
                Debug.LogError("bitmap font " + face + " has more than one page; only the first is used");
        }
        at = FindLine(lines, "chars", Math.Min(at + 1, lines.Length));
        int next = at + 1;
        if (at < lines.Length)
        {
            lineNumber = at + 1;
            string[] p = lines[at].Trim().Split('=');
            if (p.Length < 2)
            {
                Debug.LogError("bitmap font " + assetName + ", line " + lineNumber + ": the chars line has no count");
            }
            else
            {
                int count = Integer(p[1].Trim(), "count");
                if (count < 0) throw Fault("a negative character count " + count);
                // one slot more than declared, but never more than the lines that follow
                chars = new BitmapFontChar[Math.Min(count, lines.Length - next) + 1];
            }
        }
        int k = 0;
        for (; next < lines.Length; ++next)
        {
            if (chars == null || k >= chars.Length || !IsKind(lines[next], "char ")) break;
            lineNumber = next + 1;
            ParseCharLine(lines[next], k++);
        }
        if (chars == null && next < lines.Length && IsKind(lines[next], "char "))
        {
            lineNumber = next + 1;
            throw Fault("char lines without a chars count");
        }
        at = FindLine(lines, "kernings", Math.Min(next, lines.Length));
        if (at < lines.Length)
        {
            lineNumber = at + 1;
            string[] p = lines[at].Trim().Split('=');
            if (p.Length >= 2) kerningCount = Integer(p[1].Trim(), "count");
            int accepted = 0;
            for (int i = at + 1; i < lines.Length && accepted < kerningCount; ++i)
            {
                lineNumber = i + 1;
                if (ParseKerningLine(lines[i])) ++accepted;
            }
        }
        float s = pixelScale;
        pixelScale = 0;
        SetPixelScale(s);
    }

    void ParseCharLine(string line, int slot)
    {
        string[] p = Pieces(line);
        BitmapFontChar c = new BitmapFontChar();
        chars[slot] = c;
        c.id = Integer(Value(p, "id", true).Trim(), "id");
        float x = Number(Value(p, "x", true), "x"), y = Number(Value(p, "y", true), "y");
        float width = Number(Value(p, "width", true), "width"), height = Number(Value(p, "height", true), "height");
        float xoffset = Number(Value(p, "xoffset", true), "xoffset");
        float yoffset = Number(Value(p, "yoffset", true), "yoffset");
        c.xAdvance = Integer(Value(p, "xadvance", true).Trim(), "xadvance");
        float u = x / textureWidth, v = 1 - y / textureHeight;
        float w = width / textureWidth, h = height / textureHeight;
        c.uvRect = new Rect(u, v - h, w, h);
        c.offset = new Vector2(xoffset, -yoffset);
        if (c.id < 0 || c.id > 65535) throw Fault("character id " + c.id + " is beyond 16 bits");
        char key = (char)c.id;
        if (charIndex.ContainsKey(key)) throw Fault("character id " + c.id + " twice");
        charIndex[key] = slot;
        if (key < 256) lowSlots[key] = slot;
    }

    static int[] NoLowSlots()
    {
        int[] slots = new int[256];
        for (int i = 0; i < 256; ++i) slots[i] = -1;
        return slots;
    }

    bool ParseKerningLine(string line)
    {
        if (!IsKind(line, "kerning ")) return false;
        string[] p = Pieces(line);
        int first = Integer(Value(p, "first", true).Trim(), "first");
        int second = Integer(Value(p, "second", true).Trim(), "second");
        int amount = Integer(Value(p, "amount", true).Trim(), "amount");
        if (second < 0 || second > 65535 || first < 0 || first > 65535)
            throw Fault("kerning pair " + first + ", " + second + " is beyond 16 bits");
        BitmapFontChar c = GetChar((char)second);
        if (c == null) return true;
        char previous = (char)first;
        if (c.kerningUnscaled != null && c.kerningUnscaled.ContainsKey(previous))
            throw Fault("kerning pair " + first + ", " + second + " twice");
        c.AddKerning(previous, amount);
        if (first < 256 && second < 256)
        {
            if (lowPairs == null)
            {
                lowPairs = new ulong[1024];
                lowSeconds = new byte[256];
            }
            lowPairs[second << 2 | first >> 6] |= 1UL << (first & 63);
            lowSeconds[second] = 1;
        }
        return true;
    }

    public BitmapFontChar GetChar(char c)
    {
        if (c < 256)
        {
            int low = lowSlots[c];
            return low >= 0 ? chars[low] : null;
        }
        int slot;
        if (!charIndex.TryGetValue(c, out slot)) return null;
        return chars[slot];
    }

    public bool HasChar(char c)
    {
        return charIndex.ContainsKey(c);
    }

    public float GetAdvance(char c)
    {
        BitmapFontChar found = GetChar(c);
        return found != null ? found.xAdvance : 0;
    }

    public float GetAdvance(char previous, char c)
    {
        BitmapFontChar found = GetChar(c);
        return found != null ? found.xAdvance + found.GetKerning(previous) : 0;
    }

    public float GetWidth(string s)
    {
        if (string.IsNullOrEmpty(s)) return 0;
        return GetWidth(s, 0, s.Length - 1);
    }

    public float GetWidth(string s, int first, int last)
    {
        if (s == null || first >= s.Length || first > last) return 0;
        if (last > s.Length - 1) last = s.Length - 1;
        if (last < 0) last = 0;
        float width = GetAdvance(s[first]);
        int[] low = lowSlots;
        ulong[] pairs = lowPairs;
        BitmapFontChar[] table = chars;
        char previous = s[first];
        for (int i = first + 1; i <= last; ++i)
        {
            char ch = s[i];
            BitmapFontChar c;
            if (ch < 256)
            {
                int slot = low[ch];
                c = slot >= 0 ? table[slot] : null;
            }
            else
            {
                c = GetChar(ch);
            }
            if (c != null)
            {
                // GetKerning, written out for a pair of characters below 256
                float kern = 0;
                if (ch < 256 && previous < 256)
                {
                    if (pairs != null && (pairs[ch << 2 | previous >> 6] & (1UL << (previous & 63))) != 0)
                        kern = c.lowAmounts[c.lowOrder[previous]];
                }
                else if (c.kerning != null)
                {
                    kern = c.GetKerning(previous);
                }
                width += c.xAdvance + kern;
            }
            previous = ch;
        }
        return width;
    }

    // widths[i] for i in 0..length: the width of the first i characters, each summed as
    // GetWidth sums it (0 for none).
    public void PrefixWidths(char[] s, int length, float[] widths)
    {
        widths[0] = 0;
        if (length == 0) return;
        float sum = GetAdvance(s[0]);
        widths[1] = sum;
        int[] low = lowSlots;
        BitmapFontChar[] table = chars;
        for (int i = 1; i < length; ++i)
        {
            char ch = s[i];
            BitmapFontChar c;
            if (ch < 256)
            {
                int slot = low[ch];
                c = slot >= 0 ? table[slot] : null;
            }
            else
            {
                c = GetChar(ch);
            }
            if (c != null) sum += c.xAdvance + (c.kerning != null ? c.GetKerning(s[i - 1]) : 0);
            widths[i + 1] = sum;
        }
    }

    // GetWidth of the first `length` characters of s, read as GetWidth reads a builder.
    public float GetWidth(char[] s, int length, int first, int last)
    {
        if (s == null || first >= length || first > last) return 0;
        if (last > length - 1) last = length - 1;
        if (last < 0) last = 0;
        float width = GetAdvance(s[first]);
        for (int i = first + 1; i <= last; ++i)
        {
            BitmapFontChar c = GetChar(s[i]);
            if (c != null) width += c.xAdvance + c.GetKerning(s[i - 1]);
        }
        return width;
    }

    public float GetWidth(StringBuilder s, int first, int last)
    {
        if (s == null || first >= s.Length || first > last) return 0;
        if (last > s.Length - 1) last = s.Length - 1;
        if (last < 0) last = 0;
        float width = GetAdvance(s[first]);
        for (int i = first + 1; i <= last; ++i)
        {
            BitmapFontChar c = GetChar(s[i]);
            if (c != null) width += c.xAdvance + c.GetKerning(s[i - 1]);
        }
        return width;
    }

    // The characters the font has, with line feeds, tabs and the colour markup's "#[](),".
    // A text that loses nothing is returned as it is, so that texts set every frame allocate nothing.
    public string DropMissingGlyphs(string s)
    {
        int first = 0;
        while (first < s.Length && Keeps(s[first])) ++first;
        if (first == s.Length) return s;
        StringBuilder kept = new StringBuilder(s.Length);
        kept.Append(s, 0, first);
        for (int i = first + 1; i < s.Length; ++i)
            if (Keeps(s[i])) kept.Append(s[i]);
        return kept.ToString();
    }

    bool Keeps(char c)
    {
        return (c < 256 ? lowSlots[c] >= 0 : charIndex.ContainsKey(c)) || c == '\n' || c == '\t' ||
               "#[](),".IndexOf(c) >= 0;
    }

    public void SetPixelScale(float scale)
    {
        if (scale == pixelScale || chars == null)
        {
            pixelScale = scale;
            return;
        }
        pixelScale = scale;
        foreach (BitmapFontChar c in chars)
        {
            if (c == null) continue;
            c.xAdvance *= scale;
            c.ScaleKerning(scale);
        }
    }
}

// Every text that names the same descriptor asset shares one font.
public static class BitmapFontRegistry
{
    static BitmapFont[] fonts = new BitmapFont[0];

    // Null for a null asset or a descriptor that cannot be read (the reason is logged once).
    public static BitmapFont GetFont(TextAsset asset)
    {
        if (asset == null) return null;
        for (int i = 0; i < fonts.Length; ++i)
        {
            if (fonts[i].definition != asset) continue;
            if (!Application.isPlaying)
            {
                BitmapFont fresh = Loaded(asset);
                if (fresh != null) fonts[i] = fresh;
            }
            return fonts[i];
        }
        BitmapFont font = Loaded(asset);
        if (font != null) AddFont(font);
        return font;
    }

    static BitmapFont Loaded(TextAsset asset)
    {
        try
        {
            return new BitmapFont(asset);
        }
        catch (BitmapFontFormatException e)
        {
            Debug.LogError(e.Message);
        }
        catch (Exception e)
        {
            Debug.LogError("bitmap font " + asset.name + " cannot be read: " + e.Message);
        }
        return null;
    }

    public static void AddFont(BitmapFont font)
    {
        BitmapFont[] grown = new BitmapFont[fonts.Length + 1];
        Array.Copy(fonts, grown, fonts.Length);
        grown[fonts.Length] = font;
        fonts = grown;
    }

    public static int Count
    {
        get { return fonts.Length; }
    }
}
