// Both JSON codecs: their decode and encode tables, python3's json on generated documents in
// both directions, and a hostile set that neither reader may throw on, hang on or recurse
// through. WriteAsFirstWritten repeats the writer as first written, on purpose, as the model
// the faster writer must match.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Text;
using System.Threading;
using NUnit.Framework;
using PlatformServices;

namespace PlatformServicesTests
{
    [TestFixture]
    public class JsonTests
    {
        // A decoded value as one canonical text: dictionaries with sorted keys, numbers with R.
        static string Show(object value)
        {
            if (value == null) return "null";
            if (value is string) return "'" + value + "'";
            if (value is double) return ((double)value).ToString("R", CultureInfo.InvariantCulture);
            if (value is bool) return (bool)value ? "true" : "false";
            ArrayList list = value as ArrayList;
            if (list != null)
            {
                List<string> parts = new List<string>();
                foreach (object element in list) parts.Add(Show(element));
                return "[" + string.Join(",", parts.ToArray()) + "]";
            }
            Hashtable table = value as Hashtable;
            if (table != null)
            {
                List<string> keys = new List<string>();
                foreach (object key in table.Keys) keys.Add((string)key);
                keys.Sort(string.CompareOrdinal);
                List<string> parts = new List<string>();
                foreach (string key in keys) parts.Add("'" + key + "':" + Show(table[key]));
                return "{" + string.Join(",", parts.ToArray()) + "}";
            }
            return "?" + value.GetType().Name;
        }

        [Test]
        public void TextParserDecodeTable()
        {
            string[][] cases = {
                new[] { "[1,,2,]", "[1,2]" },
                new[] { "{}", "{}" },
                new[] { "", "null" },
                new[] { " \t\r\n", "null" },
                new[] { "{\"a\":1} trailing junk", "{'a':1}" },
                new[] { "truex", "true" },
                new[] { "fals", "null" },
                new[] { "nul", "null" },
                new[] { "\"\\u00e9\"", "'\u00e9'" },
                new[] { "\"\\ud83d\\ude00\"", "'\U0001F600'" },
                new[] { "\"\\ud83d x\"", "'\uFFFD x'" },
                new[] { "\"\\ude00\"", "'\uFFFD'" },
                new[] { "\"\\u00\"", "null" },
                new[] { "\"\\uzzzz\"", "null" },
                new[] { "{\"a\":[1 }", "{'a':null}" },
                new[] { "{\"a\":}", "null" },
                new[] { "{\"a\" 1}", "null" },
                new[] { "{\"a\":1 \"b\":2}", "{'a':1,'b':2}" },
                new[] { "{\"a\":1,\"a\":2}", "{'a':2}" },
                new[] { "[\"x\\qy\", \"\\/\\b\\f\\n\\r\\t\\\\\\\"\"]", "['xy','/\b\f\n\r\t\\\"']" },
                new[] { "\"raw\u0001control\"", "'raw\u0001control'" },
                new[] { "\"open", "null" },
                new[] { "[1, \"open]", "null" },
                new[] { "-1.5e3", "-1500" },
                new[] { "1e400", "null" },  // out of range of a double: not a number it can read
                new[] { "--1", "null" },
                new[] { "[1, 2-3]", "null" },
                new[] { "+1", "null" },
                new[] { "[true,false,null]", "[true,false,null]" },
                new[] { "]", "null" },
            };
            foreach (string[] row in cases)
                Assert.AreEqual(row[1], Show(JsonTextParser.Decode(row[0])), "decode of " + row[0]);
            Assert.IsNull(JsonTextParser.Decode(null));
            Assert.IsNull(JsonTextParser.DecodeList("{}"));
            Assert.IsNull(JsonTextParser.DecodeDictionary("[]"));
            Assert.IsNull(JsonTextParser.DecodeDictionary("1"));
            Assert.IsNotNull(JsonTextParser.DecodeList("[]"));
            Assert.IsInstanceOf<double>(JsonTextParser.Decode("100"));
        }

        enum Rank { Rookie }

