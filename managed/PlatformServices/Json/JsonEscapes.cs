// What the two JSON codecs share character for character: the string escapes both write, the
// \u escape both read (surrogate pairs joined, a lone surrogate as U+FFFD), the run of number
// characters, the exact reading of whole numbers and of a negative zero, and the 15-digit
// invariant number text.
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

        // The number of a run of number characters as the invariant culture reads it with styles,
        // except where that reading is not the nearest double: a whole number of more than fifteen
        // digits (the runtime's parser may land one step off) is read exactly, and a negative
        // number that reads as zero keeps its sign. False when the run is not a number.
        public static bool ParseNumber(string text, int start, int end, NumberStyles styles, out double value)
        {
            if (end - start > 15 && TryReadWholeNumber(text, start, end, out value)) return true;
            if (!double.TryParse(text.Substring(start, end - start), styles, CultureInfo.InvariantCulture, out value))
                return false;
            if (value == 0 && start < end && text[start] == '-') value = -0.0;
            return true;
        }

        // An optional minus sign and digits only, read as the nearest double (ties to even); false
        // for any other text and for a number beyond the largest double, which is no number.
        public static bool TryReadWholeNumber(string text, int start, int end, out double value)
        {
            value = 0;
            int i = start;
            bool negative = i < end && text[i] == '-';
            if (negative) ++i;
            if (i >= end) return false;
            for (int k = i; k < end; ++k)
                if (text[k] < '0' || text[k] > '9') return false;
            while (i < end - 1 && text[i] == '0') ++i;
            // 310 digits and more lie beyond the largest double.
            if (end - i > 309) return false;
            // The digits as a number in 32-bit limbs, lowest first, nine digits at a time.
            uint[] limbs = new uint[(end - i) / 9 + 2];
            int used = 1;
            while (i < end)
            {
                int take = Math.Min(9, end - i);
                uint chunk = 0, scale = 1;
                for (int k = 0; k < take; ++k)
                {
                    chunk = chunk * 10 + (uint)(text[i + k] - '0');
                    scale *= 10;
                }
                i += take;
                ulong carry = chunk;
                for (int k = 0; k < used; ++k)
                {
                    ulong product = (ulong)limbs[k] * scale + carry;
                    limbs[k] = (uint)product;
                    carry = product >> 32;
                }
                if (carry != 0) limbs[used++] = (uint)carry;
            }
            while (used > 1 && limbs[used - 1] == 0) --used;
            int top = 31;
            while (top > 0 && (limbs[used - 1] >> top) == 0) --top;
            int bits = (used - 1) * 32 + top + 1;
            double magnitude;
            if (bits <= 64)
            {
                ulong whole = used > 1 ? ((ulong)limbs[1] << 32) | limbs[0] : limbs[0];
                magnitude = ToDouble(whole);
            }
            else
            {
                // The top 64 bits, with any bit below them kept as the lowest bit: enough for the
                // rounding to 53 bits to come out as the whole number's would.
                int shift = bits - 64;
                ulong head = 0;
                for (int b = 63; b >= 0; --b)
                {
                    int at = shift + b;
                    if (((limbs[at >> 5] >> (at & 31)) & 1) != 0) head |= 1UL << b;
                }
                bool below = false;
                for (int at = 0; at < shift && !below; ++at) below = ((limbs[at >> 5] >> (at & 31)) & 1) != 0;
                if (below) head |= 1;
                magnitude = ToDouble(head) * BitConverter.Int64BitsToDouble((long)(1023 + shift) << 52);
                if (double.IsInfinity(magnitude)) return false;
            }
            value = negative ? -magnitude : magnitude;
            return true;
        }

        // The nearest double (ties to even): the runtime's conversion of an unsigned number from
        // 2^63 up rounds twice and may land one step off.
        public static double ToDouble(ulong whole)
        {
            if (whole < 1UL << 63) return (long)whole;
            return (double)(long)((whole >> 1) | (whole & 1)) * 2.0;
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
            // exactly. A negative zero keeps its sign, which the general format drops.
            if (value != 0 && value > -1e15 && value < 1e15 && value == Math.Truncate(value))
                return ((long)value).ToString(CultureInfo.InvariantCulture);
            if (value == 0) return BitConverter.DoubleToInt64Bits(value) < 0 ? "-0" : "0";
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
