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
    // The pixels as read when made: their bytes where the texture stores 8-bit channels (what
    // GetPixels would give, in a quarter of the memory), else GetPixels' colours.
    byte[] channels;
    Color[] pixels;
    readonly int qualityScale;
    bool done;
    readonly EncoderByteSink output = new EncoderByteSink();

    public JpegEncoder(Texture2D texture, float quality)
    {
        width = texture.width;
        height = texture.height;
        channels = texture.GetPixelChannelBytes();
        if (channels == null)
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
        if (pixels == null && channels == null)
        {
            Debug.LogError(EncodedTwiceText);
            return;
        }
        done = false;
        if (channels != null)
            JpegFileWriter.WriteChannelBytes(output, channels, width, height, qualityScale);
        else
            JpegFileWriter.Write(output, pixels, width, height, qualityScale);
        done = true;
        pixels = null;
        channels = null;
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