        [Test]
        public void TextParserEncodeTable()
        {
            object[][] cases = {
                new object[] { null, "null" },
                new object[] { "line\n\u00e9", "\"line\\n\\u00e9\"" },
                new object[] { "\"\\/\b\f\r\t\u007f\u0001", "\"\\\"\\\\/\\b\\f\\r\\t\\u007f\\u0001\"" },
                new object[] { 'x', "\"x\"" },
                new object[] { 0.5, "0.5" },
                new object[] { 100, "100" },
                new object[] { 5.0f, "5" },
                new object[] { 0.0001, "0.0001" },
                new object[] { 0.00001, "1E-05" },
                new object[] { 1e15, "1E+15" },
                new object[] { 12345678901234567L, "12345678901234568" },
                new object[] { (byte)7, "7" },
                new object[] { ulong.MaxValue, "1.8446744073709552E+19" },
                new object[] { 0.1, "0.1" },
                new object[] { 0.1 + 0.2, "0.30000000000000004" },
                new object[] { double.MaxValue, "1.7976931348623157E+308" },
                new object[] { -double.MaxValue, "-1.7976931348623157E+308" },
                new object[] { true, "true" },
                new object[] { new int[] { 1, 2 }, "[1, 2]" },
                new object[] { new ArrayList { 1, "a", null, new ArrayList() }, "[1, \"a\", null, []]" },
                new object[] { new Hashtable { { "k", new ArrayList { false } } }, "{\"k\":[false]}" },
                new object[] { new Dictionary<string, string> { { "a", "b" } }, "{\"a\":\"b\"}" },
                new object[] { new ArrayList { Rank.Rookie }, null },
                new object[] { 1.5m, null },
                new object[] { new List<int> { 1 }, null },
                new object[] { new Hashtable { { "deep", new ArrayList { new object() } } }, null },
            };
            foreach (object[] row in cases)
                Assert.AreEqual(row[1], JsonTextParser.Encode(row[0]), "encode of " + Show(row[0]));
        }

        // What either writer writes, either reader reads back as the same double.
        [Test]
        public void DoublesReadBackToTheValueWritten()
        {
            List<double> values = new List<double> {
                double.MaxValue, -double.MaxValue, double.Epsilon, -double.Epsilon, 2.2250738585072014e-308,
                0.1 + 0.2, 1.0 / 3, 123456789.12345678, 9007199254740993.0, 1e21, 5e-324, -0.0,
            };
            Random random = new Random(11);
            for (int i = 0; i < 200; ++i)
                values.Add(BitConverter.Int64BitsToDouble(((long)random.Next() << 32) ^ (uint)random.Next()));
            foreach (double value in values)
            {
                if (double.IsNaN(value) || double.IsInfinity(value)) continue;
                string r = value.ToString("R", CultureInfo.InvariantCulture);
                ArrayList list = new ArrayList { value };
                ArrayList parsed = JsonTextParser.DecodeList(JsonTextParser.Encode(list));
                Assert.IsNotNull(parsed, "text parser of " + r);
                Assert.AreEqual(value, (double)parsed[0], "text parser of " + r);
                string encoded = JsonValueCodec.Encode(list);
                Assert.IsNotNull(encoded, "value codec of " + r);
                bool success;
                ArrayList decoded = (ArrayList)JsonValueCodec.Decode(encoded, out success);
                Assert.IsTrue(success, encoded);
                Assert.AreEqual(value, (double)decoded[0], "value codec of " + r);
            }
        }

        static long Bits(object value)
        {
            return BitConverter.DoubleToInt64Bits((double)value);
        }

        // The only element of the list either reader reads from the text.
        static object[] ReadBoth(string text)
        {
            ArrayList parsed = JsonTextParser.DecodeList(text);
            bool success;
            ArrayList decoded = (ArrayList)JsonValueCodec.Decode(text, out success);
            Assert.IsNotNull(parsed, "text parser of " + text);
            Assert.IsTrue(success, "value codec of " + text);
            return new object[] { parsed[0], decoded[0] };
        }

