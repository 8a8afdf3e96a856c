// A small panel of the built-in skin's controls for player runs driven by a touch script: it logs
// the button's clicks and the toggle's changes; its window is dragged by its whole area.
using KorvaEngine;

namespace GUITests
{
    public class GUIPanel : MonoBehaviour
    {
        bool m_Sound;
        int m_Tab;
        string m_Name = "name";
        Rect m_Window = new Rect(320, 500, 240, 160);

        void OnGUI()
        {
            GUI.Label(new Rect(20, 20, 300, 30), "Panel");
            if (GUI.Button(new Rect(20, 60, 200, 50), "Click"))
                Debug.Log("GUI panel: clicked");
            bool was = m_Sound;
            m_Sound = GUI.Toggle(new Rect(20, 130, 200, 50), m_Sound, "Sound");
            if (m_Sound != was)
                Debug.Log("GUI panel: sound " + (m_Sound ? "on" : "off"));
            m_Tab = GUI.Toolbar(new Rect(20, 200, 400, 40), m_Tab, new[] { "A", "B", "C" });
            m_Name = GUI.TextField(new Rect(20, 260, 300, 40), m_Name);
            m_Window = GUI.Window(7, m_Window, DrawWindow, "Drag");
        }

        void DrawWindow(int id)
        {
            GUI.Label(new Rect(10, 24, 200, 30), "Window");
            GUI.WindowDragArea();
        }
    }
}
