// What the screens drawn with the engine's immediate-mode GUI share: rectangles in fractions of
// the screen size, taken anew every GUI event so that a resized screen lays out at once, the
// back button in the lower right, opening a scene with the way back remembered, and numbers in
// the invariant form.
using System.Globalization;
using KorvaEngine;

public static class ImmediateLayout
{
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
        if (!GUI.Button(ExitRect(rightInset), GameLiterals.ImmediateBackCaption)) return false;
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
        Application.LoadLevel(scene);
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
        Application.LoadLevel(GameLiterals.BarracksSceneName);
    }
}