        // A negative zero is written with its sign and read back with it, by both writers and both
        // readers, and so is any negative number text that reads as zero.
        [Test]
        public void ANegativeZeroKeepsItsSign()
        {
            ArrayList zeros = new ArrayList { -0.0, 0.0, -0.0f };
            Assert.AreEqual("[-0, 0, -0]", JsonTextParser.Encode(zeros));
            Assert.AreEqual("[-0, 0]", JsonValueCodec.Encode(new ArrayList { -0.0, 0.0 }));
            foreach (string text in new[] { "[-0]", "[-0.0]", "[-0e5]", "[-1e-400]", "[-00000000000000000000]" })
                foreach (object value in ReadBoth(text))
                    Assert.AreEqual(BitConverter.DoubleToInt64Bits(-0.0), Bits(value), text);
            foreach (object value in ReadBoth("[0]")) Assert.AreEqual(0, Bits(value), "a zero stays positive");
        }

        // Whole numbers up to the largest double, as integers of every type and as texts, come back
        // as the nearest double (python's), through both writers and both readers; one beyond the
        // largest double is no number, and its document fails.
        [Test]
        public void WholeNumbersReadBackAsTheNearestDouble()
        {
            List<ulong> unsigned = new List<ulong> { ulong.MaxValue, ulong.MaxValue - 1, 1UL << 63, (1UL << 63) + 1,
                                                     (1UL << 63) + 1024, (1UL << 63) + 1025, (1UL << 63) + 3072 };
            Random random = new Random(5);
            byte[] bits = new byte[8];
            for (int i = 0; i < 200; ++i)
            {
                random.NextBytes(bits);
                ulong u = BitConverter.ToUInt64(bits, 0) | (1UL << 63);
                // Every other one just beside a halfway point between two doubles.
                if (i % 2 == 0) u = (u & ~2047UL) | (ulong)(1024 + random.Next(-1, 2));
                unsigned.Add(u);
            }
            List<string> texts = new List<string>();
            foreach (ulong u in unsigned) texts.Add(u.ToString(CultureInfo.InvariantCulture));
            texts.Add(long.MinValue.ToString(CultureInfo.InvariantCulture));
            texts.Add(long.MaxValue.ToString(CultureInfo.InvariantCulture));
            texts.Add(decimal.MaxValue.ToString(CultureInfo.InvariantCulture));
            texts.Add("-" + decimal.MaxValue.ToString(CultureInfo.InvariantCulture));
            texts.Add("9007199254740993");
            texts.Add("1000000000000000000000001");
            texts.Add(
                "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368");
            string answers = string.Join("\n", texts.ToArray()) + "\n";
            string[] nearest = Python(@"
import struct, sys
for line in sys.stdin:
    print(struct.unpack('<q', struct.pack('<d', float(int(line))))[0])
", answers);
            Assert.AreEqual(texts.Count, nearest.Length);
            for (int i = 0; i < texts.Count; ++i)
            {
                long expected = long.Parse(nearest[i], CultureInfo.InvariantCulture);
                foreach (object value in ReadBoth("[" + texts[i] + "]"))
                    Assert.AreEqual(expected, Bits(value), texts[i]);
                List<object> written = new List<object>();
                if (i < unsigned.Count) written.Add(unsigned[i]);
                if (texts[i] == long.MinValue.ToString(CultureInfo.InvariantCulture)) written.Add(long.MinValue);
                if (texts[i] == long.MaxValue.ToString(CultureInfo.InvariantCulture)) written.Add(long.MaxValue);
                foreach (object integer in written)
                {
                    ArrayList list = new ArrayList { integer };
                    foreach (object value in ReadBoth(JsonTextParser.Encode(list)))
                        Assert.AreEqual(expected, Bits(value), "bindings' writer: " + texts[i]);
                    foreach (object value in ReadBoth(JsonValueCodec.Encode(list)))
                        Assert.AreEqual(expected, Bits(value), "facade's writer: " + texts[i]);
                }
                if (texts[i].Contains(decimal.MaxValue.ToString(CultureInfo.InvariantCulture)))
                {
                    ArrayList list = new ArrayList { decimal.Parse(texts[i], CultureInfo.InvariantCulture) };
                    foreach (object value in ReadBoth(JsonValueCodec.Encode(list)))
                        Assert.AreEqual(expected, Bits(value), "facade's writer: " + texts[i]);
                }
            }
            string beyond = "[1" + new string('0', 309) + "]";
            Assert.IsNull(JsonTextParser.Decode(beyond));
            bool success;
            JsonValueCodec.Decode(beyond, out success);
            Assert.IsFalse(success);
        }

        [Test]
        public void ValueCodecTables()
        {
            string[][] decodes = {
                // text, value, success
                new[] { "{} junk", "{}", "true" },
                new[] { "   ", "null", "false" },
                new[] { "", "null", "false" },
                new[] { "[1,,2,]", "[1,2]", "true" },
                new[] { "[1 2]", "[1,2]", "true" },
                new[] { "{\"a\":1 \"b\":2}", "{'a':1,'b':2}", "true" },
                new[] { "{\"a\":1,\"a\":2}", "{'a':2}", "true" },
                new[] { "-", "0", "false" },
                new[] { "\"\\u00e9\"", "'\u00e9'", "true" },
                new[] { "\"\\u00\"", "null", "false" },
                new[] { "\"\\u00zz\"", "''", "false" },
                new[] { "\"\\q\"", "''", "true" },
                new[] { "\"\\ud83d\\ude00\"", "'\U0001F600'", "true" },
                new[] { "\"\\udc00\"", "'\uFFFD'", "true" },
                new[] { "[\"\\ud800\"]", "['\uFFFD']", "true" },
                new[] { "{\"a\":[1}", "null", "false" },
                new[] { "{\"a\" 1}", "null", "false" },
                new[] { "truex", "true", "true" },
                new[] { "null", "null", "true" },
            };
            foreach (string[] row in decodes)
            {
                bool success;
                object value = JsonValueCodec.Decode(row[0], out success);
                Assert.AreEqual(row[1], Show(value), "decode of " + row[0]);
                Assert.AreEqual(bool.Parse(row[2]), success, "success of " + row[0]);
            }
            bool ok;
            Assert.IsNull(JsonValueCodec.Decode(null, out ok));
            Assert.IsTrue(ok);

            Assert.AreEqual(0, JsonValueCodec.TokenNone);
            Assert.AreEqual(5, JsonValueCodec.TokenColon);
            Assert.AreEqual(6, JsonValueCodec.TokenComma);
            Assert.AreEqual(11, JsonValueCodec.TokenNull);
            int at = 0;
            Assert.AreEqual(JsonValueCodec.TokenTrue, JsonValueCodec.TakeToken("truex", ref at));
            Assert.AreEqual(4, at);
            Assert.AreEqual(JsonValueCodec.TokenNone, JsonValueCodec.TakeToken("truex", ref at));
            Assert.AreEqual(4, at);

            object[][] encodes = {
                new object[] { new Hashtable { { "n", 12 } }, "{\"n\":12}" },
                new object[] { 0.5, "0.5" },
                new object[] { "a/b \u00e9", "\"a/b \\u00e9\"" },
                new object[] { new ArrayList(), "[]" },
                new object[] { new Hashtable(), "{}" },
                new object[] { new ArrayList { true, null, "x", 1e-5 }, "[true, null, \"x\", 1E-05]" },
                new object[] { "12", "\"12\"" },
                new object[] { "", "\"\"" },
                new object[] { "q\"\\\u001f\u007f~", "\"q\\\"\\\\\\u001f\\u007f~\"" },
                new object[] { new List<int> { 1 }, null },
                new object[] { new Dictionary<string, object>(), null },
                new object[] { Rank.Rookie, null },
                new object[] { 'x', null },
            };
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            foreach (string culture in new[] { "en-US", "de-DE" })
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo(culture);
                try
                {
                    foreach (object[] row in encodes)
                        Assert.AreEqual(row[1], JsonValueCodec.Encode(row[0]), culture + " encode of " + Show(row[0]));
                }
                finally
                {
                    Thread.CurrentThread.CurrentCulture = saved;
                }
            }
        }

