// The Huffman block: the exact bytes of a small input, the lone symbol, repeatable encoding, round
// trips of real files, random and empty data and of codes longer than 16 bits, the coded length
// against heapq's optimum, crafted blocks refused before anything large is allocated, and the
// encoder's blocks and the decoder's answers on crafted blocks as the former coder gave them.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using NUnit.Framework;

namespace PathUtilityTests
{
    [TestFixture]
    public class HuffmanTests
    {
        static long Entry(byte[] block, int at)
        {
            return BitConverter.ToInt64(block, at);
        }

        [Test]
        public void TwoOfOneByteAndOneOfAnotherGiveTheDocumentedBlock()
        {
            byte[] block = new Huffman(new byte[] { 97, 97, 98 }).Encode();
            Assert.AreEqual(8 + 1 + 16 + 3 + 1, block.Length);
            Assert.AreEqual(3L, Entry(block, 0));
            Assert.AreEqual(1, block[8]);
            // Symbol in bits 56-63, length in 48-55, code in 0-47.
            Assert.AreEqual((97L << 56) | (1L << 48) | 1L, Entry(block, 9));
            Assert.AreEqual((98L << 56) | (2L << 48) | 1L, Entry(block, 17));
            Assert.AreEqual(new byte[] { 0x42, 0x43, 0x44, 0xD0 },
                            new[] { block[25], block[26], block[27], block[28] });
            Assert.AreEqual(new byte[] { 97, 97, 98 }, Huffman.Decode(block));
        }

        [Test]
        public void ALoneSymbolGetsCodeOneAndEncodingRepeats()
        {
            Huffman coder = new Huffman("zzzz");
            string table;
            byte[] first = coder.EncodeWithTable(out table);
            Assert.AreEqual(((long)'z' << 56) | (1L << 48) | 1L, Entry(first, 9));
            Assert.AreEqual("122: 1 (1 bits)\n", table);
            Assert.AreEqual(0, first[8]);
            Assert.AreEqual(new byte[] { 0xF0 }, new[] { first[20] });
            Assert.AreEqual(first, coder.Encode());
            Assert.AreEqual(Encoding.ASCII.GetBytes("zzzz"), Huffman.Decode(first));
            coder.Dispose();
        }

        // Each input is encoded many times on one coder: every block is the first one, decodes to
        // the input, and the table gives every symbol its own prefix-free code.
        [TestCase(new byte[] { 97, 97, 98 })]
        [TestCase(new byte[] { 0x6d, 0x64, 0x62, 0x61, 0x75, 0x69, 0x61, 0x6b, 0x67, 0x63 })]
        [TestCase(new byte[] { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1, 1, 2 })]
        public void RepeatedEncodingKeepsOneTreeAndDistinctCodes(byte[] input)
        {
            Huffman coder = new Huffman(input);
            string table;
            byte[] first = coder.EncodeWithTable(out table);
            Assert.AreEqual(input, Huffman.Decode(first));
            for (int i = 0; i < 30; i++)
                Assert.AreEqual(first, coder.Encode(), "encode " + (i + 2));
            string again;
            Assert.AreEqual(first, coder.EncodeWithTable(out again));
            Assert.AreEqual(table, again);

            int entries = first[8] + 1;
            Assert.AreEqual(entries, table.Split('\n').Length - 1, table);
            List<string> codes = new List<string>();
            for (int e = 0; e < entries; e++)
            {
                long entry = Entry(first, 9 + 8 * e);
                int length = (int)((entry >> 48) & 0xFF);
                codes.Add(Convert.ToString((int)entry, 2).PadLeft(length, '0'));
            }
            for (int a = 0; a < codes.Count; a++)
                for (int b = 0; b < codes.Count; b++)
                    if (a != b)
                        Assert.IsFalse(codes[b].StartsWith(codes[a]), codes[a] + " starts " + codes[b]);
            coder.Dispose();
        }

        [Test]
        public void EmptyInputRoundTrips()
        {
            byte[] block = new Huffman(new byte[0]).Encode();
            Assert.AreEqual(12, block.Length);
            Assert.AreEqual(0L, Entry(block, 0));
            Assert.AreEqual(255, block[8]);
            Assert.AreEqual(new byte[] { 0x42, 0x43, 0x44 }, new[] { block[9], block[10], block[11] });
            Assert.AreEqual(new byte[0], Huffman.Decode(block));
        }

