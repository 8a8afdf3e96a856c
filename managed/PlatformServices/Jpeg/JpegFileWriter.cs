// Writes one baseline JPEG file (JFIF 1.01/1.1 header bytes 1, 1; 8-bit samples; three
// components without subsampling; the example Huffman tables; no restart markers) from pixels
// with rows from the bottom. Blocks go left to right, then top to bottom; those past the right
// or bottom edge repeat the edge pixels. The tables are built for every file, but for the
// coefficients' codes, which are the same for all.
using KorvaEngine;

public class JpegFileWriter
{
    readonly EncoderByteSink output;
    readonly Color[] pixels;
    readonly int width;
    readonly int height;
    // The bits not yet written, most significant first, in the low pendingBits bits; whole
    // bytes gather in scanBytes and go to the sink a run at a time. The headers and the end
    // marker gather there too: the sink takes the file in a few runs, not a call per byte.
    ulong bitBuffer;
    int pendingBits;
    readonly byte[] scanBytes = new byte[1 << 16];
    int scanCount;

    int[] luminanceQuantisation, chrominanceQuantisation;
    float[] luminanceDivisors, chrominanceDivisors;
    // Per symbol: the code's length times 2^24 plus its bits.
    int[] dcLuminance, acLuminance, dcChrominance, acChrominance;
    // Per coefficient value from -32767 to 32767 (index value + 32767): the bits that follow the
    // category's code times 16 plus its size category; the same for every file, made once and
    // never written after.
    int[] codedValues;
    static readonly int[] CodedValues = MakeCodedValues();

    JpegFileWriter(EncoderByteSink output, Color[] pixels, int width, int height)
    {
        this.output = output;
        this.pixels = pixels;
        this.width = width;
        this.height = height;
    }

    public static void Write(EncoderByteSink output, Color[] pixels, int width, int height, int qualityScale)
    {
        JpegFileWriter writer = new JpegFileWriter(output, pixels, width, height);
        writer.BuildTables(qualityScale);
        writer.WriteHeaders();
        writer.WriteScan();
        writer.WriteMarker(0xD9);
        writer.FlushScanBytes();
    }

    void BuildTables(int qualityScale)
    {
        dcLuminance = PackedCodes(JpegTables.LuminanceDcCounts, JpegTables.LuminanceDcSymbols);
        acLuminance = PackedCodes(JpegTables.LuminanceAcCounts, JpegTables.LuminanceAcSymbols);
        dcChrominance = PackedCodes(JpegTables.ChrominanceDcCounts, JpegTables.ChrominanceDcSymbols);
        acChrominance = PackedCodes(JpegTables.ChrominanceAcCounts, JpegTables.ChrominanceAcSymbols);
        codedValues = CodedValues;
        luminanceQuantisation = JpegTables.ScaledQuantisation(JpegTables.LuminanceQuantisation, qualityScale);
        chrominanceQuantisation = JpegTables.ScaledQuantisation(JpegTables.ChrominanceQuantisation, qualityScale);
        luminanceDivisors = JpegTables.Divisors(luminanceQuantisation);
        chrominanceDivisors = JpegTables.Divisors(chrominanceQuantisation);
    }

    static int[] MakeCodedValues()
    {
        int[] values = new int[65535];
        int low = 1, high = 2;
        for (int category = 1; category <= 15; category++)
        {
            for (int v = low; v < high && v <= 32767; v++)
            {
                values[32767 + v] = (v << 4) | category;
                values[32767 - v] = ((high - 1 - v) << 4) | category;
            }
            low <<= 1;
            high <<= 1;
        }
        return values;
    }

    static int[] PackedCodes(byte[] counts, byte[] symbols)
    {
        HuffmanCode[] codes = JpegTables.HuffmanCodes(counts, symbols);
        int[] packed = new int[codes.Length];
        for (int i = 0; i < codes.Length; i++)
            packed[i] = (codes[i].Length << 24) | codes[i].Value;
        return packed;
    }

    // One byte of the headers or the end marker.
    void Put(int value)
    {
        if (scanCount == scanBytes.Length)
            FlushScanBytes();
        scanBytes[scanCount++] = (byte)value;
    }

    void WriteMarker(int marker)
    {
        Put(0xFF);
        Put(marker);
    }

    void WriteWord(int value)
    {
        Put(value >> 8);
        Put(value);
    }

    void WriteBytes(params int[] values)
    {
        foreach (int value in values)
            Put(value);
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
        Put(0);
        foreach (int q in luminanceQuantisation)
            Put(q);
        Put(1);
        foreach (int q in chrominanceQuantisation)
            Put(q);

        WriteMarker(0xC0);
        WriteWord(17);
        Put(8);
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
        Put(classAndId);
        foreach (byte b in counts)
            Put(b);
        foreach (byte b in symbols)
            Put(b);
    }

