// The bindings' reader as first written, kept to hold the reader to the same values, the same
// failures and the same leniency on any text.
using System;
using System.Collections;
using System.Globalization;
using System.Numerics;
using System.Text;

namespace PlatformServicesTests
{
    static class ReaderAsFirstWritten
    {
        const int kMaxDepth = 512;

        enum Token
        {
            None,
            ObjectStart,
            ObjectEnd,
            ArrayStart,
            ArrayEnd,
            Comma,
            Colon,
            String,
            Number,
            True,
            False,
            Null
        }

        // One decode's cursor and its whole-decode failure (a bad number, too deep a document).
        sealed class Reader
        {
            public readonly string text;
            public int index;
            public int depth;
            public bool abandoned;

            public Reader(string text) { this.text = text; }
        }

        // The decoded value, or null when the text is null or its first value cannot be read.
        public static object Decode(string text)
        {
            if (text == null) return null;
            Reader reader = new Reader(text);
            bool failed;
            object value = ReadValue(reader, out failed);
            return failed || reader.abandoned ? null : value;
        }
        // ---- reading

        static void SkipWhitespace(Reader reader)
        {
            string text = reader.text;
            while (reader.index < text.Length)
            {
                char c = text[reader.index];
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
                ++reader.index;
            }
        }

        // The next token after whitespace, without consuming it.
        static Token PeekToken(Reader reader)
        {
            SkipWhitespace(reader);
            string text = reader.text;
            int i = reader.index;
            if (i >= text.Length) return Token.None;
            char c = text[i];
            switch (c)
            {
                case '{': return Token.ObjectStart;
                case '}': return Token.ObjectEnd;
                case '[': return Token.ArrayStart;
                case ']': return Token.ArrayEnd;
                case ',': return Token.Comma;
                case ':': return Token.Colon;
                case '"': return Token.String;
            }
            if (c == '-' || (c >= '0' && c <= '9')) return Token.Number;
            int remaining = text.Length - i;
            if (remaining >= 5 && string.CompareOrdinal(text, i, "false", 0, 5) == 0) return Token.False;
            if (remaining >= 4 && string.CompareOrdinal(text, i, "true", 0, 4) == 0) return Token.True;
            if (remaining >= 4 && string.CompareOrdinal(text, i, "null", 0, 4) == 0) return Token.Null;
            return Token.None;
        }

        // failed: the value could not be read at all (an unexpected token); objects, arrays and
        // strings that stop half-way yield null without failing.
        static object ReadValue(Reader reader, out bool failed)
        {
            failed = false;
            switch (PeekToken(reader))
            {
                case Token.ObjectStart: return ReadObject(reader);
                case Token.ArrayStart: return ReadArray(reader);
                case Token.String: return ReadString(reader);
                case Token.Number: return ReadNumber(reader);
                case Token.True: reader.index += 4; return true;
                case Token.False: reader.index += 5; return false;
                case Token.Null: reader.index += 4; return null;
                default: failed = true; return null;
            }
        }

        static bool Enter(Reader reader)
        {
            if (++reader.depth <= kMaxDepth) return true;
            reader.abandoned = true;
            return false;
        }

        static Hashtable ReadObject(Reader reader)
        {
            if (!Enter(reader)) return null;
            ++reader.index;
            Hashtable result = new Hashtable();
            while (!reader.abandoned)
            {
                Token token = PeekToken(reader);
                if (token == Token.None) break;
                if (token == Token.Comma)
                {
                    ++reader.index;
                    continue;
                }
                if (token == Token.ObjectEnd)
                {
                    ++reader.index;
                    --reader.depth;
                    return result;
                }
                // The key's first character is taken as its opening quote, whatever it is.
                string key = ReadString(reader);
                if (key == null || PeekToken(reader) != Token.Colon) break;
                ++reader.index;
                bool failed;
                object value = ReadValue(reader, out failed);
                if (failed) break;
                result[key] = value;
            }
            --reader.depth;
            return null;
        }

