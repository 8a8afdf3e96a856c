// A baseline JPEG writer in pure script code: the pixels of a texture, read once, become a
// complete JFIF 1.01 file in memory (8-bit samples, three components without subsampling,
// Huffman coding with the example tables).
using System.IO;
using KorvaEngine;

public class JpegEncoder
{
    public const string NotEncodedText = "JpegEncoder: the bytes were asked for before the image was encoded";
    public const string EncodedTwiceText = "JpegEncoder: the image was already encoded; the first file is kept";

    readonly int width;
    readonly int height;
    Color[] pixels;
    readonly int qualityScale;
    bool done;

    readonly MemoryStream output = new MemoryStream();
    int pendingByte;
    int freeBits = 7;

    int[] luminanceQuantisation;
    int[] chrominanceQuantisation;
    float[] luminanceDivisors;
    float[] chrominanceDivisors;
    int[] dcLuminanceCodes, dcLuminanceLengths, acLuminanceCodes, acLuminanceLengths;
    int[] dcChrominanceCodes, dcChrominanceLengths, acChrominanceCodes, acChrominanceLengths;
    // Per coefficient value from -32767 to 32767 (index value + 32767): its size category and
    // the bits that follow the category's code.
    int[] categories;
    int[] magnitudes;

    public JpegEncoder(Texture2D texture, float quality)
    {
        width = texture.width;
        height = texture.height;
        pixels = texture.GetPixels();
        qualityScale = JpegTables.QualityScale(quality);
    }

    public int QualityScale
    {
        get { return qualityScale; }
    }

    public bool IsDone
    {
        get { return done; }
    }

    // Writes the whole file. The pixels are dropped afterwards, so a second call has nothing to
    // encode: it reports that and keeps the first file.
    public void Encode()
    {
        if (pixels == null)
        {
            Debug.LogError(EncodedTwiceText);
            return;
        }
        done = false;
        BuildTables();
        WriteHeaders();
        WriteScan();
        WriteMarker(0xD9);
        done = true;
        pixels = null;
    }

    public byte[] GetBytes()
    {
        if (!done)
        {
            Debug.LogError(NotEncodedText);
            return new byte[1];
        }
        return output.ToArray();
    }

    void BuildTables()
    {
        JpegTables.HuffmanCodes(JpegTables.LuminanceDcCounts, JpegTables.LuminanceDcSymbols, out dcLuminanceCodes,
                                out dcLuminanceLengths);
        JpegTables.HuffmanCodes(JpegTables.LuminanceAcCounts, JpegTables.LuminanceAcSymbols, out acLuminanceCodes,
                                out acLuminanceLengths);
        JpegTables.HuffmanCodes(JpegTables.ChrominanceDcCounts, JpegTables.ChrominanceDcSymbols,
                                out dcChrominanceCodes, out dcChrominanceLengths);
        JpegTables.HuffmanCodes(JpegTables.ChrominanceAcCounts, JpegTables.ChrominanceAcSymbols,
                                out acChrominanceCodes, out acChrominanceLengths);
        categories = new int[65535];
        magnitudes = new int[65535];
        int low = 1, high = 2;
        for (int category = 1; category <= 15; category++)
        {
            for (int v = low; v < high; v++)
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
        output.Write(counts, 0, counts.Length);
        output.Write(symbols, 0, symbols.Length);
    }

    // The pixel at column x and row y from the top left; outside the image, the nearest edge.
    Color PixelAt(int x, int y)
    {
        if (x >= width)
            x = width - 1;
        if (y >= height)
            y = height - 1;
        return pixels[x + (height - 1 - y) * width];
    }

    void WriteScan()
    {
        float[] y = new float[64], cb = new float[64], cr = new float[64];
        int previousY = 0, previousCb = 0, previousCr = 0;
        pendingByte = 0;
        freeBits = 7;
        for (int top = 0; top < height; top += 8)
            for (int left = 0; left < width; left += 8)
            {
                for (int row = 0; row < 8; row++)
                    for (int column = 0; column < 8; column++)
                    {
                        Color c = PixelAt(left + column, top + row);
                        float r = c.r * 255, g = c.g * 255, b = c.b * 255;
                        int i = row * 8 + column;
                        y[i] = 0.299f * r + 0.587f * g + 0.114f * b - 128;
                        cb[i] = -0.16874f * r - 0.33126f * g + 0.5f * b;
                        cr[i] = 0.5f * r - 0.41869f * g - 0.08131f * b;
                    }
                previousY = CodeBlock(y, luminanceDivisors, previousY, dcLuminanceCodes, dcLuminanceLengths,
                                      acLuminanceCodes, acLuminanceLengths);
                previousCb = CodeBlock(cb, chrominanceDivisors, previousCb, dcChrominanceCodes,
                                       dcChrominanceLengths, acChrominanceCodes, acChrominanceLengths);
                previousCr = CodeBlock(cr, chrominanceDivisors, previousCr, dcChrominanceCodes,
                                       dcChrominanceLengths, acChrominanceCodes, acChrominanceLengths);
            }
        // The last byte is completed with 1 bits.
        if (freeBits < 7)
            WriteBits((1 << (freeBits + 1)) - 1, freeBits + 1);
    }

    readonly int[] zigZagged = new int[64];

    // Codes one block; returns its DC value, the next block's prediction.
    int CodeBlock(float[] block, float[] divisors, int previousDc, int[] dcCodes, int[] dcLengths, int[] acCodes,
                  int[] acLengths)
    {
        JpegTables.ForwardDct(block);
        for (int i = 0; i < 64; i++)
            zigZagged[JpegTables.ZigZag[i]] = (int)System.Math.Round(block[i] * divisors[i]);
        int dc = zigZagged[0];
        int difference = dc - previousDc;
        if (difference == 0)
        {
            WriteBits(dcCodes[0], dcLengths[0]);
        }
        else
        {
            int category = categories[32767 + difference];
            WriteBits(dcCodes[category], dcLengths[category]);
            WriteBits(magnitudes[32767 + difference], category);
        }
        int last = 63;
        while (last > 0 && zigZagged[last] == 0)
            last--;
        if (last == 0)
        {
            WriteBits(acCodes[0x00], acLengths[0x00]);
            return dc;
        }
        int run = 0;
        for (int i = 1; i <= last; i++)
        {
            int value = zigZagged[i];
            if (value == 0)
            {
                run++;
                continue;
            }
            while (run >= 16)
            {
                WriteBits(acCodes[0xF0], acLengths[0xF0]);
                run -= 16;
            }
            int category = categories[32767 + value];
            int symbol = (run << 4) | category;
            WriteBits(acCodes[symbol], acLengths[symbol]);
            WriteBits(magnitudes[32767 + value], category);
            run = 0;
        }
        if (last != 63)
            WriteBits(acCodes[0x00], acLengths[0x00]);
        return dc;
    }

    // Most significant bit first; a completed 0xFF byte is followed by a 0x00 byte.
    void WriteBits(int bits, int count)
    {
        for (int bit = count - 1; bit >= 0; bit--)
        {
            if (((bits >> bit) & 1) != 0)
                pendingByte |= 1 << freeBits;
            freeBits--;
            if (freeBits < 0)
            {
                output.WriteByte((byte)pendingByte);
                if (pendingByte == 0xFF)
                    output.WriteByte(0);
                pendingByte = 0;
                freeBits = 7;
            }
        }
    }
}