    void WriteScan()
    {
        float[] y = new float[64], cb = new float[64], cr = new float[64];
        int previousY = 0, previousCb = 0, previousCr = 0;
        bitBuffer = 0;
        pendingBits = 0;
        for (int top = 0; top < height; top += 8)
            for (int left = 0; left < width; left += 8)
            {
                // The columns of the block, those past the right edge repeating the last one.
                int x0 = left, x1 = left + 1 < width ? left + 1 : width - 1,
                    x2 = left + 2 < width ? left + 2 : width - 1, x3 = left + 3 < width ? left + 3 : width - 1,
                    x4 = left + 4 < width ? left + 4 : width - 1,
                    x5 = left + 5 < width ? left + 5 : width - 1, x6 = left + 6 < width ? left + 6 : width - 1,
                    x7 = left + 7 < width ? left + 7 : width - 1;
                for (int row = 0; row < 8; row++)
                {
                    // Image row top + row, counted from the top, is texture row height - 1 - it.
                    int imageRow = top + row < height ? top + row : height - 1;
                    int rowStart = (height - 1 - imageRow) * width;
                    // The row's eight pixels converted go straight into the transform's row pass,
                    // one pass per component, without a store and load between.
                    Color c0 = pixels[rowStart + x0];
                    float r0 = c0.r * 255, g0 = c0.g * 255, b0 = c0.b * 255;
                    Color c1 = pixels[rowStart + x1];
                    float r1 = c1.r * 255, g1 = c1.g * 255, b1 = c1.b * 255;
                    Color c2 = pixels[rowStart + x2];
                    float r2 = c2.r * 255, g2 = c2.g * 255, b2 = c2.b * 255;
                    Color c3 = pixels[rowStart + x3];
                    float r3 = c3.r * 255, g3 = c3.g * 255, b3 = c3.b * 255;
                    Color c4 = pixels[rowStart + x4];
                    float r4 = c4.r * 255, g4 = c4.g * 255, b4 = c4.b * 255;
                    Color c5 = pixels[rowStart + x5];
                    float r5 = c5.r * 255, g5 = c5.g * 255, b5 = c5.b * 255;
                    Color c6 = pixels[rowStart + x6];
                    float r6 = c6.r * 255, g6 = c6.g * 255, b6 = c6.b * 255;
                    Color c7 = pixels[rowStart + x7];
                    float r7 = c7.r * 255, g7 = c7.g * 255, b7 = c7.b * 255;
                    int at = row * 8;
                    Dct8(y, at, 1, 0.299f * r0 + 0.587f * g0 + 0.114f * b0 - 128,
                         0.299f * r1 + 0.587f * g1 + 0.114f * b1 - 128,
                         0.299f * r2 + 0.587f * g2 + 0.114f * b2 - 128,
                         0.299f * r3 + 0.587f * g3 + 0.114f * b3 - 128,
                         0.299f * r4 + 0.587f * g4 + 0.114f * b4 - 128,
                         0.299f * r5 + 0.587f * g5 + 0.114f * b5 - 128,
                         0.299f * r6 + 0.587f * g6 + 0.114f * b6 - 128,
                         0.299f * r7 + 0.587f * g7 + 0.114f * b7 - 128);
                    Dct8(cb, at, 1, -0.16874f * r0 - 0.33126f * g0 + 0.5f * b0,
                         -0.16874f * r1 - 0.33126f * g1 + 0.5f * b1,
                         -0.16874f * r2 - 0.33126f * g2 + 0.5f * b2,
                         -0.16874f * r3 - 0.33126f * g3 + 0.5f * b3,
                         -0.16874f * r4 - 0.33126f * g4 + 0.5f * b4,
                         -0.16874f * r5 - 0.33126f * g5 + 0.5f * b5,
                         -0.16874f * r6 - 0.33126f * g6 + 0.5f * b6,
                         -0.16874f * r7 - 0.33126f * g7 + 0.5f * b7);
                    Dct8(cr, at, 1, 0.5f * r0 - 0.41869f * g0 - 0.08131f * b0,
                         0.5f * r1 - 0.41869f * g1 - 0.08131f * b1,
                         0.5f * r2 - 0.41869f * g2 - 0.08131f * b2,
                         0.5f * r3 - 0.41869f * g3 - 0.08131f * b3,
                         0.5f * r4 - 0.41869f * g4 - 0.08131f * b4,
                         0.5f * r5 - 0.41869f * g5 - 0.08131f * b5,
                         0.5f * r6 - 0.41869f * g6 - 0.08131f * b6,
                         0.5f * r7 - 0.41869f * g7 - 0.08131f * b7);
                }
                previousY = CodeBlock(y, luminanceDivisors, previousY, dcLuminance, acLuminance);
                previousCb = CodeBlock(cb, chrominanceDivisors, previousCb, dcChrominance, acChrominance);
                previousCr = CodeBlock(cr, chrominanceDivisors, previousCr, dcChrominance, acChrominance);
            }
        // The last byte is completed with 1 bits.
        FlushBits();
        if (pendingBits > 0)
        {
            int count = 8 - pendingBits;
            bitBuffer = (bitBuffer << count) | ((1UL << count) - 1);
            pendingBits = 8;
            FlushBits();
        }
    }

