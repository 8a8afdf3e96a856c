// The JSON codec of the player-services facade: result texts into Hashtable, ArrayList, double,
// string, bool and null, with a success flag in place of null results, and those six kinds
// (numbers by their invariant text) back into JSON. Not interchangeable with JsonTextParser:
// this reader accepts missing commas, reports every failure through the flag, and the writer
// refuses generic collections.
//
// Decode never throws: a surrogate escape becomes its character when paired and U+FFFD when
// alone, and a document nested deeper than kMaxDepth fails with success false.
using System.Collections;
using System.Globalization;
using System.Text;

namespace PlatformServices
{
    public static class JsonValueCodec
    {
        public const int kMaxDepth = 512;

        public const int TokenNone = 0;
        public const int TokenObjectOpen = 1;
        public const int TokenObjectClose = 2;
        public const int TokenArrayOpen = 3;
        public const int TokenArrayClose = 4;
        public const int TokenColon = 5;
        public const int TokenComma = 6;
        public const int TokenString = 7;
        public const int TokenNumber = 8;
        public const int TokenTrue = 9;
        public const int TokenFalse = 10;
        public const int TokenNull = 11;

        const int kBuilderCapacity = 2000;

        public static object Decode(string text)
        {
            bool success;
            return Decode(text, out success);
        }

        public static object Decode(string text, out bool success)
        {
            success = true;
            if (text == null) return null;
            int index = 0;
            int depth = 0;
            return ReadValue(text, ref index, ref success, ref depth);
        }

        // The JSON text, or null when the value holds a kind the writer does not take.
        public static string Encode(object value)
        {
            // A single text needs little more than its own length: the services facade encodes
            // every text argument on its own, and a 2000-character buffer each time would be most
            // of a request's cost.
            string text = value as string;
            if (text != null && !JsonEscapes.NeedsEscapes(text)) return string.Concat("\"", text, "\"");
            StringBuilder builder = new StringBuilder(text != null ? text.Length + 16 : kBuilderCapacity);
            return WriteValue(value, builder, 0) ? builder.ToString() : null;
        }

        // ---- reading

        static void SkipWhitespace(string text, ref int index)
        {
            while (index < text.Length)
            {
                char c = text[index];
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
                ++index;
            }
        }

        public static int TakeToken(string text, ref int index)
        {
            SkipWhitespace(text, ref index);
            if (index >= text.Length) return TokenNone;
            char c = text[index++];
            switch (c)
            {
                case '{': return TokenObjectOpen;
                case '}': return TokenObjectClose;
                case '[': return TokenArrayOpen;
                case ']': return TokenArrayClose;
                case ',': return TokenComma;
                case '"': return TokenString;
                case ':': return TokenColon;
            }
            if (c == '-' || (c >= '0' && c <= '9')) return TokenNumber;
            --index;
            int remaining = text.Length - index;
            if (remaining >= 5 && string.CompareOrdinal(text, index, "false", 0, 5) == 0)
            {
                index += 5;
                return TokenFalse;
            }
            if (remaining >= 4 && string.CompareOrdinal(text, index, "true", 0, 4) == 0)
            {
                index += 4;
                return TokenTrue;
            }
            if (remaining >= 4 && string.CompareOrdinal(text, index, "null", 0, 4) == 0)
            {
                index += 4;
                return TokenNull;
            }
            return TokenNone;
        }

        public static int PeekToken(string text, int index)
        {
            return TakeToken(text, ref index);
        }

        static object ReadValue(string text, ref int index, ref bool success, ref int depth)
        {
            switch (PeekToken(text, index))
            {
                case TokenString: return ReadString(text, ref index, ref success);
                case TokenNumber: return ReadNumber(text, ref index, ref success);
                case TokenObjectOpen: return ReadObject(text, ref index, ref success, ref depth);
                case TokenArrayOpen: return ReadArray(text, ref index, ref success, ref depth);
                case TokenTrue: TakeToken(text, ref index); return true;
                case TokenFalse: TakeToken(text, ref index); return false;
                case TokenNull: TakeToken(text, ref index); return null;
                default: success = false; return null;
            }
        }

