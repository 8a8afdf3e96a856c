// The one JSON writer of the platform services, for the two forms its callers write: the plug-in
// bindings' form (JsonTextParser: also arrays, chars and string-to-string dictionaries; numbers by
// their type; null at any depth) and the player-services facade's form (JsonValueCodec: numbers as
// any value whose text reads as one in the current culture; nothing past the depth limit, null
// included). Both write objects and arrays with ", " between members and fail on a value they
// cannot write.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace PlatformServices
{
    static class JsonWriter
    {
        public enum Form
        {
            Bindings,
            Facade,
        }

        public static bool WriteValue(object value, StringBuilder builder, int depth, int maxDepth, Form form)
        {
            bool bindings = form == Form.Bindings;
            if (value == null && bindings)
            {
                builder.Append("null");
                return true;
            }
            if (depth > maxDepth) return false;
            // Most numbers a document holds are doubles, which both forms write as themselves:
            // they are answered before the walk through every other kind.
            if (value is double)
            {
                builder.Append(JsonEscapes.FormatNumber((double)value));
                return true;
            }
            string text = value as string;
            if (text != null)
            {
                JsonEscapes.WriteString(text, builder);
                return true;
            }
            if (bindings && value is Array)
                return WriteArray(new ArrayList((Array)value), builder, depth, maxDepth, form);
            if (bindings && value is char)
            {
                JsonEscapes.WriteString(((char)value).ToString(), builder);
                return true;
            }
            Hashtable table = value as Hashtable;
            if (table != null) return WriteObject(table, builder, depth, maxDepth, form);
            Dictionary<string, string> texts = bindings ? value as Dictionary<string, string> : null;
            if (texts != null)
            {
                WriteTexts(texts, builder);
                return true;
            }
            ArrayList list = value as ArrayList;
            if (list != null) return WriteArray(list, builder, depth, maxDepth, form);
            double number;
            if (bindings ? IsNumberType(value, out number) : LooksNumeric(value, out number))
            {
                builder.Append(JsonEscapes.FormatNumber(number));
                return true;
            }
            if (value is bool)
            {
                builder.Append((bool)value ? "true" : "false");
                return true;
            }
            if (value == null)
            {
                builder.Append("null");
                return true;
            }
            return false;
        }

        // A value of one of the built-in number types (the bindings' numbers), as a double.
        static bool IsNumberType(object value, out double number)
        {
            number = 0;
            if (!(value is sbyte || value is byte || value is short || value is ushort || value is int ||
                  value is uint || value is long || value is ulong || value is float || value is double))
                return false;
            // The nearest double: the runtime's conversion of the largest unsigned numbers may land
            // one step off.
            number = value is ulong ? JsonEscapes.ToDouble((ulong)value)
                                    : Convert.ToDouble(value, CultureInfo.InvariantCulture);
            return true;
        }

        // Whether the value's text form reads as a number in the current culture (the number read).
        public static bool LooksNumeric(object value, out double number)
        {
            number = 0;
            if (value == null) return false;
            // A double is its own number: its text form keeps only fifteen digits, which may not
            // be the same value or (near the largest doubles) not parse at all.
            if (value is double)
            {
                number = (double)value;
                return true;
            }
            string text = value.ToString();
            if (!double.TryParse(text, NumberStyles.Any, CultureInfo.CurrentCulture, out number)) return false;
            // A whole number's text (an integer type's, a decimal's) is read exactly: the parser
            // may land one step off beyond fifteen digits, and drops the sign of a zero.
            double exact;
            if (JsonEscapes.TryReadWholeNumber(text, 0, text.Length, out exact)) number = exact;
            return true;
        }

        static bool WriteObject(Hashtable table, StringBuilder builder, int depth, int maxDepth, Form form)
        {
            builder.Append('{');
            bool first = true;
            foreach (DictionaryEntry entry in table)
            {
                if (!first) builder.Append(", ");
                first = false;
                JsonEscapes.WriteString(entry.Key.ToString(), builder);
                builder.Append(':');
                if (!WriteValue(entry.Value, builder, depth + 1, maxDepth, form)) return false;
            }
            builder.Append('}');
            return true;
        }

        static void WriteTexts(Dictionary<string, string> texts, StringBuilder builder)
        {
            builder.Append('{');
            bool first = true;
            foreach (KeyValuePair<string, string> entry in texts)
            {
                if (!first) builder.Append(", ");
                first = false;
                JsonEscapes.WriteString(entry.Key, builder);
                builder.Append(':');
                if (entry.Value == null)
                    builder.Append("null");
                else
                    JsonEscapes.WriteString(entry.Value, builder);
            }
            builder.Append('}');
        }

        static bool WriteArray(ArrayList list, StringBuilder builder, int depth, int maxDepth, Form form)
        {
            builder.Append('[');
            for (int i = 0; i < list.Count; ++i)
            {
                if (i > 0) builder.Append(", ");
                if (!WriteValue(list[i], builder, depth + 1, maxDepth, form)) return false;
            }
            builder.Append(']');
            return true;
        }
    }
}
