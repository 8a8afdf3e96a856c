// The colours of the graphs' debug drawing. The path finder holds one instance as its settings
// and applies it to the static copies in Applied, which the drawing code reads.
using KorvaEngine;

public class GraphDebugColors
{
    public Color[] areaPalette;   // the colour of each area number, when given
    public Color color1 = new Color(0f, 1f, 0f, 0.5f);
    public Color unwalkableColor = new Color(1f, 0f, 0f, 0.5f);
    public Color color3 = new Color(0.29f, 0.454f, 0.741f, 0.9f);
    public Color lowValueColor = new Color(0f, 1f, 0f, 0.5f);
    public Color highValueColor = new Color(1f, 0f, 0f, 0.5f);
    public Color edgeColor = new Color(0f, 0f, 0f, 0.5f);
    public Color color7 = new Color(0.125f, 0.686f, 0f, 0.19f);

    // What the drawing code reads; color7 starts apart from the instance default.
    public static class Applied
    {
        public static Color[] areaPalette;
        public static Color color1 = new Color(0f, 1f, 0f, 0.5f);
        public static Color unwalkableColor = new Color(1f, 0f, 0f, 0.5f);
        public static Color color3 = new Color(0.29f, 0.454f, 0.741f, 0.9f);
        public static Color lowValueColor = new Color(0f, 1f, 0f, 0.5f);
        public static Color highValueColor = new Color(1f, 0f, 0f, 0.5f);
        public static Color edgeColor = new Color(0f, 0f, 0f, 0.5f);
        public static Color color7 = new Color(0f, 0f, 0f, 0.5f);
    }

    public void ApplyColors()
    {
        Applied.areaPalette = areaPalette;
        Applied.color1 = color1;
        Applied.unwalkableColor = unwalkableColor;
        Applied.color3 = color3;
        Applied.lowValueColor = lowValueColor;
        Applied.highValueColor = highValueColor;
        Applied.edgeColor = edgeColor;
        Applied.color7 = color7;
    }

    // The applied palette's colour of the area, or the index colour when it has none.
    public static Color AreaColor(int area)
    {
        Color[] palette = Applied.areaPalette;
        if (palette != null && area >= 0 && area < palette.Length)
            return palette[area];
        return PathGeometry.IndexColor(area, 1f);
    }
}
