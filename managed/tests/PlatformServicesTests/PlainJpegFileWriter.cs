// The JPEG file writer as it was before its scan was rearranged for speed, kept for the tests
// that compare the two: pixels converted into three blocks, a 16-pass DCT of each in place, and
// every code written through a general bit writer. Its files are the ones the game's writer must
// still write, byte for byte.
using KorvaEngine;

namespace GameTests.PlatformServices
{
    public class PlainJpegFileWriter
    {
        readonly EncoderByteSink output;
        readonly Color[] pixels;
        readonly int width;
        readonly int height;
        // The bits not yet written, most significant first, in the low pendingBits bits; whole
        // bytes gather in scanBytes and go to the sink a run at a time.
        ulong bitBuffer;
        int pendingBits;
        readonly byte[] scanBytes = new byte[1 << 16];
        int scanCount;

        int[] luminanceQuantisation, chrominanceQuantisation;
        float[] luminanceDivisors, chrominanceDivisors;
        HuffmanCode[] dcLuminance, acLuminance, dcChrominance, acChrominance;
        // Per coefficient value from -32767 to 32767 (index value + 32767): its size category and
        // the bits that follow the category's code.
        int[] categories;
        int[] magnitudes;

        PlainJpegFileWriter(EncoderByteSink output, Color[] pixels, int width, int height)
        {
            this.output = output;
            this.pixels = pixels;
            this.width = width;
            this.height = height;
        }

        public static void Write(EncoderByteSink output, Color[] pixels, int width, int height, int qualityScale)
        {
            PlainJpegFileWriter writer = new PlainJpegFileWriter(output, pixels, width, height);
            writer.BuildTables(qualityScale);
            writer.WriteHeaders();
            writer.WriteScan();
            writer.WriteMarker(0xD9);
        }

        void BuildTables(int qualityScale)
        {
            dcLuminance = JpegTables.HuffmanCodes(JpegTables.LuminanceDcCounts, JpegTables.LuminanceDcSymbols);
            acLuminance = JpegTables.HuffmanCodes(JpegTables.LuminanceAcCounts, JpegTables.LuminanceAcSymbols);
            dcChrominance = JpegTables.HuffmanCodes(JpegTables.ChrominanceDcCounts, JpegTables.ChrominanceDcSymbols);
            acChrominance = JpegTables.HuffmanCodes(JpegTables.ChrominanceAcCounts, JpegTables.ChrominanceAcSymbols);
            categories = new int[65535];
            magnitudes = new int[65535];
            int low = 1, high = 2;
            for (int category = 1; category <= 15; category++)
            {
                for (int v = low; v < high && v <= 32767; v++)
                {
                    categories[32767 + v] = category;
                    magnitudes[32767 + v] = v;
                    categories[32767 - v] = category;
                    magnitudes[32767 - v] = high - 1 - v;
                }
                low <<= 1;
                high <<= 1;
            }
            luminanceQuantisation = JpegTables.ScaledQuantisation(JpegTables.LuminanceQuantisation, qualityScale);
            chrominanceQuantisation = JpegTables.ScaledQuantisation(JpegTables.ChrominanceQuantisation, qualityScale);
            luminanceDivisors = JpegTables.Divisors(luminanceQuantisation);
            chrominanceDivisors = JpegTables.Divisors(chrominanceQuantisation);
        }

        void WriteMarker(int marker)
        {
            output.WriteByte(0xFF);
            output.WriteByte((byte)marker);
        }

        void WriteWord(int value)
        {
            output.WriteByte((byte)(value >> 8));
            output.WriteByte((byte)value);
        }

        void WriteBytes(params int[] values)
        {
            foreach (int value in values)
                output.WriteByte((byte)value);
        }