        // ---- generated documents against python3's json

        static object Generate(System.Random random, int depth, bool forValueCodec)
        {
            int kind = random.Next(depth >= 20 ? 4 : 6);
            switch (kind)
            {
                case 0: return GenerateText(random);
                case 1:
                    // Numbers across the 15-digit range that survive the 15-digit text exactly.
                    double mantissa = Math.Round(random.NextDouble() * 2e6 - 1e6, random.Next(6));
                    double number = mantissa * Math.Pow(10, random.Next(-12, 12));
                    return number == 0 ? 0.0 : number;
                case 2: return random.Next(2) == 0;
                case 3: return null;
                case 4:
                    ArrayList list = new ArrayList();
                    int count = random.Next(5);
                    for (int i = 0; i < count; ++i) list.Add(Generate(random, depth + 1, forValueCodec));
                    return list;
                default:
                    Hashtable table = new Hashtable();
                    int members = random.Next(5);
                    for (int i = 0; i < members; ++i)
                        table[GenerateText(random)] = Generate(random, depth + 1, forValueCodec);
                    return table;
            }
        }

        static string GenerateText(System.Random random)
        {
            // Every class of UTF-16 code unit: controls, ASCII, escapes, Latin, BMP and pairs.
            StringBuilder builder = new StringBuilder();
            int length = random.Next(8);
            for (int i = 0; i < length; ++i)
            {
                switch (random.Next(6))
                {
                    case 0: builder.Append((char)random.Next(0, 32)); break;
                    case 1: builder.Append((char)random.Next(32, 127)); break;
                    case 2: builder.Append("\"\\/"[random.Next(3)]); break;
                    case 3: builder.Append((char)random.Next(127, 0x800)); break;
                    case 4: builder.Append((char)random.Next(0x800, 0xD800)); break;
                    default: builder.Append(char.ConvertFromUtf32(random.Next(0x10000, 0x110000))); break;
                }
            }
            return builder.ToString();
        }

