// A texture's pixels to a baseline JPEG file written as plainly as C# allows, for the encode
// benchmark's floor: the work of the script encoder and nothing more. The pixels are read once
// through the texture (the encoder's input is a texture: that read is part of the work), the
// quantisation tables scaled for the quality and turned into the scaled DCT's factors, the
// canonical Huffman codes made from the example specifications, the headers written, and every
// 8 x 8 block (edge pixels repeated past the right and bottom) converted to YCbCr, transformed by
// the float AAN DCT along rows then columns, quantised to the nearest integer (halves to even) and
// coded with a run-length and category code into a bit accumulator, 0xFF bytes stuffed; the file
// is one array of bytes. Only the specifications' constant tables (JpegTables' arrays) are shared:
// no code of the encoder is called. The benchmark's set-up checks that the file is the encoder's,
// byte for byte.
using System;
using KorvaEngine;

public static class JpegEncodeFloor
{
    static readonly float[] Scales = {
        1.0f, 1.387039845f, 1.306562965f, 1.175875602f, 1.0f, 0.785694958f, 0.541196100f, 0.275899379f,
    };

    sealed class Output
    {
        public byte[] bytes = new byte[1 << 16];
        public int count;
        public uint bits;
        public int bitCount;

        public void Byte(int value)
        {
            if (count == bytes.Length)
                Array.Resize(ref bytes, bytes.Length * 2);
            bytes[count++] = (byte)value;
        }

        public void Word(int value)
        {
            Byte(value >> 8);
            Byte(value);
        }

        // The low length bits of code, most significant first.
        public void Bits(int code, int length)
        {
            bits = (bits << length) | (uint)code & ((1u << length) - 1);
            bitCount += length;
            while (bitCount >= 8)
            {
                bitCount -= 8;
                int b = (int)(bits >> bitCount) & 255;
                Byte(b);
                if (b == 255)
                    Byte(0);
            }
        }
    }

    public static byte[] Encode(Texture2D texture, int quality)
    {
        int width = texture.width, height = texture.height;
        Color[] pixels = texture.GetPixels();
        int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
        int[] lumaQ = Scaled(JpegTables.LuminanceQuantisation, scale);
        int[] chromaQ = Scaled(JpegTables.ChrominanceQuantisation, scale);
        float[] lumaF = Factors(lumaQ), chromaF = Factors(chromaQ);
        int[] dcLumaCode, dcLumaLength, acLumaCode, acLumaLength, dcChromaCode, dcChromaLength, acChromaCode,
            acChromaLength;
        Codes(JpegTables.LuminanceDcCounts, JpegTables.LuminanceDcSymbols, out dcLumaCode, out dcLumaLength);
        Codes(JpegTables.LuminanceAcCounts, JpegTables.LuminanceAcSymbols, out acLumaCode, out acLumaLength);
        Codes(JpegTables.ChrominanceDcCounts, JpegTables.ChrominanceDcSymbols, out dcChromaCode, out dcChromaLength);
        Codes(JpegTables.ChrominanceAcCounts, JpegTables.ChrominanceAcSymbols, out acChromaCode, out acChromaLength);

        Output o = new Output();
        o.Word(0xFFD8);
        o.Word(0xFFE0);
        o.Word(16);
        foreach (int b in new[] { 0x4A, 0x46, 0x49, 0x46, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0 })
            o.Byte(b);
        o.Word(0xFFDB);
        o.Word(132);
        o.Byte(0);
        foreach (int v in lumaQ)
            o.Byte(v);
        o.Byte(1);
        foreach (int v in chromaQ)
            o.Byte(v);
        o.Word(0xFFC0);
        o.Word(17);
        o.Byte(8);
        o.Word(height);
        o.Word(width);
        foreach (int b in new[] { 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1 })
            o.Byte(b);
        o.Word(0xFFC4);
        o.Word(418);
        Table(o, 0x00, JpegTables.LuminanceDcCounts, JpegTables.LuminanceDcSymbols);
        Table(o, 0x10, JpegTables.LuminanceAcCounts, JpegTables.LuminanceAcSymbols);
        Table(o, 0x01, JpegTables.ChrominanceDcCounts, JpegTables.ChrominanceDcSymbols);
        Table(o, 0x11, JpegTables.ChrominanceAcCounts, JpegTables.ChrominanceAcSymbols);
        o.Word(0xFFDA);
        o.Word(12);
        foreach (int b in new[] { 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0 })
            o.Byte(b);

        float[] y = new float[64], cb = new float[64], cr = new float[64];
        int[] q = new int[64]; // a block's quantised values in zig-zag order
        int dcY = 0, dcCb = 0, dcCr = 0;
        for (int top = 0; top < height; top += 8)
            for (int left = 0; left < width; left += 8)
            {
                for (int row = 0; row < 8; row++)
                {
                    int py = Math.Min(top + row, height - 1);
                    // Texture rows count from the bottom.
                    int rowStart = (height - 1 - py) * width;
                    for (int column = 0; column < 8; column++)
                    {
                        Color c = pixels[rowStart + Math.Min(left + column, width - 1)];
                        float r = c.r * 255, g = c.g * 255, b = c.b * 255;
                        int i = row * 8 + column;
                        y[i] = 0.299f * r + 0.587f * g + 0.114f * b - 128;
                        cb[i] = -0.16874f * r - 0.33126f * g + 0.5f * b;
                        cr[i] = 0.5f * r - 0.41869f * g - 0.08131f * b;
                    }
                }
                dcY = Block(o, y, q, lumaF, dcY, dcLumaCode, dcLumaLength, acLumaCode, acLumaLength);
                dcCb = Block(o, cb, q, chromaF, dcCb, dcChromaCode, dcChromaLength, acChromaCode, acChromaLength);
                dcCr = Block(o, cr, q, chromaF, dcCr, dcChromaCode, dcChromaLength, acChromaCode, acChromaLength);
            }
        if (o.bitCount > 0)
            o.Bits(0x7F, 8 - o.bitCount);
        o.Word(0xFFD9);
        byte[] file = new byte[o.count];
        Array.Copy(o.bytes, file, o.count);
        return file;
    }