    // Codes one block whose rows are transformed; returns its DC value, the next block's
    // prediction. A code and the magnitude bits after it go into the bit buffer as one run, the
    // buffer kept in locals and emptied a few bytes at a time.
    int CodeBlock(float[] block, float[] divisors, int previousDc, int[] dc, int[] ac)
    {
        ColumnDct(block);
        ulong buffer = bitBuffer;
        int pending = pendingBits;
        int value = (int)((double)(float)(block[0] * divisors[0]) + JpegTables.RoundingShift -
                          JpegTables.RoundingShift);
        int coded = codedValues[32767 + value - previousDc];
        int category = coded & 15;
        int code = dc[category];
        buffer = (buffer << ((code >> 24) + category)) | (uint)(((code & 0xFFFFFF) << category) | (coded >> 4));
        pending += (code >> 24) + category;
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
            // The buffer holds 64 bits: a code and its magnitude bits are at most 31, so each
            // goes in with fewer than 32 pending (the block's DC code is put with fewer than 32
            // pending too, as each block ends with them flushed).
            if (pending >= 32)
            {
                bitBuffer = buffer;
                pendingBits = pending;
                FlushBits();
                buffer = bitBuffer;
                pending = pendingBits;
            }
            if (run >= 16)
            {
                code = ac[0xF0];
                do
                {
                    buffer = (buffer << (code >> 24)) | (uint)(code & 0xFFFFFF);
                    pending += code >> 24;
                    run -= 16;
                } while (run >= 16);
                if (pending >= 32)
                {
                    bitBuffer = buffer;
                    pendingBits = pending;
                    FlushBits();
                    buffer = bitBuffer;
                    pending = pendingBits;
                }
            }
            coded = codedValues[32767 + coefficient];
            category = coded & 15;
            code = ac[(run << 4) | category];
            buffer = (buffer << ((code >> 24) + category)) | (uint)(((code & 0xFFFFFF) << category) | (coded >> 4));
            pending += (code >> 24) + category;
            run = 0;
        }
        if (run > 0)
        {
            if (pending >= 32)
            {
                bitBuffer = buffer;
                pendingBits = pending;
                FlushBits();
                buffer = bitBuffer;
                pending = pendingBits;
            }
            code = ac[0x00];
            buffer = (buffer << (code >> 24)) | (uint)(code & 0xFFFFFF);
            pending += code >> 24;
        }
        bitBuffer = buffer;
        pendingBits = pending;
        if (pending >= 32)
            FlushBits();
        return value;
    }

    // The forward DCT's pass along eight values d0 to d7, into d[at], d[at + step] ... d[at + 7 * step]:
    // a row of a block (step 1) or a column (step 8).
    static void Dct8(float[] d, int at, int step, float d0, float d1, float d2, float d3, float d4, float d5,
                     float d6, float d7)
    {
        float tmp0 = d0 + d7, tmp7 = d0 - d7;
        float tmp1 = d1 + d6, tmp6 = d1 - d6;
        float tmp2 = d2 + d5, tmp5 = d2 - d5;
        float tmp3 = d3 + d4, tmp4 = d3 - d4;

        float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
        float tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
        d[at] = tmp10 + tmp11;
        d[at + 4 * step] = tmp10 - tmp11;
        float z1 = (tmp12 + tmp13) * 0.707106781f;
        d[at + 2 * step] = tmp13 + z1;
        d[at + 6 * step] = tmp13 - z1;

        tmp10 = tmp4 + tmp5;
        tmp11 = tmp5 + tmp6;
        tmp12 = tmp6 + tmp7;
        float z5 = (tmp10 - tmp12) * 0.382683433f;
        float z2 = 0.541196100f * tmp10 + z5;
        float z4 = 1.306562965f * tmp12 + z5;
        float z3 = tmp11 * 0.707106781f;
        float z11 = tmp7 + z3, z13 = tmp7 - z3;
        d[at + 5 * step] = z13 + z2;
        d[at + 3 * step] = z13 - z2;
        d[at + step] = z11 + z4;
        d[at + 7 * step] = z11 - z4;
    }

    // The forward DCT's pass along the eight columns of a block whose rows are done.
    static void ColumnDct(float[] d)
    {
        for (int at = 0; at < 8; at++)
            Dct8(d, at, 8, d[at], d[at + 8], d[at + 16], d[at + 24], d[at + 32], d[at + 40], d[at + 48], d[at + 56]);
    }

    // The whole bytes of the pending bits, most significant first; a completed 0xFF byte is
    // followed by a 0x00 byte.
    void FlushBits()
    {
        if (scanCount > scanBytes.Length - 16)
            FlushScanBytes();
        byte[] bytes = scanBytes;
        int count = scanCount;
        while (pendingBits >= 8)
        {
            pendingBits -= 8;
            byte completed = (byte)(bitBuffer >> pendingBits);
            bytes[count++] = completed;
            if (completed == 0xFF)
                bytes[count++] = 0;
        }
        scanCount = count;
    }

    void FlushScanBytes()
    {
        output.WriteBytes(scanBytes, scanCount);
        scanCount = 0;
    }
}