        static IEnumerable<byte[]> Inputs()
        {
            foreach (string file in Directory.GetFiles("/usr/share/common-licenses"))
                if (!Directory.Exists(file))
                    yield return File.ReadAllBytes(file);
            byte[] random = new byte[65536];
            new Random(7).NextBytes(random);
            yield return random;
            yield return Fibonacci();
        }

        // Byte k occurs Fib(k) times: the tree degenerates into a chain whose deepest codes are
        // longer than 16 bits.
        static byte[] Fibonacci()
        {
            List<byte> bytes = new List<byte>();
            long a = 1, b = 1;
            for (int symbol = 0; symbol < 20; symbol++)
            {
                for (long i = 0; i < a; i++)
                    bytes.Add((byte)(symbol + 40));
                long next = a + b;
                a = b;
                b = next;
            }
            // Interleave so that long and short codes follow each other.
            Random shuffle = new Random(3);
            byte[] array = bytes.ToArray();
            for (int i = array.Length - 1; i > 0; i--)
            {
                int j = shuffle.Next(i + 1);
                byte t = array[i];
                array[i] = array[j];
                array[j] = t;
            }
            return array;
        }

        [Test]
        public void RealFilesRandomAndSkewedDataRoundTripAtTheOptimalLength()
        {
            int files = 0, longCodes = 0;
            foreach (byte[] input in Inputs())
            {
                files++;
                byte[] block = new Huffman(input).Encode();
                Assert.AreEqual(input, Huffman.Decode(block), "round trip " + files);
                // The coded bits against heapq's optimum: the all-zero path pays one more bit per
                // occurrence (no code may be 0), and its code is the longest code of value 1.
                long[] counts = new long[256];
                foreach (byte b in input)
                    counts[b]++;
                int entries = block[8] + 1;
                long bits = 0, bonus = 0;
                int bonusLength = 0;
                StringBuilder frequencies = new StringBuilder();
                for (int e = 0; e < entries; e++)
                {
                    long entry = Entry(block, 9 + 8 * e);
                    int symbol = (int)((entry >> 56) & 0xFF), length = (int)((entry >> 48) & 0xFF), code = (int)entry;
                    bits += counts[symbol] * length;
                    if (length > 16)
                        longCodes++;
                    if (code == 1 && length > bonusLength)
                    {
                        bonusLength = length;
                        bonus = counts[symbol];
                    }
                    frequencies.Append(symbol).Append(' ').Append(counts[symbol]).Append(' ');
                }
                long optimal = long.Parse(UtilityOracle.Run("huffman", frequencies.ToString())[0]);
                Assert.AreEqual(optimal + bonus, bits, "coded bits " + files);
                Assert.AreEqual(12 + 8 * entries + (bits + 7) / 8, block.Length, "block size " + files);
            }
            Assert.Greater(files, 5);
            Assert.Greater(longCodes, 0, "the skewed input has codes beyond 16 bits");
        }

        static byte[] Valid()
        {
            return new Huffman(Encoding.ASCII.GetBytes("abracadabra")).Encode();
        }

        static void AssertRefused(byte[] block, string message, string what)
        {
            InvalidDataException e = Assert.Throws<InvalidDataException>(() => Huffman.Decode(block), what);
            Assert.AreEqual(message, e.Message, what);
        }

        [Test]
        public void CraftedHeadersAreRefused()
        {
            byte[] good = Valid();
            Assert.AreEqual(Encoding.ASCII.GetBytes("abracadabra"), Huffman.Decode(good));

            byte[] huge = new byte[12];
            BitConverter.GetBytes((long)int.MaxValue).CopyTo(huge, 0);
            huge[8] = 255; // announces 256 entries in 12 bytes
            AssertRefused(huge, GameLiterals.HuffmanBlockTooShort, "2 GiB in 12 bytes");

            byte[] longer = (byte[])good.Clone();
            BitConverter.GetBytes(1L << 31).CopyTo(longer, 0);
            AssertRefused(longer, GameLiterals.HuffmanBadLength, "a length beyond 32 bits");
            BitConverter.GetBytes(-5L).CopyTo(longer, 0);
            AssertRefused(longer, GameLiterals.HuffmanBadLength, "a negative length");
            BitConverter.GetBytes(1000000L).CopyTo(longer, 0);
            AssertRefused(longer, GameLiterals.HuffmanBadLength, "more symbols than bits");
            BitConverter.GetBytes(20L).CopyTo(longer, 0);
            AssertRefused(longer, GameLiterals.HuffmanBadBits, "more symbols than the bits decode to");
            BitConverter.GetBytes(5L).CopyTo(longer, 0);
            AssertRefused(longer, GameLiterals.HuffmanBadBits, "fewer symbols than the bits decode to");

            byte[] count = (byte[])good.Clone();
            count[8] = 200;
            AssertRefused(count, GameLiterals.HuffmanBlockTooShort, "a table beyond the block");

            byte[] marker = (byte[])good.Clone();
            marker[9 + 8 * (good[8] + 1) + 1] = 0x58;
            AssertRefused(marker, GameLiterals.HuffmanBadMarker, "a wrong marker");

            AssertRefused(new byte[5], GameLiterals.HuffmanBlockTooShort, "no header");
        }