    // The base table (row order) scaled and limited to 1..255, in zig-zag order as it is written.
    static int[] Scaled(int[] baseTable, int scale)
    {
        int[] table = new int[64];
        for (int i = 0; i < 64; i++)
            table[JpegTables.ZigZag[i]] = Math.Max(1, Math.Min(255, (baseTable[i] * scale + 50) / 100));
        return table;
    }

    static float[] Factors(int[] zigZagTable)
    {
        float[] factors = new float[64];
        for (int row = 0; row < 8; row++)
            for (int column = 0; column < 8; column++)
                factors[row * 8 + column] =
                    1.0f / (zigZagTable[JpegTables.ZigZag[row * 8 + column]] * Scales[row] * Scales[column] * 8.0f);
        return factors;
    }

    static void Codes(byte[] counts, byte[] symbols, out int[] code, out int[] length)
    {
        code = new int[256];
        length = new int[256];
        int next = 0, k = 0;
        for (int bits = 1; bits <= 16; bits++)
        {
            for (int i = 0; i < counts[bits - 1]; i++, k++)
            {
                code[symbols[k]] = next++;
                length[symbols[k]] = bits;
            }
            next <<= 1;
        }
    }

    static void Table(Output o, int classAndId, byte[] counts, byte[] symbols)
    {
        o.Byte(classAndId);
        foreach (byte b in counts)
            o.Byte(b);
        foreach (byte b in symbols)
            o.Byte(b);
    }

    // The transform along eight values d[at], d[at + step], ... in place.
    static void Dct(float[] d, int at, int step)
    {
        float tmp0 = d[at] + d[at + 7 * step], tmp7 = d[at] - d[at + 7 * step];
        float tmp1 = d[at + step] + d[at + 6 * step], tmp6 = d[at + step] - d[at + 6 * step];
        float tmp2 = d[at + 2 * step] + d[at + 5 * step], tmp5 = d[at + 2 * step] - d[at + 5 * step];
        float tmp3 = d[at + 3 * step] + d[at + 4 * step], tmp4 = d[at + 3 * step] - d[at + 4 * step];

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

    // A value's size category (its bit count) and, after the category's code, its bits: the
    // value itself, or for a negative one the value minus 1 in the category's bits.
    static void Value(Output o, int v, int[] code, int[] length, int runAndZero)
    {
        int magnitude = v < 0 ? -v : v, category = 0;
        while (magnitude != 0)
        {
            category++;
            magnitude >>= 1;
        }
        int symbol = runAndZero | category;
        o.Bits(code[symbol], length[symbol]);
        if (category > 0)
            o.Bits(v < 0 ? v - 1 : v, category);
    }

    static int Block(Output o, float[] d, int[] q, float[] factors, int previousDc, int[] dcCode, int[] dcLength,
                     int[] acCode, int[] acLength)
    {
        for (int row = 0; row < 64; row += 8)
            Dct(d, row, 1);
        for (int column = 0; column < 8; column++)
            Dct(d, column, 8);
        for (int i = 0; i < 64; i++)
        {
            float scaled = d[i] * factors[i];
            q[JpegTables.ZigZag[i]] = (int)Math.Round(scaled);
        }
        Value(o, q[0] - previousDc, dcCode, dcLength, 0);
        int run = 0;
        for (int k = 1; k < 64; k++)
        {
            if (q[k] == 0)
            {
                run++;
                continue;
            }
            for (; run >= 16; run -= 16)
                o.Bits(acCode[0xF0], acLength[0xF0]);
            Value(o, q[k], acCode, acLength, run << 4);
            run = 0;
        }
        if (run > 0)
            o.Bits(acCode[0], acLength[0]);
        return q[0];
    }
}
