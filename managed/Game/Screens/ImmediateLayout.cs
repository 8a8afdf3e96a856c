// What the screens drawn with the engine's immediate-mode GUI share: rectangles in fractions of
// the screen size, taken anew every GUI event so that a resized screen lays out at once, the
// back button in the lower right, opening a scene with the way back remembered, numbers in the
// invariant form, and buttons and labels whose texts are wrapped and drawn smaller when their
// rectangle is too small for them (as the fixed fractions are on a phone), never under the least
// size a player reads.
using System.Globalization;
using KorvaEngine;

public static class ImmediateLayout
{
    // The built-in font's size and the smallest share of it a text is drawn at: 10 pixels.
    const float FontPixels = 16f;
    public const float SmallestScale = 10f / FontPixels;
    const float ScaleStep = 0.025f;
    const float LineSlack = 2f;  // pixels the laid-out lines may stand taller than measured
    const string FitButtonStyle = "fit button";
    static readonly char[] WordBreaks = { ' ', '\n' };

    public static GUIStyle FitButtonStyleOrButton()
    {
        GUIStyle style = GUI.skin.LookupStyle(FitButtonStyle);
        return style ?? GUI.skin.button;
    }

    // Whether the text fits a rectangle of that size in the style: no word broken over two lines
    // (each alone takes one line, laid out as it is drawn) and the wrapped lines within the height.
    static bool Fits(GUIStyle style, float width, float height, string text)
    {
        if (!style.wordWrap)
        {
            Vector2 size = style.CalcSize(text, null);
            return size.x <= width && size.y <= height;
        }
        float oneLine = style.CalcHeight(WordBreaks[0].ToString(), null, width);
        foreach (string word in text.Split(WordBreaks))
            if (word.Length > 0 && style.CalcHeight(word, null, width - LineSlack) > oneLine)
                return false;
        return style.CalcHeight(text, null, width) <= height - LineSlack;
    }

    // The share of its size at which the text fits the rectangle: 1 when it fits as it is, else
    // the largest that fits, never under SmallestScale (fits is false when not even that does).
    public static float FitScale(GUIStyle style, Rect r, string text, out bool fits)
    {
        fits = true;
        for (float scale = 1f; scale > SmallestScale; scale -= ScaleStep)
            if (Fits(style, r.width / scale, r.height / scale, text))
                return scale;
        fits = Fits(style, r.width / SmallestScale, r.height / SmallestScale, text);
        return SmallestScale;
    }

    // The rectangle that, drawn at the scale about the centre of r, covers r exactly.
    static Rect Unscaled(Rect r, float scale)
    {
        float w = r.width / scale, h = r.height / scale;
        return new Rect(r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h);
    }

    // Draws through the GUI matrix scaled about the rectangle's centre, so that the control takes
    // the presses of r itself whatever the scale.
    enum Drawn
    {
        Button,
        Label,
        Field
    }

    static bool Scaled(Rect r, string text, GUIStyle style, Drawn drawn)
    {
        bool fits;
        float scale = FitScale(style, r, text, out fits);
        // A single word too long even at the smallest size runs over its rectangle's edges a
        // little rather than breaking in two or being cut.
        bool wrapped = style.wordWrap;
        TextClipping clipping = style.clipping;
        bool runOver = !fits && text.IndexOfAny(WordBreaks) < 0;
        if (runOver)
        {
            style.wordWrap = false;
            style.clipping = TextClipping.Overflow;
        }
        Matrix4x4 kept = GUI.matrix;
        if (scale < 1f)
        {
            GUIUtility.ScaleGUIAbout(new Vector2(scale, scale), new Vector2(r.x + r.width / 2, r.y + r.height / 2));
            r = Unscaled(r, scale);
        }
        bool pressed = false;
        if (drawn == Drawn.Button)
            pressed = GUI.Button(r, text, style);
        else if (drawn == Drawn.Label)
            GUI.Label(r, text, style);
        else
            GUI.TextArea(r, text, style);
        GUI.matrix = kept;
        if (runOver)
        {
            style.wordWrap = wrapped;
            style.clipping = clipping;
        }
        return pressed;
    }

    // A button whose label is wrapped and shrunk to fit; true in the event it was pressed.
    public static bool FitButton(Rect r, string text)
    {
        return Scaled(r, text, FitButtonStyleOrButton(), Drawn.Button);
    }

    // A label wrapped and shrunk to fit its rectangle.
    public static void FitLabel(Rect r, string text)
    {
        Scaled(r, text, GUI.skin.label, Drawn.Label);
    }

    // A display-only text field whose text wraps and shrinks to fit (what is typed is dropped).
    public static void FitField(Rect r, string text)
    {
        Scaled(r, text, GUI.skin.textArea, Drawn.Field);
    }

    public static Rect Fraction(float x, float y, float width, float height)
    {
        float w = Screen.width;
        float h = Screen.height;
        return new Rect(x * w, y * h, width * w, height * h);
    }

    // A rectangle whose left edge is a whole pixel position and whose other sides are fractions.
    public static Rect AtPixel(float x, float y, float width, float height)
    {
        float w = Screen.width;
        float h = Screen.height;
        return new Rect(x, y * h, width * w, height * h);
    }

    // The exit corner: inset from the right edge by the fraction, 0.2 of the height from the bottom.
    public static Rect ExitRect(float rightInset)
    {
        float w = Screen.width;
        float h = Screen.height;
        return new Rect(w - rightInset * w, h - 0.2f * h, 0.1f * w, 0.1f * h);
    }

    public static Rect ExitRect()
    {
        return ExitRect(0.2f);
    }

    // The shared back button; true in the event it was pressed (the scene is being left).
    public static bool BackButton(float rightInset)
    {
        if (!FitButton(ExitRect(rightInset), GameLiterals.ImmediateBackCaption)) return false;
        SceneNavigator.GoBackImmediately();
        return true;
    }

    public static bool BackButton()
    {
        return BackButton(0.2f);
    }

    // Leaves for the scene and comes back here with the next back.
    public static void Open(string scene)
    {
        SceneNavigator.RememberCurrentScene();
        SceneNavigator.LoadScene(scene);
    }

    // A display-only text field: what the player types into it is dropped.
    public static void ShowField(Rect position, string text)
    {
        GUI.TextField(position, text);
    }

    public static string Number(int value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    public static string Number(float value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    // The next cell of a level grid of rows of five, in fractions of the screen: cell i starts a
    // new row 0.11 lower when it is a multiple of five, else lies 0.16 to the right.
    public static void NextGridCell(int i, ref float x, ref float y)
    {
        if (i % 5 == 0)
        {
            x = 0.1f;
            y += 0.11f;
        }
        else
        {
            x += 0.16f;
        }
    }

    // A level replayed from a grid: it is never the campaign's step, whichever level it is.
    public static void Replay(int level)
    {
        SceneNavigator.ReplayMode = true;
        SceneNavigator.CurrentLevel = level;
        SceneNavigator.LoadScene(GameLiterals.BarracksSceneName);
    }
}