        static string Outcome(Func<byte[], byte[]> decode, byte[] block)
        {
            try
            {
                return Convert.ToBase64String(decode(block));
            }
            catch (InvalidDataException e)
            {
                return "refused: " + e.Message;
            }
        }

        // A block with a table of its own: codes of 1 to 50 bits, some repeated, the prefix of
        // another or wider than their length, over a run of its codes (or random bits) and a
        // length at or near the number of codes written.
        static byte[] CraftedBlock(Random random)
        {
            int entries = random.Next(1, 12);
            long[] table = new long[entries];
            for (int e = 0; e < entries; e++)
            {
                int length = random.Next(4) == 0 ? random.Next(12, 51) : random.Next(1, 6);
                long code = (long)(uint)random.Next();
                if (random.Next(8) != 0)
                    code &= (1L << Math.Min(length, 31)) - 1;
                if (e > 0 && random.Next(6) == 0)
                    code = table[e - 1] & 0xFFFFFFFFL;
                table[e] = ((long)random.Next(256) << 56) | ((long)length << 48) | code;
            }
            List<bool> bits = new List<bool>();
            int written = 0;
            if (random.Next(4) == 0)
                for (int i = random.Next(300); i > 0; i--)
                    bits.Add(random.Next(2) == 0);
            else
                for (int i = random.Next(40); i > 0; i--, written++)
                {
                    long entry = table[random.Next(entries)];
                    int length = (int)((entry >> 48) & 0xFF);
                    for (int b = length - 1; b >= 0; b--)
                        bits.Add(b < 32 && ((entry >> b) & 1) != 0);
                }
            for (int i = random.Next(3) == 0 ? random.Next(50) : 0; i > 0; i--)
                bits.Add(random.Next(3) == 0);
            byte[] data = new byte[(bits.Count + 7) / 8];
            for (int i = 0; i < bits.Count; i++)
                if (bits[i])
                    data[i / 8] |= (byte)(0x80 >> (i % 8));
            MemoryStream block = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(block);
            writer.Write(random.Next(3) == 0 ? (long)random.Next(1, bits.Count + 2) : written + random.Next(-1, 2));
            writer.Write((byte)(entries - 1));
            foreach (long entry in table)
                writer.Write(entry);
            writer.Write(new byte[] { 0x42, 0x43, 0x44 });
            writer.Write(data);
            return block.ToArray();
        }

        [Test]
        public void DecoderAgreesWithTheFormerOne()
        {
            Random random = new Random(2024);
            int decoded = 0, refused = 0;
            for (int round = 0; round < 20000; round++)
            {
                byte[] block = CraftedBlock(random);
                string expected = Outcome(FormerHuffman.Decode, block);
                Assert.AreEqual(expected, Outcome(Huffman.Decode, block), "crafted block " + round);
                if (expected.StartsWith("refused"))
                    refused++;
                else
                    decoded++;
            }
            Assert.Greater(decoded, 500);
            Assert.Greater(refused, 500);
            foreach (byte[] input in Inputs())
            {
                byte[] block = new Huffman(input).Encode();
                Assert.AreEqual(Outcome(FormerHuffman.Decode, block), Outcome(Huffman.Decode, block));
                // Cut short or with a byte changed.
                byte[] cut = new byte[block.Length - 1];
                Array.Copy(block, cut, cut.Length);
                Assert.AreEqual(Outcome(FormerHuffman.Decode, cut), Outcome(Huffman.Decode, cut));
                block[block.Length / 2 + 20] ^= 0x10;
                Assert.AreEqual(Outcome(FormerHuffman.Decode, block), Outcome(Huffman.Decode, block));
            }
        }