        void WriteHeaders()
        {
            WriteMarker(0xD8);
            WriteMarker(0xE0);
            WriteWord(16);
            WriteBytes(0x4A, 0x46, 0x49, 0x46, 0x00, 1, 1, 0);
            WriteWord(1);
            WriteWord(1);
            WriteBytes(0, 0);

            WriteMarker(0xDB);
            WriteWord(132);
            output.WriteByte(0);
            foreach (int q in luminanceQuantisation)
                output.WriteByte((byte)q);
            output.WriteByte(1);
            foreach (int q in chrominanceQuantisation)
                output.WriteByte((byte)q);

            WriteMarker(0xC0);
            WriteWord(17);
            output.WriteByte(8);
            WriteWord(height);
            WriteWord(width);
            WriteBytes(3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1);

            WriteMarker(0xC4);
            WriteWord(418);
            WriteHuffman(0x00, JpegTables.LuminanceDcCounts, JpegTables.LuminanceDcSymbols);
            WriteHuffman(0x10, JpegTables.LuminanceAcCounts, JpegTables.LuminanceAcSymbols);
            WriteHuffman(0x01, JpegTables.ChrominanceDcCounts, JpegTables.ChrominanceDcSymbols);
            WriteHuffman(0x11, JpegTables.ChrominanceAcCounts, JpegTables.ChrominanceAcSymbols);

            WriteMarker(0xDA);
            WriteWord(12);
            WriteBytes(3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0);
        }

        void WriteHuffman(int classAndId, byte[] counts, byte[] symbols)
        {
            output.WriteByte((byte)classAndId);
            foreach (byte b in counts)
                output.WriteByte(b);
            foreach (byte b in symbols)
                output.WriteByte(b);
        }

        void WriteScan()
        {
            float[] y = new float[64], cb = new float[64], cr = new float[64];
            int previousY = 0, previousCb = 0, previousCr = 0;
            bitBuffer = 0;
            pendingBits = 0;
            scanCount = 0;
            for (int top = 0; top < height; top += 8)
                for (int left = 0; left < width; left += 8)
                {
                    for (int row = 0; row < 8; row++)
                    {
                        // Image row top + row, counted from the top, is texture row height - 1 - it.
                        int imageRow = top + row < height ? top + row : height - 1;
                        int rowStart = (height - 1 - imageRow) * width;
                        for (int column = 0; column < 8; column++)
                        {
                            int x = left + column < width ? left + column : width - 1;
                            Color c = pixels[rowStart + x];
                            float r = c.r * 255, g = c.g * 255, b = c.b * 255;
                            int i = row * 8 + column;
                            y[i] = 0.299f * r + 0.587f * g + 0.114f * b - 128;
                            cb[i] = -0.16874f * r - 0.33126f * g + 0.5f * b;
                            cr[i] = 0.5f * r - 0.41869f * g - 0.08131f * b;
                        }
                    }
                    previousY = CodeBlock(y, luminanceDivisors, previousY, dcLuminance, acLuminance);
                    previousCb = CodeBlock(cb, chrominanceDivisors, previousCb, dcChrominance, acChrominance);
                    previousCr = CodeBlock(cr, chrominanceDivisors, previousCr, dcChrominance, acChrominance);
                }
            // The last byte is completed with 1 bits.
            if (pendingBits > 0)
                WriteBits((1 << (8 - pendingBits)) - 1, 8 - pendingBits);
            FlushScanBytes();
        }

        // Codes one block; returns its DC value, the next block's prediction.
        int CodeBlock(float[] block, float[] divisors, int previousDc, HuffmanCode[] dc, HuffmanCode[] ac)
        {
            ForwardDct(block);
            int value = Quantised(block[0], divisors[0]);
            int difference = value - previousDc;
            int category = categories[32767 + difference];
            WriteCoded(dc[category], magnitudes[32767 + difference], category);
            // The AC coefficients in zig-zag order: each non-zero one with the zeros before it (a
            // 16-zero code for every full 16 of them first); zeros up to the end are one end-of-block.
            int[] natural = JpegTables.NaturalOrder;
            int run = 0;
            for (int k = 1; k < 64; k++)
            {
                int i = natural[k];
                // Quantised, written out: the runtime does not inline the call.
                int coefficient = (int)((double)(float)(block[i] * divisors[i]) + JpegTables.RoundingShift -
                                        JpegTables.RoundingShift);
                if (coefficient == 0)
                {
                    run++;
                    continue;
                }
                while (run >= 16)
                {
                    WriteCode(ac[0xF0]);
                    run -= 16;
                }
                category = categories[32767 + coefficient];
                WriteCoded(ac[(run << 4) | category], magnitudes[32767 + coefficient], category);
                run = 0;
            }
            if (run > 0)
                WriteCode(ac[0x00]);
            return value;
        }

