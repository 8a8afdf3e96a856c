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
        if (colorTagsEnabled && s.IndexOf('#') >= 0) FindAllTags(s);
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
            FillRunColours();
        }
        colorsChanged = true;
    }

    // Each character's colour, run by run. Tags back to back start their runs at the same
    // position: they are taken in order, so the last of them colours the characters after it,
    // and the runs after them still begin where they start (taking one run per position left
    // every later run unread, the rest of the text in the first tag's colour). The next run's
    // start is kept in a local: a list read per character was most of the fill of a long tagged
    // text. (In a method of its own, so that the JIT keeps BuildDisplayText's fill of an untagged
    // text as it was.)
    void FillRunColours()
    {
        Color[] colours = characterColors;
        Color c = color;
        int r = 0;
        int runs = colorRunStarts.Count;
        int next = colorRunStarts[0];
        int length = displayText.Length;
        for (int j = 0; j < length; ++j)
        {
            if (j == next)
            {
                do
                {
                    c = colorRunColors[r];
                    ++r;
                } while (r < runs && colorRunStarts[r] == j);
                next = r < runs ? colorRunStarts[r] : -1;
            }
            colours[j] = c;
        }
    }

    // The tag places in ascending order.
    void FindAllTags(string s)
    {
        if (DefaultOpeners)
        {
            FindDefaultTags(s);
        }
        else
        {
            FindTags(s, ColorTags[0]);
            FindTags(s, ColorTags[1]);
            tagPositions.Sort();
        }
    }

    void FindTags(string s, string tag)
    {
        for (int at = s.IndexOf(tag, System.StringComparison.Ordinal); at >= 0;
             at = s.IndexOf(tag, at + 1, System.StringComparison.Ordinal))
            tagPositions.Add(at);
    }

    // Whether the openers are still the default ones (the same strings), the two the tag scan
    // below knows.
    static bool DefaultOpeners
    {
        get { return (object)ColorTags[0] == (object)RgbOpener && (object)ColorTags[1] == (object)HexOpener; }
    }

    // Both default openers hold a '#': each '#' is looked at once, for a "[#" that ends at it and
    // a "#rgb(" that starts at it. A '#' cannot end one "[#" and also start one before the next
    // '#', so the positions come out in ascending order, as the sort leaves the two searches'.
    void FindDefaultTags(string s)
    {
        int n = s.Length;
        for (int p = s.IndexOf('#'); p >= 0; p = p + 1 < n ? s.IndexOf('#', p + 1) : -1)
        {
            if (p > 0 && s[p - 1] == '[') tagPositions.Add(p - 1);
            if (p + 4 < n && s[p + 1] == 'r' && s[p + 2] == 'g' && s[p + 3] == 'b' && s[p + 4] == '(')
                tagPositions.Add(p);
        }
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
        if (s.Length >= RunWrapMinimum && !password && lastWhite < 0 && lastWhiteSource < 0 && WrapUntaggedInRuns(s))
            return;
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
            left = BreakLine(b, ref length, i, ch, white, whiteSource, f, width, unit, spacing);
        }
        lastWhite = white;
        lastWhiteSource = whiteSource;
        remaining = left;
        displayBuilder.Append(b, 0, length);
        displayText = new string(b, 0, length);
    }

    // Below this length a text wraps in the loop above: filling the advance table would be
    // much of the work.
    const int RunWrapMinimum = 32;
    static readonly byte[] WhiteBelow256 = WhiteTable();
    // The scaled advance of every character below 256 without kerning, and of each character
    // of the text being wrapped (made at the first wrap of a long text).
    float[] lowAdvances;
    float[] wrapAdvances;
    // The characters whose pair with the one before kerns.
    int[] wrapKerned;
    // Per character below 256: 1 where it kerns after some character, 2 for the line feed.
    byte[] wrapClasses;

    static byte[] WhiteTable()
    {
        byte[] white = new byte[256];
        for (int c = 0; c < 256; ++c)
        {
            char ch = (char)c;
            white[c] = (byte)((ch < 128 ? ch == ' ' || (ch >= '\t' && ch <= '\r') : char.IsWhiteSpace(ch)) ? 1 : 0);
        }
        return white;
    }

    // What the advances of a text allow the subtraction: none is below zero or NaN (Falls), and
    // each is a whole number from 0 to 65536 (Whole).
    const int Falls = 1, Whole = 2;

    static unsafe int KindOf(float a)
    {
        if (!(a >= 0)) return 0;
        if (a <= 65536 && (float)(int)a == a && *(int*)&a != int.MinValue) return Falls | Whole;
        return Falls;
    }

    // The scaled advance of each character from `from` to `to` (below 256) without kerning, as
    // the loop computes it: -1 at an advance of minus zero, else what they allow. This and the
    // loops below are methods of their own, so that the runtime keeps their few locals in
    // registers.
    static unsafe int ScaledAdvances(int* low, BitmapFontChar[] table, float unit, float spacing, float* own,
                                     int from, int to)
    {
        int kind = Falls | Whole;
        for (int c = from; c < to; ++c)
        {
            int slot = low[c];
            float texels = 0;
            if (slot >= 0)
            {
                float x = table[slot].xAdvance;
                if (*(int*)&x == int.MinValue) return -1;
                texels = x;
            }
            float a = texels * unit * spacing;
            own[c] = a;
            // KindOf, written out
            if (!(a >= 0))
                kind = 0;
            else if (!(a <= 65536 && (float)(int)a == a && *(int*)&a != int.MinValue))
                kind &= Falls;
        }
        return kind;
    }

    // Each character's advance from the table (read at the character's low byte); the first
    // line feed's index in *feed (left as it is where there is none); in `hits` each i whose
    // pair with the character before kerns, their number in *count. `classes` marks the
    // characters that kern after any (1) and the line feed (2). Returns the characters' bits
    // or'ed: from 256 on the advances are not the text's.
    static unsafe int Advances(char* text, int n, float* own, float* advance, byte* classes, ulong* kerned,
                               int* hits, int* count, int* feed)
    {
        int all = 0, found = 0;
        // walked by pointers: the runtime does not fold an index into the addressing
        char* at = text;
        char* end = text + n;
        float* to = advance;
        for (; at < end; ++at, ++to)
        {
            int ch = *at;
            all |= ch;
            *to = own[ch & 255];
            int kind = classes[ch & 255];
            if (kind == 0) continue;
            int i = (int)(at - text);
            if ((kind & 2) != 0 && ch == '\n' && *feed < 0) *feed = i;
            if ((kind & 1) == 0 || i == 0 || ch >= 256) continue;
            int previous = at[-1];
            if (previous < 256 && (kerned[ch << 2 | previous >> 6] & (1UL << (previous & 63))) != 0)
                hits[found++] = i;
        }
        *count = found;
        return all;
    }

    // Subtracts the advances from `from` on from the width left, up to the first that leaves it
    // below zero (or NaN), whose index it returns, or to `end`. Where the advances are whole
    // numbers and the width left is one below 2^23, every difference is exact, so the sum of the
    // advances is compared instead, in integers. Else, eight at a time while the line holds them:
    // where no advance is below zero (Falls), the width left after the eighth is the least, and
    // each step is the loop's own single-precision subtraction, only kept in a register.
    static unsafe int Subtract(float* advance, int from, int end, ref float left, int kind)
    {
        float l = left;
        int i = from;
        if ((kind & Whole) != 0 && l >= 1 && l < 8388608f && (float)(int)l == l)
        {
            int sum;
            i = SumUpTo(advance, i, end, (int)l, &sum);
            left = l - sum;
            return i;
        }
        if ((kind & Falls) != 0)
        {
            for (; i + 8 <= end; i += 8)
            {
                float after = l - advance[i] - advance[i + 1] - advance[i + 2] - advance[i + 3] - advance[i + 4] -
                              advance[i + 5] - advance[i + 6] - advance[i + 7];
                if (!(after >= 0)) break;
                l = after;
            }
            if (i + 4 <= end)
            {
                float after = l - advance[i] - advance[i + 1] - advance[i + 2] - advance[i + 3];
                if (after >= 0)
                {
                    l = after;
                    i += 4;
                }
            }
        }
        for (; i < end; ++i)
        {
            l -= advance[i];
            if (!(l >= 0)) break;
        }
        left = l;
        return i;
    }

    // The whole advances from `from` on summed up to the first that takes the sum beyond
    // `budget`, whose index it returns (or `end`), the sum in *total.
    static unsafe int SumUpTo(float* advance, int from, int end, int budget, int* total)
    {
        int sum = 0, i = from;
        for (; i < end; ++i)
        {
            sum += (int)advance[i];
            if (sum > budget) break;
        }
        *total = sum;
        return i;
    }

    // WrapUntagged's result in passes, for a text all below 256 and a font without an advance of
    // minus zero (which the loop's "+ kerning" turns into plus zero): each character's scaled
    // advance, computed as the loop computes it (the plain ones from a table, then the kerned
    // pairs), and then the width left on the line, which between breaks and line feeds is only
    // subtracted from; the display is copied in runs, and the breaks take the loop's steps in
    // its order. False, with nothing changed, where the loop must wrap the text.
    unsafe bool WrapUntaggedInRuns(string s)
    {
        int n = s.Length;
        BitmapFont f = font;
        int[] low = f.LowSlots;
        BitmapFontChar[] table = f.CharTable;
        ulong[] pairs = f.LowPairs;
        float unit = worldUnitsPerTexel, spacing = characterSpacing;
        if (lowAdvances == null)
        {
            lowAdvances = new float[256];
            wrapClasses = new byte[256];
            wrapAdvances = new float[0];
        }
        if (wrapAdvances.Length < n)
        {
            wrapAdvances = new float[System.Math.Max(n, 2 * wrapAdvances.Length)];
            wrapKerned = new int[wrapAdvances.Length];
        }
        float[] advances = wrapAdvances;
        // what the advances allow the subtraction
        int kind;
        // the first line feed, then the next once passed (-1: none left)
        int feed = -1;
        byte[] classes = wrapClasses;
        byte[] seconds = f.LowSeconds;
        if (seconds != null)
            System.Buffer.BlockCopy(seconds, 0, classes, 0, 256);
        else
            System.Array.Clear(classes, 0, 256);
        classes['\n'] |= 2;
        fixed (char* text = s)
        fixed (float* advance = advances, own = lowAdvances)
        fixed (int* slots = low, hit = wrapKerned)
        fixed (byte* kinds = classes)
        fixed (ulong* kerned = pairs)
        {
            // most texts are ASCII: the table's upper half is filled only for a text that needs it
            int scaled = ScaledAdvances(slots, table, unit, spacing, own, 0, 128);
            if (scaled < 0) return false;
            int count;
            int all = Advances(text, n, own, advance, kinds, kerned, hit, &count, &feed);
            if (all >= 256) return false;
            if (all >= 128)
            {
                int upper = ScaledAdvances(slots, table, unit, spacing, own, 128, 256);
                if (upper < 0) return false;
                scaled &= upper;
                feed = -1;
                Advances(text, n, own, advance, kinds, kerned, hit, &count, &feed);
            }
            kind = scaled;
            // the kerned pairs count but where white space is followed by a character that is not
            byte[] isWhite = WhiteBelow256;
            for (int k = 0; k < count; ++k)
            {
                int i = hit[k];
                int ch = text[i], previous = text[i - 1];
                if ((isWhite[previous] != 0 && isWhite[ch] == 0) || low[ch] < 0) continue;
                BitmapFontChar glyph = table[low[ch]];
                float texels = glyph.xAdvance + glyph.lowAmounts[glyph.lowOrder[previous]];
                float a = texels * unit * spacing;
                advance[i] = a;
                kind &= KindOf(a);
            }
        }
        if (wrapChars.Length < 2 * n) wrapChars = new char[2 * n];
        char[] b = wrapChars;
        int length = 0, copied = 0;
        int white = lastWhite, whiteSource = lastWhiteSource;
        // white space is looked for up to `scanned`; every break inserted so far is at or before it
        int scanned = -1, inserted = 0;
        float width = maxWidth, left = width;
        fixed (float* advance = advances)
        fixed (byte* isWhite = WhiteBelow256)
        {
            for (int start = 0; start < n;)
            {
                if (feed >= 0 && feed < start) feed = s.IndexOf('\n', start);
                int end = feed < 0 ? n : feed;
                int i = Subtract(advance, start, end, ref left, kind);
                if (i == end)
                {
                    if (feed < 0) break;
                    // the line feed: white space that starts the line again
                    s.CopyTo(copied, b, length, feed + 1 - copied);
                    length += feed + 1 - copied;
                    copied = feed + 1;
                    left = width;
                    ++lineBreakCount;
                    white = length - 1;
                    whiteSource = feed;
                    scanned = feed;
                    left -= advance[feed];
                    if (left >= 0)
                    {
                        start = feed + 1;
                        continue;
                    }
                }
                else
                {
                    s.CopyTo(copied, b, length, i + 1 - copied);
                    length += i + 1 - copied;
                    copied = i + 1;
                    for (int k = i; k > scanned; --k)
                        if (isWhite[s[k]] != 0)
                        {
                            whiteSource = k;
                            white = k + inserted;
                            break;
                        }
                    scanned = i;
                }
                int before = length;
                left = BreakLine(b, ref length, i, s[i], white, whiteSource, f, width, unit, spacing);
                inserted += length - before;
                start = i + 1;
            }
        }
        s.CopyTo(copied, b, length, n - copied);
        length += n - copied;
        lastWhite = white;
        lastWhiteSource = whiteSource;
        remaining = left;
        displayBuilder.Append(b, 0, length);
        displayText = new string(b, 0, length);
        return true;
    }

    // The step after character i (ch, already in b) overflowed the line: when the word since the
    // last white space fits a line alone, that white space becomes the line feed; otherwise a line
    // feed goes in before the character, which then starts the line alone. Returns the width left
    // of the new line. Breaks are rare beside the characters, so both wrap loops share this step.
    float BreakLine(char[] b, ref int length, int i, char ch, int white, int whiteSource, BitmapFont f,
                    float width, float unit, float spacing)
    {
        float left;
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
        return left;
    }

    void BuildTagged(string s, char mask)
    {
        if (multiline && !password && !Wraps && DefaultOpeners)
        {
            BuildTaggedLines(s);
            return;
        }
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
                    i = ReadTag(s, i, ColorTags[0].Length, ')', false, displayBuilder.Length);
                else if (string.CompareOrdinal(s, i, ColorTags[1], 0, ColorTags[1].Length) == 0)
                    i = ReadTag(s, i, ColorTags[1].Length, ']', true, displayBuilder.Length);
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

    // BuildTagged for a text shown as it is, on several lines and not wrapped, with the default
    // openers: the display is the plain text, copied in runs between the tags into one array and
    // made into one string for both (the two builders' appends and copies were most of a short
    // tagged text's preparation).
    void BuildTaggedLines(string s)
    {
        displayBuilder.Length = 0;
        plainBuilder.Length = 0;
        if (wrapChars.Length < s.Length) wrapChars = new char[System.Math.Max(s.Length, 2 * wrapChars.Length)];
        char[] b = wrapChars;
        int length = 0;
        int tags = tagPositions.Count;
        int k = 0;
        int next = tagPositions[0];
        int i = 0;
        while (i < s.Length)
        {
            if (i == next)
            {
                // a '#' here opens "#rgb(", a '[' opens "[#"
                if (s[i] == '#')
                    i = ReadTag(s, i, RgbOpener.Length, ')', false, length);
                else
                    i = ReadTag(s, i, HexOpener.Length, ']', true, length);
                // a tag inside the body of the one before it was swallowed by it
                while (++k < tags && tagPositions[k] < i) {}
                next = k < tags ? tagPositions[k] : -1;
            }
            else
            {
                int end = next < 0 ? s.Length : next;
                s.CopyTo(i, b, length, end - i);
                length += end - i;
                i = end;
            }
        }
        if (colorRunStarts.Count == 0)
        {
            colorRunStarts.Add(0);
            colorRunColors.Add(color);
        }
        plainText = displayText = new string(b, 0, length);
    }

    // Reads the tag opening at `at` (opener length openerLength, body up to `close` or the end)
    // as the colour from the display position `displayLength` on; returns the source index
    // after it.
    int ReadTag(string s, int at, int openerLength, char close, bool hex, int displayLength)
    {
        int i = at + openerLength;
        int closing = s.IndexOf(close, at);
        int m = closing < 0 ? s.Length - i : closing - i;
        colorRunStarts.Add(displayLength);
        colorRunColors.Add(hex ? ParseHexColor(s, i, m) : ParseDecimalColor(s.Substring(i, m)));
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
        return ParseHexColor(body, 0, body.Length);
    }

    // The body of `length` characters from `start` of s, read where it stands.
    Color ParseHexColor(string s, int start, int length)
    {
        if (length < 6) return color;
        int r, g, b, a = 255;
        if (!HexPair(s, start, out r) || !HexPair(s, start + 2, out g) || !HexPair(s, start + 4, out b)) return color;
        if (length == 8 && !HexPair(s, start + 6, out a)) return color;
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
