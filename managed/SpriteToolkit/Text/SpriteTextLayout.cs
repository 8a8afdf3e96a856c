// From the text a SpriteText is given to the text it displays: tabs expanded, colour tags taken
// out as runs of colour, words wrapped to the maximum width with a record of every break the
// layout added, a single line cut to fit with an ellipsis, and the password mask.
using System.Globalization;
using System.Text;
using KorvaEngine;

public partial class SpriteText
{
    // Wrapping state of one layout: the display and source positions of the last white space and
    // the width left on the current line.
    int lastWhite;
    int lastWhiteSource;
    float remaining;
    // The wrapped display of an untagged text as it is built.
    char[] wrapChars = new char[0];
    // The clamped line's characters, read out of the builder.
    char[] clampChars = new char[0];

    public void BuildDisplayText(string s)
    {
        colorRunStarts.Clear();
        tagPositions.Clear();
        colorRunColors.Clear();
        newlineInserts.Clear();
        lastWhite = -1;
        lastWhiteSource = -1;
        if (maxWidthScreenShare > 0 && viewCamera != null)
        {
            Vector3 p0 = viewCamera.ScreenToWorldPoint(new Vector3(0, 0, 0));
            Vector3 p1 = viewCamera.ScreenToWorldPoint(new Vector3(Screen.width, 0, 0));
            maxWidth = Mathf.Abs(p0.x - p1.x) * maxWidthScreenShare * 0.01f / transform.localScale.x;
        }
        text = s;
        if (string.IsNullOrEmpty(s) || font == null)
        {
            plainText = displayText = "";
            return;
        }
        if (s.IndexOf('\t') >= 0) s = s.Replace("\t", tabSpaces);
        // both openers hold a '#': a text without one, most of them, is scanned once, not twice
        if (colorTagsEnabled && s.IndexOf('#') >= 0)
        {
            FindTags(s, ColorTags[0]);
            FindTags(s, ColorTags[1]);
        }
        if (string.IsNullOrEmpty(maskString)) maskString = DefaultMask;
        char mask = maskString[0];
        if (tagPositions.Count == 0)
            BuildUntagged(s, mask);
        else
            BuildTagged(s, mask);
        if (characterColors.Length < displayText.Length)
        {
            Color[] grown = new Color[displayText.Length];
            System.Array.Copy(characterColors, grown, characterColors.Length);
            characterColors = grown;
        }
        if (tagPositions.Count == 0)
        {
            for (int j = 0; j < characterColors.Length; ++j) characterColors[j] = color;
        }
        else
        {
            Color c = color;
            int r = 0;
            for (int j = 0; j < displayText.Length; ++j)
            {
                if (j == colorRunStarts[r])
                {
                    c = colorRunColors[r];
                    r = (r + 1) % colorRunStarts.Count;
                }
                characterColors[j] = c;
            }
        }
        colorsChanged = true;
    }

    void FindTags(string s, string tag)
    {
        for (int at = s.IndexOf(tag, System.StringComparison.Ordinal); at >= 0;
             at = s.IndexOf(tag, at + 1, System.StringComparison.Ordinal))
            tagPositions.Add(at);
    }

    bool Wraps
    {
        get { return maxWidth > 0 && multiline; }
    }

    // Whether preparing a tagged text advances the line-break count.
    protected virtual bool CountsTaggedBreaks
    {
        get { return true; }
    }

    void BuildUntagged(string s, char mask)
    {
        plainText = s;
        displayBuilder.Length = 0;
        if (!Wraps)
        {
            if (multiline)
            {
                displayText = password ? new string(mask, s.Length) : s;
                return;
            }
            // the single-line clamp cuts the builder at its first line feed and masks it after
            displayBuilder.Append(s);
        }
        else
        {
            WrapUntagged(s, mask);
            return;
        }
        if (!multiline) ClampToSingleLine();
        displayText = displayBuilder.ToString();
    }

