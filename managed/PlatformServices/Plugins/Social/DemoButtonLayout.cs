// The button grid of the social and analytics demo screens: two columns from the top corners, a
// button's height plus 10 pixels apart, the large buttons once a screen side reaches 960 pixels.
using System.Collections.Generic;
using KorvaEngine;

namespace PlatformServices
{
    public static class DemoButtonLayout
    {
        public static Rect ButtonRect(bool right, int i, Vector2 smallSize, Vector2 largeSize, int screenWidth,
                                      int screenHeight)
        {
            bool large = screenWidth >= 960 || screenHeight >= 960;
            Vector2 size = large ? largeSize : smallSize;
            float x = right ? screenWidth - size.x - 5 : 5;
            return new Rect(x, 5 + i * (size.y + 10), size.x, size.y);
        }

        public static KeyValuePair<string, System.Action> Button(string label, System.Action action)
        {
            return new KeyValuePair<string, System.Action>(label, action);
        }

        // Draws both columns; a clicked button acts in the GUI pass that reports the click.
        public static void Draw(List<KeyValuePair<string, System.Action>> left,
                                List<KeyValuePair<string, System.Action>> right, Vector2 smallSize, Vector2 largeSize)
        {
            for (int column = 0; column < 2; column++)
            {
                List<KeyValuePair<string, System.Action>> buttons = column == 0 ? left : right;
                for (int i = 0; i < buttons.Count; i++)
                    if (GUI.Button(ButtonRect(column == 1, i, smallSize, largeSize, Screen.width, Screen.height),
                                   buttons[i].Key))
                        buttons[i].Value();
            }
        }

        // A generated sample credential for a demo run: never a real one, never a fixed text.
        public static string Sample(string setting, string prefix)
        {
            return string.IsNullOrEmpty(setting) ? prefix + System.Guid.NewGuid().ToString("N").Substring(0, 16)
                                                 : setting;
        }
    }
}
