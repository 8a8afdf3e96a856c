// The JPEG encoder's loops for korva_jpeg_bench: a texture of a generated pattern (the one the
// benchmark also writes for cjpeg), encoded at quality 75 from its pixels to the file's bytes.
using KorvaEngine;

public static class JpegBenchLoops
{
    static Texture2D texture;

    // The pattern both sides draw: red x xor y, green 2x + y, blue x y / 64, each modulo 256,
    // rows counted from the top.
    public static int Setup(int size)
    {
        Teardown(0);
        int width = size >> 16, height = size & 0xFFFF;
        texture = new Texture2D(width, height, TextureFormat.ARGB32, false);
        Color[] pixels = new Color[width * height];
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                pixels[(height - 1 - y) * width + x] = new Color(((x ^ y) & 255) / 255f, ((2 * x + y) & 255) / 255f,
                                                                 ((x * y / 64) & 255) / 255f, 1);
        texture.SetPixels(pixels);
        texture.Apply();
        return 0;
    }

    // Reads the pixels, builds the tables and writes the file: the bytes written.
    public static int Encode(int count)
    {
        int bytes = 0;
        for (int i = 0; i < count; i++)
        {
            JpegEncoder encoder = new JpegEncoder(texture, 75);
            encoder.Encode();
            bytes += encoder.GetBytes().Length;
        }
        return bytes;
    }

    // The floor's file of the same pixels (JpegEncodeFloor.cs says what it does): the bytes written.
    public static int FloorEncode(int count)
    {
        int bytes = 0;
        for (int i = 0; i < count; i++)
            bytes += JpegEncodeFloor.Encode(texture, 75).Length;
        return bytes;
    }

    // 0 when the floor's file is the encoder's byte for byte, else 1 + the first differing place.
    public static int CheckFloor(int unused)
    {
        JpegEncoder encoder = new JpegEncoder(texture, 75);
        encoder.Encode();
        byte[] ours = encoder.GetBytes(), floor = JpegEncodeFloor.Encode(texture, 75);
        for (int i = 0; i < ours.Length || i < floor.Length; i++)
            if (i >= ours.Length || i >= floor.Length || ours[i] != floor[i])
                return 1 + i;
        return 0;
    }

    public static int Teardown(int unused)
    {
        if (texture)
            Object.DestroyImmediate(texture);
        texture = null;
        return 0;
    }
}
