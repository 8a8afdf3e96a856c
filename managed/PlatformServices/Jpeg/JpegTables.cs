// What every baseline JPEG writer of the game shares: the example tables of ITU-T T.81 Annex K
// (quantisation and Huffman), the zig-zag order, the scale factors of the scaled floating-point
// DCT and the kernels built on them (quality-scaled quantisation, canonical Huffman codes).
public static class JpegTables
{
    // Position in zig-zag order of each coefficient in row order.
    public static readonly int[] ZigZag = {
        0, 1, 5, 6, 14, 15, 27, 28,
        2, 4, 7, 13, 16, 26, 29, 42,
        3, 8, 12, 17, 25, 30, 41, 43,
        9, 11, 18, 24, 31, 40, 44, 53,
        10, 19, 23, 32, 39, 45, 52, 54,
        20, 22, 33, 38, 46, 51, 55, 60,
        21, 34, 37, 47, 50, 56, 59, 61,
        35, 36, 48, 49, 57, 58, 62, 63,
    };

    // Row-order position of each zig-zag position.
    public static readonly int[] NaturalOrder = NaturalOrderOf(ZigZag);

    static int[] NaturalOrderOf(int[] zigZag)
    {
        int[] natural = new int[64];
        for (int i = 0; i < 64; i++)
            natural[zigZag[i]] = i;
        return natural;
    }

    // Base quantisation tables in row order.
    public static readonly int[] LuminanceQuantisation = {
        16, 11, 10, 16, 24, 40, 51, 61,
        12, 12, 14, 19, 26, 58, 60, 55,
        14, 13, 16, 24, 40, 57, 69, 56,
        14, 17, 22, 29, 51, 87, 80, 62,
        18, 22, 37, 56, 68, 109, 103, 77,
        24, 35, 55, 64, 81, 104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101,
        72, 92, 95, 98, 112, 100, 103, 99,
    };
    public static readonly int[] ChrominanceQuantisation = {
        17, 18, 24, 47, 99, 99, 99, 99,
        18, 21, 26, 66, 99, 99, 99, 99,
        24, 26, 56, 99, 99, 99, 99, 99,
        47, 66, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
    };

    // Huffman specifications: the number of codes of each length 1 to 16, then the symbols.
    public static readonly byte[] LuminanceDcCounts = { 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0 };
    public static readonly byte[] LuminanceDcSymbols = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    public static readonly byte[] ChrominanceDcCounts = { 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0 };
    public static readonly byte[] ChrominanceDcSymbols = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    public static readonly byte[] LuminanceAcCounts = { 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d };
    public static readonly byte[] LuminanceAcSymbols = {
        0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
        0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
        0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
        0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
        0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
        0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
        0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
        0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
        0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
        0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
        0xf9, 0xfa,
    };
    public static readonly byte[] ChrominanceAcCounts = { 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77 };
    public static readonly byte[] ChrominanceAcSymbols = {
        0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
        0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
        0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
        0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
        0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
        0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
        0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
        0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
        0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
        0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
        0xf9, 0xfa,
    };

    // The row and column scales of the scaled (Arai-Agui-Nakajima) forward DCT.
    public static readonly float[] DctScales = {
        1.0f, 1.387039845f, 1.306562965f, 1.175875602f, 1.0f, 0.785694958f, 0.541196100f, 0.275899379f,
    };

    // The quality's scale: 5000 / quality below 50, else 200 - 2 x quality, truncated, for the
    // quality limited to 1..100.
    public static float ClampQuality(float quality)
    {
        return quality <= 0 ? 1 : quality > 100 ? 100 : quality;
    }

    public static int QualityScale(float quality)
    {
        quality = ClampQuality(quality);
        return (int)(quality < 50 ? 5000 / quality : 200 - 2 * quality);
    }

    // The base table scaled (floor((base x scale + 50) / 100), limited to 1..255), in zig-zag
    // order.
    public static int[] ScaledQuantisation(int[] baseTable, int scale)
    {
        int[] table = new int[64];
        for (int i = 0; i < 64; i++)
        {
            int t = (baseTable[i] * scale + 50) / 100;
            table[ZigZag[i]] = t < 1 ? 1 : t > 255 ? 255 : t;
        }
        return table;
    }

    // The factors that take the scaled DCT's coefficients (row order) to quantised values.
    public static float[] Divisors(int[] zigZagTable)
    {
        float[] divisors = new float[64];
        for (int row = 0; row < 8; row++)
            for (int column = 0; column < 8; column++)
            {
                int i = row * 8 + column;
                divisors[i] = 1.0f / (zigZagTable[ZigZag[i]] * DctScales[row] * DctScales[column] * 8.0f);
            }
        return divisors;
    }

    // The canonical codes of a specification, indexed by symbol (256 entries).
    public static HuffmanCode[] HuffmanCodes(byte[] counts, byte[] symbols)
    {
        HuffmanCode[] codes = new HuffmanCode[256];
        int code = 0, k = 0;
        for (int length = 1; length <= 16; length++)
        {
            for (int i = 0; i < counts[length - 1]; i++)
            {
                codes[symbols[k]] = new HuffmanCode(length, code);
                code++;
                k++;
            }
            code <<= 1;
        }
        return codes;
    }

    // 1.5 x 2^52: added to a double below 2^51 in size and taken off again, it leaves the nearest
    // integer, halves to the even one, as Mathf.Round does (the writer's quantisation does it in
    // line).
    public const double RoundingShift = 6755399441055744.0;
}
