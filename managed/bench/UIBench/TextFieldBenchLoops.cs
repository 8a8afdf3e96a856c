// The loops of the text field benchmark: one keystroke (the keyboard's text offered to the field:
// its rules, the text set and laid out, the caret placed and the clipping updated) on texts of
// n characters, single-line and wrapped multi-line, against SpriteText.SetText of the same texts.
using System.Text;
using KorvaEngine;

public static class TextFieldBenchLoops
{
    static BitmapFont font;
    static Material material;
    static GameObject root;
    static UITextField field;
    static SpriteText bare;
    static readonly string[] texts = new string[2];

    // Printable ASCII, advances 6 to 10 texels.
    static BitmapFont Font()
    {
        StringBuilder b = new StringBuilder();
        b.Append(
            "info face=\"Bench\" size=16\ncommon lineHeight=19 base=15 scaleW=256 scaleH=128 pages=1\nchars count=95\n");
        for (int c = 32; c < 127; ++c)
            b.Append("char id=" + c + " x=" + (c % 25) * 10 + " y=" + (c / 25) * 20 +
                     " width=9 height=14 xoffset=0 yoffset=2 xadvance=" + (6 + c % 5) + "\n");
        return BitmapFont.FromText(b.ToString(), "field-bench.fnt");
    }

    static SpriteText Mesh(string name, Transform parent)
    {
        GameObject holder = new GameObject(name);
        holder.transform.parent = parent;
        holder.AddComponent<MeshFilter>();
        holder.AddComponent<MeshRenderer>();
        SpriteText text = holder.AddComponent<SpriteText>();
        text.text = "";
        text.characterSize = 16;
        text.anchor = TextMeshAnchor.UpperLeft;
        text.SetFont(font, material);
        return text;
    }

    // packed: n characters (bits 0-15); bit 16: multi-line, wrapped at 320 units.
    public static long Setup(int packed)
    {
        int n = packed & 0xffff;
        bool wrapped = (packed >> 16) != 0;
        if (font == null)
        {
            font = Font();
            material = new Material(
                "Shader \"Bench/Field\" { SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
            material.mainTexture = new Texture2D(256, 128);
        }
        root = new GameObject("bench field root");
        GameObject holder = new GameObject("bench field");
        holder.active = false;
        holder.transform.parent = root.transform;
        field = holder.AddComponent<UITextField>();
        field.width = 400;
        field.height = wrapped ? 4000 : 40;
        field.multiline = wrapped;
        field.showCaretOnMobile = true;
        field.textMesh = Mesh("bench field text", holder.transform);
        holder.active = true;
        field.Start();
        bare = Mesh("bench bare text", root.transform);
        bare.maxWidth = wrapped ? field.textMesh.maxWidth : 0;
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < n; ++i) b.Append(i % 7 == 6 ? ' ' : (char)('a' + i % 26));
        texts[0] = b.ToString();
        texts[1] = texts[0].Substring(0, n - 1) + "z";
        KorvaTestHost.EngineHost.StepFrames(1);
        return field.caretSprite != null ? 1 : 0;
    }

    public static long Keystrokes(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            int caret = texts[i & 1].Length;
            field.ApplyTypedText(texts[i & 1], ref caret);
        }
        return 0;
    }

    public static long BareSetText(int count)
    {
        for (int i = 0; i < count; ++i) bare.SetText(texts[i & 1]);
        return 0;
    }

    public static long Clear(int unused)
    {
        KorvaEngine.Object.Destroy(root);
        KorvaTestHost.EngineHost.StepFrames(1);
        return 0;
    }
}