        const int StepFailed = 0;
        const int StepClosed = 1;
        const int StepElement = 2;

        // Takes a container's opening token, one level deeper; past kMaxDepth the decode fails.
        static bool EnterContainer(string text, ref int index, ref bool success, ref int depth)
        {
            if (++depth > kMaxDepth)
            {
                success = false;
                return false;
            }
            TakeToken(text, ref index);
            return true;
        }

        // The next step inside a container: commas are taken and passed over, the closing token is
        // taken (one level up again), and the end of the text fails the decode; anything else
        // starts an element.
        static int NextInContainer(string text, ref int index, ref bool success, ref int depth, int closeToken)
        {
            while (true)
            {
                int token = PeekToken(text, index);
                if (token == TokenNone)
                {
                    success = false;
                    return StepFailed;
                }
                if (token == TokenComma)
                {
                    TakeToken(text, ref index);
                    continue;
                }
                if (token == closeToken)
                {
                    TakeToken(text, ref index);
                    --depth;
                    return StepClosed;
                }
                return StepElement;
            }
        }

        static Hashtable ReadObject(string text, ref int index, ref bool success, ref int depth)
        {
            if (!EnterContainer(text, ref index, ref success, ref depth)) return null;
            Hashtable table = new Hashtable();
            while (true)
            {
                int step = NextInContainer(text, ref index, ref success, ref depth, TokenObjectClose);
                if (step == StepFailed) return null;
                if (step == StepClosed) return table;
                string name = ReadString(text, ref index, ref success);
                if (!success) return null;
                if (TakeToken(text, ref index) != TokenColon)
                {
                    success = false;
                    return null;
                }
                object value = ReadValue(text, ref index, ref success, ref depth);
                if (!success) return null;
                table[name] = value;
            }
        }

        static ArrayList ReadArray(string text, ref int index, ref bool success, ref int depth)
        {
            if (!EnterContainer(text, ref index, ref success, ref depth)) return null;
            ArrayList list = new ArrayList();
            while (true)
            {
                int step = NextInContainer(text, ref index, ref success, ref depth, TokenArrayClose);
                if (step == StepFailed) return null;
                if (step == StepClosed) return list;
                object value = ReadValue(text, ref index, ref success, ref depth);
                if (!success) return null;
                list.Add(value);
            }
        }

        static string ReadString(string text, ref int index, ref bool success)
        {
            // A builder of its own default size: one of the writer's 2000 characters for every
            // string read cost a document two hundred times its size in garbage.
            StringBuilder builder = new StringBuilder();
            SkipWhitespace(text, ref index);
            if (index < text.Length) ++index;  // the opening quote, taken unchecked
            while (index < text.Length)
            {
                char c = text[index++];
                if (c == '"') return builder.ToString();
                if (c != '\\')
                {
                    builder.Append(c);
                    continue;
                }
                if (index >= text.Length) break;
                char escape = text[index++];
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
                        JsonEscapes.Escape result = JsonEscapes.ReadUnicodeEscape(text, ref index, builder);
                        if (result == JsonEscapes.Escape.TooShort)
                        {
                            success = false;
                            return null;
                        }
                        if (result == JsonEscapes.Escape.NotHex)
                        {
                            success = false;
                            return "";
                        }
                        break;
                    default: break;  // dropped with its backslash
                }
            }
            success = false;
            return null;
        }

        static double ReadNumber(string text, ref int index, ref bool success)
        {
            SkipWhitespace(text, ref index);
            int end = JsonEscapes.FindNumberEnd(text, index);
            double value;
            if (!JsonEscapes.ParseNumber(text, index, end, NumberStyles.Any, out value))
            {
                success = false;
                value = 0;
            }
            index = end;
            return value;
        }

        // ---- writing

        static bool WriteValue(object value, StringBuilder builder, int depth)
        {
            return JsonWriter.WriteValue(value, builder, depth, kMaxDepth, JsonWriter.Form.Facade);
        }

        public static bool LooksNumeric(object value)
        {
            double number;
            return JsonWriter.LooksNumeric(value, out number);
        }
    }
}