        // One document a line in, python's canonical form (sorted keys, repr numbers) a line out.
        const string kCanonical = @"
import json, sys
def text(x): return 'S' + x.encode('utf-16-be', 'surrogatepass').hex()
def canon(v):
    if v is None: return 'null'
    if isinstance(v, bool): return 'true' if v else 'false'
    if isinstance(v, str): return text(v)
    if isinstance(v, (int, float)): return 'N%.15g' % float(v)
    if isinstance(v, list): return '[' + ','.join(canon(x) for x in v) + ']'
    return '{' + ','.join(text(k) + ':' + canon(v[k]) for k in sorted(v)) + '}'
";

        static string[] Python(string script, string input)
        {
            string file = Path.Combine(Path.GetTempPath(), "korva-json-" + Guid.NewGuid().ToString("N") + ".py");
            File.WriteAllText(file, script);
            try
            {
                ProcessStartInfo start = new ProcessStartInfo("/usr/bin/python3", "\"" + file + "\"");
                start.UseShellExecute = false;
                start.RedirectStandardInput = true;
                start.RedirectStandardOutput = true;
                start.RedirectStandardError = true;
                start.StandardOutputEncoding = Encoding.UTF8;
                start.EnvironmentVariables["PYTHONIOENCODING"] = "utf-8";
                using (Process process = Process.Start(start))
                {
                    Thread writer = new Thread(() => {
                        byte[] bytes = new UTF8Encoding(false).GetBytes(input);
                        process.StandardInput.BaseStream.Write(bytes, 0, bytes.Length);
                        process.StandardInput.Close();
                    });
                    writer.Start();
                    string errors = null;
                    Thread errorReader = new Thread(() => { errors = process.StandardError.ReadToEnd(); });
                    errorReader.Start();
                    string output = process.StandardOutput.ReadToEnd();
                    writer.Join();
                    errorReader.Join();
                    process.WaitForExit();
                    Assert.AreEqual(0, process.ExitCode, "python failed: " + errors);
                    return output.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
                }
            }
            finally
            {
                File.Delete(file);
            }
        }

        static List<object> Documents(int seed, int count)
        {
            System.Random random = new System.Random(seed);
            List<object> documents = new List<object>();
            for (int i = 0; i < count; ++i)
            {
                // Nesting to depth 20 in a few of them.
                object document = Generate(random, 0, false);
                if (i % 10 == 0)
                {
                    for (int d = 0; d < 20; ++d) document = new ArrayList { document };
                }
                documents.Add(document);
            }
            return documents;
        }

