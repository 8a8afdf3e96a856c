// A scroll view of the built-in skin over tall content, for player runs driven by a touch script:
// twelve 100-pixel rows, boxes and buttons in turn, in a 300 x 400 view; a drag of the vertical
// bar's thumb scrolls it, and each new scroll position is logged.
using KorvaEngine;

namespace GUITests
{
    public class GUIScrollPanel : MonoBehaviour
    {
        Vector2 m_Scroll;

        void OnGUI()
        {
            Vector2 scroll = GUI.BeginScrollView(new Rect(40, 100, 300, 400), m_Scroll, new Rect(0, 0, 260, 1200));
            for (int row = 0; row < 12; ++row)
            {
                Rect rect = new Rect(0, row * 100, 260, 100);
                if (row % 2 == 0)
                    GUI.Box(rect, "");
                else
                    GUI.Button(rect, "");
            }
            GUI.EndScrollView();
            if (scroll != m_Scroll)
                Debug.Log("GUI scroll panel: scrolled to " + scroll.y);
            m_Scroll = scroll;
        }
    }
}