    // The wrapped display of an untagged text: WrapCharacter's steps for every character in one
    // loop, on a character array and locals instead of the builder and fields (a call and a
    // chunk-walking builder write per character were most of the wrapping's time). The builder
    // is left holding the display, as WrapCharacter leaves it.
    void WrapUntagged(string s, char mask)
    {
        // every character adds itself and at most one line feed
        if (wrapChars.Length < 2 * s.Length) wrapChars = new char[2 * s.Length];
        char[] b = wrapChars;
        int length = 0;
        int white = lastWhite, whiteSource = lastWhiteSource;
        float width = maxWidth, left = width;
        float unit = worldUnitsPerTexel, spacing = characterSpacing;
        bool masked = password;
        BitmapFont f = font;
        int[] low = f.LowSlots;
        BitmapFontChar[] table = f.CharTable;
        ulong[] pairs = f.LowPairs;
        for (int i = 0; i < s.Length; ++i)
        {
            char ch = s[i];
            if (ch < 128 ? ch == ' ' || (ch >= '\t' && ch <= '\r') : char.IsWhiteSpace(ch))
            {
                if (ch == '\n')
                {
                    left = width;
                    ++lineBreakCount;
                }
                white = length;
                whiteSource = i;
            }
            b[length++] = masked && ch != '\n' ? mask : ch;
            // the font's GetChar and GetKerning, written out for characters below 256
            BitmapFontChar glyph;
            if (ch < 256)
            {
                int slot = low[ch];
                glyph = slot >= 0 ? table[slot] : null;
            }
            else
            {
                glyph = f.GetChar(ch);
            }
            float texels = 0;
            if (glyph != null)
            {
                if (i == whiteSource + 1 || i == 0)
                {
                    texels = glyph.xAdvance;
                }
                else
                {
                    char previous = s[i - 1];
                    float kern = 0;
                    if (ch < 256 && previous < 256)
                    {
                        if (pairs != null && (pairs[ch << 2 | previous >> 6] & (1UL << (previous & 63))) != 0)
                            kern = glyph.lowAmounts[glyph.lowOrder[previous]];
                    }
                    else if (glyph.kerning != null)
                    {
                        kern = glyph.GetKerning(previous);
                    }
                    texels = glyph.xAdvance + kern;
                }
            }
            float advance = texels * unit * spacing;
            left -= advance;
            if (left >= 0) continue;
            if (i == white)
            {
                left = width;
            }
            else
            {
                float word = f.GetWidth(b, length, white + 1, i) * unit * spacing;
                left = width - word;
            }
            if (left >= 0)
            {
                if (white >= 0)
                {
                    b[white] = '\n';
                    newlineInserts.Add(new NewlineInsertInfo(whiteSource, 0));
                    ++lineBreakCount;
                }
            }
            else if (length > 0)
            {
                b[length] = b[length - 1];
                b[length - 1] = '\n';
                ++length;
                BitmapFontChar own = f.GetChar(ch);
                float single = (own != null ? own.xAdvance : 0) * unit * spacing;
                left = width - single;
                newlineInserts.Add(new NewlineInsertInfo(i, 1));
                ++lineBreakCount;
            }
        }
        lastWhite = white;
        lastWhiteSource = whiteSource;
        remaining = left;
        displayBuilder.Append(b, 0, length);
        displayText = new string(b, 0, length);
    }