        // The writer as first written, for the kinds both forms write alike: every character
        // escaped one by one and every number through the 15-digit text read back.
        static void WriteAsFirstWritten(object value, StringBuilder builder)
        {
            if (value == null)
            {
                builder.Append("null");
            }
            else if (value is string)
            {
                builder.Append('"');
                foreach (char c in (string)value)
                {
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
                            if (c >= ' ' && c <= '~') builder.Append(c);
                            else builder.Append("\\u").Append(((int)c).ToString("x4"));
                            break;
                    }
                }
                builder.Append('"');
            }
            else if (value is double && BitConverter.DoubleToInt64Bits((double)value) == long.MinValue)
            {
                builder.Append("-0");  // since changed on purpose: the sign was dropped
            }
            else if (value is double)
            {
                double number = (double)value;
                string text = number.ToString("G15", CultureInfo.InvariantCulture);
                double back;
                bool readsBack = double.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out back);
                if (!readsBack || back != number) text = number.ToString("G17", CultureInfo.InvariantCulture);
                builder.Append(text);
            }
            else if (value is bool)
            {
                builder.Append((bool)value ? "true" : "false");
            }
            else if (value is ArrayList)
            {
                builder.Append('[');
                ArrayList list = (ArrayList)value;
                for (int i = 0; i < list.Count; ++i)
                {
                    if (i > 0) builder.Append(", ");
                    WriteAsFirstWritten(list[i], builder);
                }
                builder.Append(']');
            }
            else
            {
                builder.Append('{');
                bool first = true;
                foreach (DictionaryEntry entry in (Hashtable)value)
                {
                    if (!first) builder.Append(", ");
                    first = false;
                    WriteAsFirstWritten(entry.Key.ToString(), builder);
                    builder.Append(':');
                    WriteAsFirstWritten(entry.Value, builder);
                }
                builder.Append('}');
            }
        }

        [Test]
        public void BothWritersWriteWhatTheWriterAsFirstWrittenWrote()
        {
            // Whole numbers on both sides of fifteen digits, zeros, extremes and the unwritable
            // numbers, then any bit pattern and whole numbers of every size.
            ArrayList numbers = new ArrayList {
                0.0, -0.0, 1.0, -1.0, 1e14, 999999999999999.0, -999999999999999.0, 1e15, -1e15,
                1e15 + 1, 9007199254740993.0, 123456789012345.0, 1E+300, -1E+300, 1E-300, 0.5,
                0.0001, 1E-05, double.MaxValue, double.MinValue, double.Epsilon, 4.35, 0.1 + 0.2,
                double.NaN, double.PositiveInfinity, double.NegativeInfinity,
            };
            System.Random random = new System.Random(17);
            byte[] bits = new byte[8];
            for (int i = 0; i < 400; ++i)
            {
                random.NextBytes(bits);
                numbers.Add(BitConverter.ToDouble(bits, 0));
                numbers.Add(Math.Truncate((random.NextDouble() - 0.5) * Math.Pow(10, random.Next(1, 19))));
            }
            List<object> documents = Documents(23, 300);
            documents.Add(numbers);
            foreach (object document in documents)
            {
                StringBuilder expected = new StringBuilder();
                WriteAsFirstWritten(document, expected);
                Assert.AreEqual(expected.ToString(), JsonTextParser.Encode(document), "bindings' writer");
                Assert.AreEqual(expected.ToString(), JsonValueCodec.Encode(document), "facade's writer");
            }
        }

        // Show with every double as its bits, so that a sign of zero or a last digit tells.
        static string ShowExactly(object value)
        {
            if (value is double) return "#" + BitConverter.DoubleToInt64Bits((double)value).ToString("x16");
            ArrayList list = value as ArrayList;
            if (list != null)
            {
                List<string> parts = new List<string>();
                foreach (object element in list) parts.Add(ShowExactly(element));
                return "[" + string.Join(",", parts.ToArray()) + "]";
            }
            Hashtable table = value as Hashtable;
            if (table == null) return Show(value);
            List<string> keys = new List<string>();
            foreach (object key in table.Keys) keys.Add((string)key);
            keys.Sort(string.CompareOrdinal);
            List<string> members = new List<string>();
            foreach (string key in keys) members.Add(Show(key) + ":" + ShowExactly(table[key]));
            return "{" + string.Join(",", members.ToArray()) + "}";
        }

        [Test]
        public void TheReaderReadsWhatTheReaderAsFirstWrittenRead()
        {
            // Number texts on both sides of the whole-number reading, then generated documents and
            // the same documents cut short, with characters dropped, doubled or replaced by ones
            // that mean something to the reader.
            List<string> texts = new List<string> {
                "0", "-0", "00", "-00", "007", "-007", "5", "-5", "999999999999999", "-999999999999999",
                "1000000000000000", "-1000000000000000", "9007199254740993", "123456789012345678901",
                "1E+300", "-1E+300", "1e5", "1.5", "-", "--1", "1-2", "1+", "+1", "1e", ".5", "5.",
                "[1,-0,02,-3]", "{\"a\":12,\"b\":-7}", "\"", "\"abc", "\"a\\", "\"a\\u12\"", "\"\\ud800\"",
                "\"plain\"", "\"with \\n\\\"escapes\\\" \\u00e9\\ud83d\\ude00\"", "\"a\\qb\"",
            };
            System.Random random = new System.Random(41);
            const string kMeaningful = "\"\\{}[],:-+.eE0123456789 u";
            foreach (object document in Documents(29, 200))
            {
                string text = JsonTextParser.Encode(document);
                texts.Add(text);
                if (text.Length == 0) continue;
                texts.Add(text.Substring(0, random.Next(text.Length)));
                for (int i = 0; i < 3; ++i)
                {
                    StringBuilder changed = new StringBuilder(text);
                    int at = random.Next(changed.Length);
                    switch (random.Next(3))
                    {
                        case 0: changed.Remove(at, 1); break;
                        case 1: changed.Insert(at, changed[at]); break;
                        default: changed[at] = kMeaningful[random.Next(kMeaningful.Length)]; break;
                    }
                    texts.Add(changed.ToString());
                }
            }
            foreach (string text in texts)
            {
                string expected = ShowExactly(ReaderAsFirstWritten.Decode(text));
                Assert.AreEqual(expected, ShowExactly(JsonTextParser.Decode(text)), "decode of " + text);
            }
        }

        [Test]
        public void OurTextsReadInPythonAsTheValuesWritten()
        {
            List<object> documents = Documents(7, 300);
            StringBuilder input = new StringBuilder();
            foreach (object document in documents)
            {
                string text = JsonTextParser.Encode(document);
                Assert.IsNotNull(text);
                Assert.AreEqual(text, JsonValueCodec.Encode(document), "both writers write these kinds alike");
                input.Append(text).Append('\n');
                input.Append(JsonValueCodec.Encode(document)).Append('\n');
            }
            string[] canon = Python(kCanonical + @"
for line in sys.stdin:
    print(canon(json.loads(line)))
", input.ToString());
            Assert.AreEqual(documents.Count * 2, canon.Length);
            for (int i = 0; i < documents.Count; ++i)
            {
                string expected = PythonCanon(documents[i]);
                Assert.AreEqual(expected, canon[2 * i], "JsonTextParser document " + i);
                Assert.AreEqual(expected, canon[2 * i + 1], "JsonValueCodec document " + i);
            }
        }

        // The value as python's canon prints it: numbers with 15 significant digits, keys in code
        // point order.
        static string PythonCanon(object value)
        {
            if (value is double)
            {
                double number = (double)value;
                return "N" +
                       (number == 0 ? "0" : number.ToString("G15", CultureInfo.InvariantCulture).Replace("E", "e"));
            }
            ArrayList list = value as ArrayList;
            if (list != null)
            {
                List<string> parts = new List<string>();
                foreach (object element in list) parts.Add(PythonCanon(element));
                return "[" + string.Join(",", parts.ToArray()) + "]";
            }
            Hashtable table = value as Hashtable;
            if (table != null)
            {
                List<string> keys = new List<string>();
                foreach (object key in table.Keys) keys.Add((string)key);
                keys.Sort(CompareCodePoints);
                List<string> parts = new List<string>();
                foreach (string key in keys) parts.Add(Utf16Hex(key) + ":" + PythonCanon(table[key]));
                return "{" + string.Join(",", parts.ToArray()) + "}";
            }
            if (value is string) return Utf16Hex((string)value);
            return Show(value);
        }

        static string Utf16Hex(string text)
        {
            StringBuilder builder = new StringBuilder("S");
            foreach (char c in text) builder.Append(((int)c).ToString("x4"));
            return builder.ToString();
        }

        // Python sorts strings by code point; UTF-16 ordinal order differs above the surrogates.
        static int CompareCodePoints(string a, string b)
        {
            int i = 0, j = 0;
            while (i < a.Length && j < b.Length)
            {
                int ca = char.ConvertToUtf32(a, i), cb = char.ConvertToUtf32(b, j);
                if (ca != cb) return ca < cb ? -1 : 1;
                i += char.IsSurrogatePair(a, i) ? 2 : 1;
                j += char.IsSurrogatePair(b, j) ? 2 : 1;
            }
            return (a.Length - i).CompareTo(b.Length - j);
        }

        [Test]
        public void PythonTextsDecodeToTheSameStructureInBothReaders()
        {
            List<object> documents = Documents(11, 200);
            StringBuilder input = new StringBuilder();
            foreach (object document in documents) input.Append(JsonTextParser.Encode(document)).Append('\n');
            // python re-writes every document twice: escaped to ASCII and as raw UTF-8, pretty
            // printed, plus its canonical form.
            string[] lines = Python(kCanonical + @"
for line in sys.stdin:
    v = json.loads(line)
    print(json.dumps(v, ensure_ascii=True))
    print(json.dumps(v, ensure_ascii=False, indent=2).replace('\n', ' '))
    print(canon(v))
", input.ToString());
            Assert.AreEqual(documents.Count * 3, lines.Length);
            for (int i = 0; i < documents.Count; ++i)
            {
                for (int form = 0; form < 2; ++form)
                {
                    string text = lines[3 * i + form];
                    Assert.AreEqual(lines[3 * i + 2], PythonCanon(JsonTextParser.Decode(text)),
                                    "JsonTextParser form " + form + ": " + text);
                    bool success;
                    object value = JsonValueCodec.Decode(text, out success);
                    Assert.IsTrue(success, text);
                    Assert.AreEqual(lines[3 * i + 2], PythonCanon(value), "JsonValueCodec form " + form + ": " + text);
                }
            }
        }

        [Test]
        public void HostileTextsNeverThrowHangOrOverflow()
        {
            List<string> hostile = new List<string>();
            hostile.Add(new string('[', 100000));
            hostile.Add(new string('{', 1) + string.Concat(System.Linq.Enumerable.Repeat("\"a\":{", 100000)));
            StringBuilder nested = new StringBuilder();
            for (int i = 0; i < 100000; ++i) nested.Append("[");
            for (int i = 0; i < 100000; ++i) nested.Append("]");
            hostile.Add(nested.ToString());
            hostile.Add("\"" + new string('x', 1 << 20) + "\"");
            hostile.Add("\"" + string.Concat(System.Linq.Enumerable.Repeat("\\ud83d", 1000)) + "\"");
            foreach (string run in new[] { "--", "1e", "1e+", ".", "1.2.3", "-e5", "0x10", "1-2", "+-1", "9e9999",
                                           "-" })
            {
                hostile.Add(run);
                hostile.Add("[" + run + "]");
                hostile.Add("{\"a\":" + run + "}");
            }
            string sample =
                "{\"players\": [{\"alias\": \"R\\u00e9my \\ud83d\\ude00\", \"score\": -12.5e2, \"ok\": true}, null, [\"\\n\", {}]]}";
            for (int cut = 0; cut <= sample.Length; ++cut) hostile.Add(sample.Substring(0, cut));

            foreach (string text in hostile)
            {
                string label = text.Length > 40 ? text.Substring(0, 40) + "..." : text;
                Assert.DoesNotThrow(() => JsonTextParser.Decode(text), label);
                bool success = true;
                Assert.DoesNotThrow(() => JsonValueCodec.Decode(text, out success), label);
            }

            // Too deep fails the decode as a whole; the limit itself still reads.
            Assert.IsNull(JsonTextParser.Decode(nested.ToString()));
            bool deepSuccess;
            Assert.IsNull(JsonValueCodec.Decode(nested.ToString(), out deepSuccess));
            Assert.IsFalse(deepSuccess);
            string limit = new string('[', JsonTextParser.kMaxDepth) + new string(']', JsonTextParser.kMaxDepth);
            Assert.IsNotNull(JsonTextParser.Decode(limit));
            Assert.IsNotNull(JsonValueCodec.Decode(limit, out deepSuccess));
            Assert.IsTrue(deepSuccess);
            Assert.AreEqual(1 << 20, ((string)JsonTextParser.Decode(hostile[3])).Length);
        }
    }
}
