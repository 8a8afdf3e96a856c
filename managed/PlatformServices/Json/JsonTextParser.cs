// The JSON reader and writer of the plug-in bindings and their managers: JSON onto the script
// platform's untyped containers (Hashtable, ArrayList, boxed doubles, strings and booleans) and
// back, plus a printer of decoded values for the event loggers.
//
// The reader is lenient where the services' answers rely on it (commas anywhere inside a
// container, literals matched by their letters alone, text after the first value ignored, a
// failed inner container kept as a null member) and strict where leniency would lose data: a
// \u escape is decoded to its character, a malformed number or a document nested deeper than
// kMaxDepth fails the whole decode instead of throwing or exhausting the stack.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;

namespace PlatformServices
{
    public static class JsonTextParser
    {
        // Deeper documents fail to decode: each level is one frame of the reader's recursion on
        // the main thread, whose stack an answer from a service must not be able to exhaust.
        public const int kMaxDepth = 512;

        const int kInitialCapacity = 2000;
        const string kSeparatorLine = "-----";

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

        public static ArrayList DecodeList(string text)
        {
            return Decode(text) as ArrayList;
        }

        public static Hashtable DecodeDictionary(string text)
        {
            return Decode(text) as Hashtable;
        }

        // The JSON text, or null when some value at any depth is not encodable.
        public static string Encode(object value)
        {
            StringBuilder builder = new StringBuilder(kInitialCapacity);
            return WriteValue(value, builder, 0) ? builder.ToString() : null;
        }

        public static void LogValue(object value)
        {
            if (value is ArrayList) LogList((ArrayList)value);
            else if (value is Hashtable) LogDictionary((Hashtable)value);
            else if (value == null) Debug.Log("JSON value: null");
            else Debug.Log("JSON value: " + value);
        }

        // Every dictionary of the list, each followed by the separator line, as one log entry.
        public static void LogList(ArrayList list)
        {
            StringBuilder builder = new StringBuilder();
            foreach (object element in list)
            {
                Hashtable dictionary = element as Hashtable;
                if (dictionary == null) continue;
                AppendDictionary(builder, dictionary, 0);
                builder.Append(kSeparatorLine).Append('\n');
            }
            Debug.Log(builder.ToString());
        }

        public static void LogDictionary(Hashtable dictionary)
        {
            StringBuilder builder = new StringBuilder();
            AppendDictionary(builder, dictionary, 0);
            Debug.Log(builder.ToString());
        }

        static void AppendDictionary(StringBuilder builder, Hashtable dictionary, int indent)
        {
            foreach (DictionaryEntry entry in dictionary)
            {
                builder.Append(' ', indent * 2);
                if (entry.Value is Hashtable || entry.Value is ArrayList)
                {
                    builder.Append(entry.Key).Append(":\n");
                    AppendNested(builder, entry.Value, indent + 1);
                }
                else
                {
                    builder.Append(entry.Key)
                        .Append(": ")
                        .Append(entry.Value == null ? "null" : entry.Value.ToString())
                        .Append('\n');
                }
            }
        }

        static void AppendNested(StringBuilder builder, object value, int indent)
        {
            Hashtable dictionary = value as Hashtable;
            if (dictionary != null)
            {
                AppendDictionary(builder, dictionary, indent);
                return;
            }
            foreach (object element in (ArrayList)value)
            {
                if (element is Hashtable || element is ArrayList) AppendNested(builder, element, indent);
                builder.Append(' ', indent * 2).Append(kSeparatorLine).Append('\n');
            }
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
            // A string without escapes is the text between its quotes.
            int start = reader.index;
            int end = start;
            while (end < text.Length)
            {
                char c = text[end];
                if (c == '"')
                {
                    reader.index = end + 1;
                    return text.Substring(start, end - start);
                }
                if (c == '\\') break;
                ++end;
            }
            reader.index = end;
            if (end >= text.Length) return null;
            StringBuilder builder = new StringBuilder();
            builder.Append(text, start, end - start);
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
                        if (!JsonEscapes.AppendUnicodeEscape(text, ref reader.index, builder)) return null;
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
            int end = JsonEscapes.FindNumberEnd(text, start);
            reader.index = end;
            // Up to fifteen digits alone, with a minus sign before a number that is not zero, are
            // read exactly as a whole number; everything else is the parser's.
            int digits = start < end && text[start] == '-' ? start + 1 : start;
            if (end > digits && end - digits <= 15 && (digits == start || text[digits] != '0'))
            {
                long whole = 0;
                int i = digits;
                while (i < end)
                {
                    char c = text[i];
                    if (c < '0' || c > '9') break;
                    whole = whole * 10 + (c - '0');
                    ++i;
                }
                if (i == end) return (double)(digits == start ? whole : -whole);
            }
            double value;
            if (!JsonEscapes.ParseNumber(text, start, end, NumberStyles.Float, out value))
            {
                reader.abandoned = true;
                return null;
            }
            return value;
        }

        // ---- writing

        static bool WriteValue(object value, StringBuilder builder, int depth)
        {
            return JsonWriter.WriteValue(value, builder, depth, kMaxDepth, JsonWriter.Form.Bindings);
        }
    }
}
