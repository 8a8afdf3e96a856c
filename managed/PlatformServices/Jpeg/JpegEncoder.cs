// A baseline JPEG writer in pure script code: the pixels of a texture, read once, become a
// complete JFIF 1.01 file in memory (8-bit samples, three components without subsampling,
// Huffman coding with the example tables).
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
    readonly EncoderByteSink output = new EncoderByteSink();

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
        JpegFileWriter.Write(output, pixels, width, height, qualityScale);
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
        return output.GetAllBytes();
    }
}
