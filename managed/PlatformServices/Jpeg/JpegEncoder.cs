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
    // The pixels read when the encoder was made; after encoding, neither. A texture a script made
    // with one byte per channel is read as those bytes (GetPixels' floats are them over 255, so
    // the file is the same), a quarter of the new memory of GetPixels' floats, whose clearing
    // was a fifth of a large image's encode; any other texture through GetPixels, its errors
    // included.
    Color[] pixels;
    Color32[] bytePixels;
    readonly int qualityScale;
    bool done;
    readonly EncoderByteSink output = new EncoderByteSink();

    public JpegEncoder(Texture2D texture, float quality)
    {
        width = texture.width;
        height = texture.height;
        TextureFormat format = texture.madeFormat;
        if (format == TextureFormat.ARGB32 || format == TextureFormat.RGBA32 || format == TextureFormat.RGB24)
            bytePixels = texture.GetPixels32();
        else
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
        if (pixels == null && bytePixels == null)
        {
            Debug.LogError(EncodedTwiceText);
            return;
        }
        done = false;
        if (bytePixels != null)
            JpegFileWriter.Write(output, bytePixels, width, height, qualityScale);
        else
            JpegFileWriter.Write(output, pixels, width, height, qualityScale);
        done = true;
        pixels = null;
        bytePixels = null;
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