    void BuildTagged(string s, char mask)
    {
        tagPositions.Sort();
        tagPositions.Add(-1);
        displayBuilder.Length = 0;
        plainBuilder.Length = 0;
        remaining = maxWidth;
        bool wraps = Wraps;
        bool counts = CountsTaggedBreaks;
        int k = 0;
        int i = 0;
        while (i < s.Length)
        {
            // a tag inside the body of the one before it was swallowed by it
            while (tagPositions[k] >= 0 && tagPositions[k] < i) ++k;
            if (i == tagPositions[k])
            {
                if (string.CompareOrdinal(s, i, ColorTags[0], 0, ColorTags[0].Length) == 0)
                    i = ReadTag(s, i, ColorTags[0].Length, ')', false);
                else if (string.CompareOrdinal(s, i, ColorTags[1], 0, ColorTags[1].Length) == 0)
                    i = ReadTag(s, i, ColorTags[1].Length, ']', true);
                ++k;
            }
            else if (!wraps)
            {
                int end = tagPositions[k] < 0 ? s.Length : tagPositions[k];
                plainBuilder.Append(s, i, end - i);
                if (!password)
                {
                    displayBuilder.Append(s, i, end - i);
                }
                else
                {
                    for (int j = i; j < end; ++j)
                        if (font.GetChar(s[j]) != null) displayBuilder.Append(mask);
                }
                i = end;
            }
            else
            {
                plainBuilder.Append(s[i]);
                WrapCharacter(s, i, mask, true, counts);
                ++i;
            }
        }
        if (colorRunStarts.Count == 0)
        {
            colorRunStarts.Add(0);
            colorRunColors.Add(color);
        }
        if (!multiline) ClampToSingleLine();
        plainText = plainBuilder.ToString();
        displayText = displayBuilder.ToString();
    }

    // Reads the tag opening at `at` (opener length openerLength, body up to `close` or the end);
    // returns the source index after it.
    int ReadTag(string s, int at, int openerLength, char close, bool hex)
    {
        int i = at + openerLength;
        int closing = s.IndexOf(close, at);
        int m = closing < 0 ? s.Length - i : closing - i;
        colorRunStarts.Add(displayBuilder.Length);
        string body = s.Substring(i, m);
        colorRunColors.Add(hex ? ParseHexColor(body) : ParseDecimalColor(body));
        return i + m + 1;
    }

    float ScaledAdvance(float texels)
    {
        return texels * worldUnitsPerTexel * characterSpacing;
    }

    // One character of a wrapped layout; tagged texts record forced breaks at plain positions.
    void WrapCharacter(string s, int i, char mask, bool tagged, bool counts)
    {
        char ch = s[i];
        // ASCII white space is the space and tab to carriage return; the call is for the rest
        if (ch < 128 ? ch == ' ' || (ch >= '\t' && ch <= '\r') : char.IsWhiteSpace(ch))
        {
            if (ch == '\n')
            {
                remaining = maxWidth;
                if (counts) ++lineBreakCount;
            }
            lastWhite = displayBuilder.Length;
            lastWhiteSource = i;
        }
        displayBuilder.Append(password && ch != '\n' ? mask : ch);
        // GetAdvance and ScaledAdvance written out: three calls a character the JIT does not inline
        BitmapFontChar glyph = font.GetChar(ch);
        float texels = 0;
        if (glyph != null)
            texels = i == lastWhiteSource + 1 || i == 0
                         ? glyph.xAdvance
                         : glyph.xAdvance + (glyph.kerning != null ? glyph.GetKerning(s[i - 1]) : 0);
        float advance = texels * worldUnitsPerTexel * characterSpacing;
        remaining -= advance;
        if (remaining >= 0) return;
        if (i == (tagged ? lastWhiteSource : lastWhite))
            remaining = maxWidth;
        else
            remaining = maxWidth - ScaledAdvance(font.GetWidth(displayBuilder, lastWhite + 1, i));
        if (remaining >= 0)
        {
            if (lastWhite >= 0)
            {
                displayBuilder[lastWhite] = '\n';
                newlineInserts.Add(new NewlineInsertInfo(lastWhiteSource, 0));
                if (counts) ++lineBreakCount;
            }
        }
        else if (displayBuilder.Length > 0)
        {
            displayBuilder.Insert(displayBuilder.Length - 1, '\n');
            remaining = maxWidth - ScaledAdvance(font.GetAdvance(ch));
            if (tagged)
            {
                NewlineInsertInfo record = new NewlineInsertInfo(plainBuilder.Length - 1, 1);
                newlineInserts.Add(record);
                for (int r = colorRunStarts.Count - 1; r >= 0 && colorRunStarts[r] > record.index; --r)
                    ++colorRunStarts[r];
            }
            else
            {
                newlineInserts.Add(new NewlineInsertInfo(i, 1));
            }
            if (counts) ++lineBreakCount;
        }
    }

