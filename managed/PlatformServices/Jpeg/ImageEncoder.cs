// The game's JPEG writer: a texture's pixels, copied when the encoder is made, become a baseline
// JFIF file (the writer the platform services' JpegEncoder also uses).
using KorvaEngine;

public class ImageEncoder
{
    public const string NotEncodedText = "ImageEncoder: the bytes were asked for before the image was encoded";

    PixelSource source;
    readonly EncoderByteSink sink = new EncoderByteSink();
    public readonly int ScaleFactor;
    public bool IsDone { get; private set; }

    public ImageEncoder(Texture2D texture, float quality)
    {
        source = new PixelSource(texture);
        ScaleFactor = JpegTables.QualityScale(quality);
    }

    public void Encode()
    {
        if (source == null)
            return;
        IsDone = false;
        JpegFileWriter.Write(sink, source.Pixels, source.Width, source.Height, ScaleFactor);
        IsDone = true;
        source = null;
    }

    // Before encoding there is no file: an error, and no bytes (a caller that writes them out
    // writes an empty file, not one that looks like an image).
    public byte[] GetBytes()
    {
        if (!IsDone)
        {
            Debug.LogError(NotEncodedText);
            return new byte[0];
        }
        return sink.GetAllBytes();
    }
}