        // The nearest integer of the coefficient times its divisor (a float product), halves to the
        // even neighbour.
        static int Quantised(float coefficient, float divisor)
        {
            return (int)((double)(float)(coefficient * divisor) + JpegTables.RoundingShift - JpegTables.RoundingShift);
        }

        void WriteCode(HuffmanCode code)
        {
            WriteBits(code.Value, code.Length);
        }

        // A code followed by `count` magnitude bits (none for count 0), as one run of bits.
        void WriteCoded(HuffmanCode code, int magnitude, int count)
        {
            WriteBits((code.Value << count) | (magnitude & ((1 << count) - 1)), code.Length + count);
        }

        // Most significant bit first (count is at most 31); a completed 0xFF byte is followed by a
        // 0x00 byte.
        void WriteBits(int bits, int count)
        {
            bitBuffer = (bitBuffer << count) | ((ulong)(uint)bits & ((1UL << count) - 1));
            pendingBits += count;
            while (pendingBits >= 8)
            {
                pendingBits -= 8;
                byte completed = (byte)(bitBuffer >> pendingBits);
                PutScanByte(completed);
                if (completed == 0xFF)
                    PutScanByte(0);
            }
        }

        void PutScanByte(byte value)
        {
            if (scanCount == scanBytes.Length)
                FlushScanBytes();
            scanBytes[scanCount++] = value;
        }

        void FlushScanBytes()
        {
            output.WriteBytes(scanBytes, scanCount);
            scanCount = 0;
        }

        // The scaled floating-point forward DCT of one block in place: rows, then columns. Each of
        // the 16 passes works on eight values at at, at + step, ... at + 7 step.
        static void ForwardDct(float[] d)
        {
            for (int pass = 0; pass < 16; pass++)
            {
                int at = pass < 8 ? pass * 8 : pass - 8, step = pass < 8 ? 1 : 8;
                int i1 = at + step, i2 = i1 + step, i3 = i2 + step, i4 = i3 + step, i5 = i4 + step, i6 = i5 + step,
                    i7 = i6 + step;
                float d0 = d[at], d1 = d[i1], d2 = d[i2], d3 = d[i3], d4 = d[i4], d5 = d[i5], d6 = d[i6], d7 = d[i7];
                float tmp0 = d0 + d7, tmp7 = d0 - d7;
                float tmp1 = d1 + d6, tmp6 = d1 - d6;
                float tmp2 = d2 + d5, tmp5 = d2 - d5;
                float tmp3 = d3 + d4, tmp4 = d3 - d4;

                float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
                float tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
                d[at] = tmp10 + tmp11;
                d[i4] = tmp10 - tmp11;
                float z1 = (tmp12 + tmp13) * 0.707106781f;
                d[i2] = tmp13 + z1;
                d[i6] = tmp13 - z1;

                tmp10 = tmp4 + tmp5;
                tmp11 = tmp5 + tmp6;
                tmp12 = tmp6 + tmp7;
                float z5 = (tmp10 - tmp12) * 0.382683433f;
                float z2 = 0.541196100f * tmp10 + z5;
                float z4 = 1.306562965f * tmp12 + z5;
                float z3 = tmp11 * 0.707106781f;
                float z11 = tmp7 + z3, z13 = tmp7 - z3;
                d[i5] = z13 + z2;
                d[i3] = z13 - z2;
                d[i1] = z11 + z4;
                d[i7] = z11 - z4;
            }
        }
    }
}