    // r,g,b,a in the invariant culture, times the base colour; anything else is the base colour.
    public Color ParseDecimalColor(string body)
    {
        string[] parts = body.Split(CommaSeparator);
        if (parts.Length != 4) return color;
        float[] values = new float[4];
        for (int p = 0; p < 4; ++p)
        {
            if (!float.TryParse(parts[p], NumberStyles.Float | NumberStyles.AllowThousands,
                                CultureInfo.InvariantCulture, out values[p]))
                return color;
        }
        return new Color(values[0] * color.r, values[1] * color.g, values[2] * color.b, values[3] * color.a);
    }

    // RRGGBB or RRGGBBAA (a seventh digit alone is ignored), times the base colour.
    public Color ParseHexColor(string body)
    {
        if (body.Length < 6) return color;
        int r, g, b, a = 255;
        if (!HexPair(body, 0, out r) || !HexPair(body, 2, out g) || !HexPair(body, 4, out b)) return color;
        if (body.Length == 8 && !HexPair(body, 6, out a)) return color;
        return new Color(r / 255f * color.r, g / 255f * color.g, b / 255f * color.b, a / 255f * color.a);
    }

    // Two ASCII hexadecimal digits, as the invariant hexadecimal parse reads them, without
    // cutting them out of the body first.
    static bool HexPair(string body, int at, out int value)
    {
        int high = HexDigit(body[at]), low = HexDigit(body[at + 1]);
        value = high < 0 || low < 0 ? 0 : 16 * high + low;
        return high >= 0 && low >= 0;
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Cuts the builder to its first line and to maxWidth with the ellipsis. Prefix widths are
    // summed once, left to right as BitmapFont.GetWidth sums them, so the cut is the one the
    // re-measuring of every shorter prefix finds, in linear time.
    void ClampToSingleLine()
    {
        StringBuilder b = displayBuilder;
        // read from a copy: the builder's indexer walks its chunks for every character
        int length = b.Length;
        if (clampChars.Length < length + Ellipsis.Length)
            clampChars = new char[System.Math.Max(length + Ellipsis.Length, 2 * clampChars.Length)];
        b.CopyTo(0, clampChars, 0, length);
        int feed = System.Array.IndexOf(clampChars, '\n', 0, length);
        if (feed >= 0)
        {
            b.Length = feed;
            b.Append(Ellipsis);
            length = b.Length;
            Ellipsis.CopyTo(0, clampChars, feed, Ellipsis.Length);
        }
        if (maxWidth > 0 && length > 0)
        {
            if (prefixWidths.Length < length + 1) prefixWidths = new float[length + 1];
            font.PrefixWidths(clampChars, length, prefixWidths);
            if (ScaledAdvance(prefixWidths[length]) > maxWidth)
            {
                float e = ScaledAdvance(font.GetWidth(Ellipsis));
                int n = 1;
                for (; n <= length; ++n)
                {
                    float w = ScaledAdvance(prefixWidths[length - n]);
                    if (w + e <= maxWidth || w == 0) break;
                }
                n = System.Math.Min(System.Math.Max(n, 0), length);
                b.Length = length - n;
                b.Append(Ellipsis);
            }
        }
        if (password)
        {
            char mask = maskString[0];
            for (int i = 0; i < b.Length; ++i) b[i] = mask;
        }
    }
}
