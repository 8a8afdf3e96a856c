// The one full-screen fade object that screen fades colour, and the screen-sized solid texture
// it shows.
using KorvaEngine;

public partial class Tween
{
    public const string ScreenFadeObjectName = "Tween Screen Fade";
    // Neutral grey draws the texture unchanged; alpha 0 leaves the screen as it is until a fade.
    static readonly Color kScreenFadeStartColor = new Color(0.5f, 0.5f, 0.5f, 0);

    public static GameObject ScreenFadeCreate(Texture2D texture, int depth)
    {
        if (screenFadeObject) return null;
        return MakeScreenFade(texture, depth);
    }

    public static GameObject ScreenFadeCreate(Texture2D texture)
    {
        return ScreenFadeCreate(texture, DefaultSettings.screenFadeDepth);
    }

    public static GameObject ScreenFadeCreate()
    {
        if (screenFadeObject) return null;
        return MakeScreenFade(MakeSolidTexture(Color.black), DefaultSettings.screenFadeDepth);
    }

    static GameObject MakeScreenFade(Texture2D texture, int depth)
    {
        screenFadeObject = new GameObject(ScreenFadeObjectName);
        screenFadeObject.transform.position = new Vector3(0.5f, 0.5f, depth);
        GUITexture fade = (GUITexture)screenFadeObject.AddComponent("GUITexture");
        fade.texture = texture;
        fade.color = kScreenFadeStartColor;
        return screenFadeObject;
    }

    public static void ScreenFadeDestroy()
    {
        if (screenFadeObject) Object.Destroy(screenFadeObject);
    }

    public static void ScreenFadeSetTexture(Texture2D texture)
    {
        if (screenFadeObject) screenFadeObject.GetComponent<GUITexture>().texture = texture;
    }

    public static void ScreenFadeSetDepth(int depth)
    {
        if (!screenFadeObject) return;
        Vector3 position = screenFadeObject.transform.position;
        screenFadeObject.transform.position = new Vector3(position.x, position.y, depth);
    }

    // A texture of the screen's size in one colour; the caller owns it.
    public static Texture2D MakeSolidTexture(Color color)
    {
        return FillSolidTexture(Screen.width, Screen.height, color);
    }

    // Filled a row at a time: a colour per pixel would be tens of megabytes of managed memory on
    // a large screen, all at once when a screen fade begins.
    static Texture2D FillSolidTexture(int width, int height, Color color)
    {
        Texture2D texture = new Texture2D(width, height, TextureFormat.ARGB32, false);
        Color[] row = new Color[width];
        for (int x = 0; x < width; ++x) row[x] = color;
        for (int y = 0; y < height; ++y) texture.SetPixels(0, y, width, 1, row, 0);
        texture.Apply();
        return texture;
    }
}