        static ArrayList ReadArray(Reader reader)
        {
            if (!Enter(reader)) return null;
            ++reader.index;
            ArrayList result = new ArrayList();
            while (!reader.abandoned)
            {
                Token token = PeekToken(reader);
                if (token == Token.None) break;
                if (token == Token.Comma)
                {
                    ++reader.index;
                    continue;
                }
                if (token == Token.ArrayEnd)
                {
                    ++reader.index;
                    --reader.depth;
                    return result;
                }
                bool failed;
                object value = ReadValue(reader, out failed);
                if (failed) break;
                result.Add(value);
            }
            --reader.depth;
            return null;
        }

        static string ReadString(Reader reader)
        {
            SkipWhitespace(reader);
            string text = reader.text;
            if (reader.index >= text.Length) return null;
            ++reader.index;  // the opening quote
            StringBuilder builder = new StringBuilder();
            while (reader.index < text.Length)
            {
                char c = text[reader.index++];
                if (c == '"') return builder.ToString();
                if (c != '\\')
                {
                    builder.Append(c);
                    continue;
                }
                if (reader.index >= text.Length) return null;
                char escape = text[reader.index++];
                switch (escape)
                {
                    case '"': builder.Append('"'); break;
                    case '\\': builder.Append('\\'); break;
                    case '/': builder.Append('/'); break;
                    case 'b': builder.Append('\b'); break;
                    case 'f': builder.Append('\f'); break;
                    case 'n': builder.Append('\n'); break;
                    case 'r': builder.Append('\r'); break;
                    case 't': builder.Append('\t'); break;
                    case 'u':
                        if (!AppendUnicodeEscape(text, ref reader.index, builder)) return null;
                        break;
                    default: break;  // an unknown escape drops both characters
                }
            }
            return null;
        }

        static object ReadNumber(Reader reader)
        {
            SkipWhitespace(reader);
            string text = reader.text;
            int start = reader.index;
            int end = FindNumberEnd(text, start);
            reader.index = end;
            double value;
            if (!double.TryParse(text.Substring(start, end - start), NumberStyles.Float, CultureInfo.InvariantCulture,
                                 out value))
            {
                reader.abandoned = true;
                return null;
            }
            // Since changed on purpose: a negative zero keeps its sign, and a whole number is the
            // double nearest to it (the parser, left to itself, may land one step off).
            if (value == 0 && text[start] == '-') return -0.0;
            if (IsWholeNumber(text, start, end))
                return Nearest(BigInteger.Parse(text.Substring(start, end - start), CultureInfo.InvariantCulture),
                               value);
            return value;
        }

        static bool IsWholeNumber(string text, int start, int end)
        {
            if (start < end && text[start] == '-') ++start;
            if (start >= end) return false;
            for (int i = start; i < end; ++i)
                if (text[i] < '0' || text[i] > '9') return false;
            return true;
        }

        // Of the parser's double and its two neighbours, the one nearest to the whole number (on a
        // tie, the one with an even last bit).
        static double Nearest(BigInteger whole, double parsed)
        {
            long bits = BitConverter.DoubleToInt64Bits(parsed);
            double best = parsed;
            BigInteger bestDistance = BigInteger.Abs(new BigInteger(parsed) - whole);
            foreach (long neighbour in new[] { bits - 1, bits + 1 })
            {
                double candidate = BitConverter.Int64BitsToDouble(neighbour);
                if (double.IsInfinity(candidate) || double.IsNaN(candidate) ||
                    Math.Sign(candidate) != Math.Sign(parsed))
                    continue;
                BigInteger distance = BigInteger.Abs(new BigInteger(candidate) - whole);
                if (distance < bestDistance || (distance == bestDistance && (neighbour & 1) == 0))
                {
                    best = candidate;
                    bestDistance = distance;
                }
            }
            return best;
        }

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
    }
}
