// The bytes of a file being written: an in-memory stream and a binary writer on it.
using System.IO;

public class EncoderByteSink
{
    readonly MemoryStream stream = new MemoryStream();
    readonly BinaryWriter writer;

    public EncoderByteSink()
    {
        writer = new BinaryWriter(stream);
    }

    public void WriteByte(byte value)
    {
        writer.Write(value);
    }

    // The first count bytes of the array, appended in order.
    public void WriteBytes(byte[] bytes, int count)
    {
        writer.Write(bytes, 0, count);
    }

    // The whole content, from the start.
    public byte[] GetAllBytes()
    {
        writer.Flush();
        byte[] bytes = new byte[stream.Length];
        stream.Position = 0;
        stream.Read(bytes, 0, bytes.Length);
        stream.Position = stream.Length;
        return bytes;
    }
}
