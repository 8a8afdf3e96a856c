// A texture's pixels as an encoder reads them: copied once, rows from the bottom, a position
// outside the image taking the nearest edge pixel.
using KorvaEngine;

public class PixelSource
{
    public readonly Color[] Pixels;
    public readonly int Width;
    public readonly int Height;

    public PixelSource(Texture2D texture)
    {
        Pixels = texture.GetPixels();
        Width = texture.width;
        Height = texture.height;
    }

    public Color GetPixelColor(int x, int y)
    {
        x = x > Width - 1 ? Width - 1 : x < 0 ? 0 : x;
        y = y > Height - 1 ? Height - 1 : y < 0 ? 0 : y;
        return Pixels[x + y * Width];
    }
}
