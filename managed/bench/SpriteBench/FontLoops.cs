// The sprite benchmark's font loops: GetWidth with kerning against a loop over a float advance
// table indexed by character, and the parse of a 256-glyph descriptor with 1,000 kerning pairs
// against string.Split of the same text alone.
using System.Text;

public static class FontLoops
{
    static string descriptor;
    static BitmapFont font;
    static string text;
    static float[] advances;

    static void Prepare()
    {
        if (font != null) return;
        StringBuilder b = new StringBuilder();
        b.Append("info face=\"Bench\" size=16\ncommon lineHeight=19 base=15 scaleW=512 scaleH=512 pages=1\n");
        b.Append("page id=0 file=\"bench.png\"\nchars count=256\n");
        for (int i = 0; i < 256; ++i)
            b.AppendFormat(
                "char id={0} x={1} y={2} width=10 height=12 xoffset=0.5 yoffset=3 xadvance={3} page=0 chnl=15\n", i,
                (i % 32) * 16, (i / 32) * 16, 8 + i % 5);
        b.Append("kernings count=1000\n");
        for (int i = 0; i < 1000; ++i)
            b.AppendFormat("kerning first={0} second={1} amount=-{2}\n", 32 + i % 90, 32 + (i * 7) % 90 + (i / 90),
                           1 + i % 3);
        descriptor = b.ToString();
        font = BitmapFont.FromText(descriptor, "bench.fnt");
        StringBuilder t = new StringBuilder();
        for (int i = 0; i < 1000; ++i) t.Append((char)(32 + (i * 13) % 90));
        text = t.ToString();
        advances = new float[65536];
        for (int i = 0; i < 256; ++i) advances[i] = font.GetAdvance((char)i);
    }

    public static long Width(int n)
    {
        Prepare();
        float sum = 0;
        for (int i = 0; i < n; ++i) sum += font.GetWidth(text);
        return (long)sum;
    }

    public static long WidthReference(int n)
    {
        Prepare();
        float sum = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < text.Length; ++j) sum += advances[text[j]];
        return (long)sum;
    }

    public static long Parse(int n)
    {
        Prepare();
        long slots = 0;
        for (int i = 0; i < n; ++i) slots += BitmapFont.FromText(descriptor, "bench.fnt").CharSlots;
        return slots;
    }

    public static long ParseReference(int n)
    {
        Prepare();
        long pieces = 0;
        for (int i = 0; i < n; ++i)
            foreach (string line in descriptor.Split('\n')) pieces += line.Split(' ', '=').Length;
        return pieces;
    }
}