        // Inputs over a few to all 256 byte values, short and long, uniform (many equal counts, so
        // the order the tree takes equal nodes in shows) or skewed; some coders also get counts
        // without data, and encode twice.
        [Test]
        public void EncoderAgreesWithTheFormerOne()
        {
            Random random = new Random(99);
            for (int round = 0; round < 300; round++)
            {
                int symbols = random.Next(1, 257), size = random.Next(0, round % 10 == 0 ? 20000 : 400);
                bool skewed = random.Next(2) == 0;
                byte[] input = new byte[size];
                for (int i = 0; i < size; i++)
                {
                    int v = random.Next(symbols);
                    input[i] = (byte)(skewed ? v * v / symbols : v);
                }
                Huffman coder = new Huffman(input);
                FormerHuffman former = new FormerHuffman(input);
                if (round % 3 == 0)
                {
                    string extra = ((char)random.Next(256)).ToString() + (char)random.Next(256);
                    coder.AddText(extra);
                    former.AddText(extra);
                }
                string table, formerTable;
                byte[] expected = former.EncodeWithTable(out formerTable);
                Assert.AreEqual(expected, coder.EncodeWithTable(out table), "round " + round);
                Assert.AreEqual(formerTable, table, "round " + round);
                Assert.AreEqual(former.Encode(), coder.Encode(), "round " + round + ", again");
            }
            foreach (byte[] input in Inputs())
                Assert.AreEqual(new FormerHuffman(input).Encode(), new Huffman(input).Encode());
        }

        // The block counts the data as written by each constructor and after ResetData, whatever
        // the counts added without data (AddText, AddByte) say.
        [Test]
        public void EncoderAgreesWithTheFormerOneAfterEachWayOfGivingData()
        {
            Random random = new Random(7);
            for (int round = 0; round < 60; round++)
            {
                StringBuilder text = new StringBuilder();
                int size = random.Next(0, round % 6 == 0 ? 3000 : 200), symbols = random.Next(1, 257);
                byte[] bytes = new byte[size];
                for (int i = 0; i < size; i++)
                {
                    bytes[i] = (byte)random.Next(symbols);
                    text.Append((char)bytes[i]);
                }
                string extra = ((char)random.Next(256)).ToString() + (char)random.Next(256);
                Huffman coder;
                FormerHuffman former;
                switch (round % 4)
                {
                    case 0:
                        coder = new Huffman(text.ToString());
                        former = new FormerHuffman(text.ToString());
                        break;
                    case 1:
                        coder = new Huffman(bytes);
                        former = new FormerHuffman(bytes);
                        coder.ResetData();
                        former.ResetData();
                        break;
                    case 2:
                        coder = new Huffman();
                        former = new FormerHuffman();
                        coder.AddText(text.ToString());
                        former.AddText(text.ToString());
                        break;
                    default:
                        coder = new Huffman(bytes);
                        former = new FormerHuffman(bytes);
                        coder.AddByte((byte)extra[0]);
                        former.AddByte((byte)extra[0]);
                        break;
                }
                coder.AddText(extra);
                former.AddText(extra);
                Assert.AreEqual(former.Encode(), coder.Encode(), "round " + round);
            }
        }

        // Lists filled by Add, of 0 to 600 frequencies with many equal ones, sorted, reversed or
        // shuffled: the node numbers come out in the order List<T>.Sort puts the same nodes in.
        [Test]
        public void FrequencySortKeepsTheListSortsOrderOfEqualFrequencies()
        {
            Random random = new Random(31);
            for (int round = 0; round < 3000; round++)
            {
                int count = round < 40 ? round : random.Next(600);
                int distinct = 1 + random.Next(round % 4 == 0 ? 3 : 60);
                long[] frequency = new long[count];
                List<Huffman.Leaf> list = new List<Huffman.Leaf>();
                for (int i = 0; i < count; i++)
                {
                    frequency[i] = 1 + random.Next(distinct);
                    if (round % 5 == 1)
                        frequency[i] = 1 + i / (1 + distinct / 8);
                    else if (round % 5 == 2)
                        frequency[i] = count - i / (1 + distinct / 8);
                }
                for (int i = 0; i < count; i++)
                    list.Add(new Huffman.Leaf { Frequency = frequency[i], Code = i });
                list.Sort((a, b) => a.Frequency.CompareTo(b.Frequency));
                int[] keys = new int[count];
                for (int i = 0; i < count; i++)
                    keys[i] = i;
                Huffman.SortByFrequency(keys, count, frequency);
                for (int i = 0; i < count; i++)
                    Assert.AreEqual(list[i].Code, keys[i], "round " + round + ", place " + i);
            }
        }
    }
}
