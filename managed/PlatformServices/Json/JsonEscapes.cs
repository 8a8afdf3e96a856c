// What the two JSON codecs share character for character: the string escapes both write, the
// \u escape both read (surrogate pairs joined, a lone surrogate as U+FFFD), the run of number
// characters and the 15-digit invariant number text.
using System;
using System.Globalization;
using System.Text;

namespace PlatformServices
{
    static class JsonEscapes
    {
        public enum Escape { Decoded, TooShort, NotHex }

        // Reads the four hex digits at index (just after "\u") and appends their character.
        public static Escape ReadUnicodeEscape(string text, ref int index, StringBuilder builder)
        {
            int code;
            Escape escape = ReadHex4(text, index, out code);
            if (escape != Escape.Decoded) return escape;
            index += 4;
            if (code >= 0xD800 && code <= 0xDBFF)
            {
                // A high surrogate makes a character only with the low surrogate escaped next to it.
                int low;
                if (index + 1 < text.Length && text[index] == '\\' && text[index + 1] == 'u' &&
                    ReadHex4(text, index + 2, out low) == Escape.Decoded && low >= 0xDC00 && low <= 0xDFFF)
                {
                    builder.Append((char)code).Append((char)low);
                    index += 6;
                }
                else
                {
                    builder.Append('\uFFFD');
                }
            }
            else if (code >= 0xDC00 && code <= 0xDFFF)
            {
                builder.Append('\uFFFD');
            }
            else
            {
                builder.Append((char)code);
            }
            return Escape.Decoded;
        }

        // The reader of the bindings: either failure fails the string.
        public static bool AppendUnicodeEscape(string text, ref int index, StringBuilder builder)
        {
            return ReadUnicodeEscape(text, ref index, builder) == Escape.Decoded;
        }

        static Escape ReadHex4(string text, int index, out int code)
        {
            code = 0;
            if (text.Length - index < 4) return Escape.TooShort;
            return int.TryParse(text.Substring(index, 4), NumberStyles.HexNumber, CultureInfo.InvariantCulture,
                                out code)
                       ? Escape.Decoded
                       : Escape.NotHex;
        }

        // The end (exclusive) of the run of digits, signs, points and exponent letters at start.
        public static int FindNumberEnd(string text, int start)
        {
            int end = start;
            while (end < text.Length)
            {
                char c = text[end];
                if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) break;
                ++end;
            }
            return end;
        }

        // Whether WriteString writes anything but the text itself between its quotes.
        public static bool NeedsEscapes(string text)
        {
            for (int i = 0; i < text.Length; ++i)
            {
                char c = text[i];
                if (c < ' ' || c > '~' || c == '"' || c == '\\') return true;
            }
            return false;
        }

        public static void WriteString(string text, StringBuilder builder)
        {
            builder.Append('"');
            // Runs of characters written as they are go in whole, not one by one.
            int plain = 0;
            for (int i = 0; i < text.Length; ++i)
            {
                char c = text[i];
                if (c >= ' ' && c <= '~' && c != '"' && c != '\\') continue;
                if (i > plain) builder.Append(text, plain, i - plain);
                plain = i + 1;
                switch (c)
                {
                    case '"': builder.Append("\\\""); break;
                    case '\\': builder.Append("\\\\"); break;
                    case '\b': builder.Append("\\b"); break;
                    case '\f': builder.Append("\\f"); break;
                    case '\n': builder.Append("\\n"); break;
                    case '\r': builder.Append("\\r"); break;
                    case '\t': builder.Append("\\t"); break;
                    default:
                        builder.Append("\\u");
                        AppendHex4(builder, c);
                        break;
                }
            }
            if (text.Length > plain) builder.Append(text, plain, text.Length - plain);
            builder.Append('"');
        }

        static void AppendHex4(StringBuilder builder, int code)
        {
            const string digits = "0123456789abcdef";
            builder.Append(digits[(code >> 12) & 15]).Append(digits[(code >> 8) & 15])
                   .Append(digits[(code >> 4) & 15]).Append(digits[code & 15]);
        }

        // General format with "." whatever the culture: 5, 0.5, 0.0001, 1E-05, 1E+15. Fifteen
        // significant digits when they read back to the same double, else seventeen, so that a
        // reader gets the value that was written (the largest doubles included, which rounded to
        // fifteen digits lie beyond the range and cannot be read at all).
        public static string FormatNumber(double value)
        {
            // A whole number of up to fifteen digits is its own fifteen-digit text, and reads back
            // exactly. Zero keeps the general path for its sign.
            if (value != 0 && value > -1e15 && value < 1e15 && value == Math.Truncate(value))
                return ((long)value).ToString(CultureInfo.InvariantCulture);
            return FormatGeneral(value);
        }

        static string FormatGeneral(double value)
        {
            string text = value.ToString("G15", CultureInfo.InvariantCulture);
            double back;
            if (double.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out back) && back == value)
                return text;
            return value.ToString("G17", CultureInfo.InvariantCulture);
        }
    }
}
