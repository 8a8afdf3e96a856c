// A text field's selection and cursor drawn by the built-in skin's text field style in colours of
// their own (a steady cursor, no flash), for player runs whose captured frames show both. It logs
// where the cursor and the selected run stand, in GUI pixels from the top left.
using KorvaEngine;

namespace GUITests
{
    public class GUICursorPanel : MonoBehaviour
    {
        public static readonly Color CursorColor = new Color(1, 0, 0, 1);
        public static readonly Color SelectionColor = new Color(0, 1, 0, 1);
        const string Text = "Selected text";
        const int SelectionFieldID = 1;
        readonly GUIContentItem m_Content = new GUIContentItem(Text);
        readonly Rect m_SelectionField = new Rect(40, 100, 400, 60);
        readonly Rect m_CursorField = new Rect(40, 220, 400, 60);
        bool m_Logged;

        void OnGUI()
        {
            GUISettings settings = GUI.skin.settings;
            settings.cursorFlashSpeed = 0;
            settings.cursorColor = CursorColor;
            settings.selectionColor = SelectionColor;
            GUIStyle style = GUI.skin.textField;
            // A field shows its selection only while it has the keyboard.
            GUIUtility.keyboardControl = SelectionFieldID;
            style.DrawWithTextSelection(m_SelectionField, m_Content, SelectionFieldID, 0, 8);
            style.Draw(m_CursorField, m_Content, 2, false);
            style.DrawCursor(m_CursorField, m_Content, 2, 3);
            if (m_Logged || Event.current.type != EventType.Repaint)
                return;
            m_Logged = true;
            Vector2 first = style.GetCursorPixelPosition(m_SelectionField, m_Content, 0);
            Vector2 last = style.GetCursorPixelPosition(m_SelectionField, m_Content, 8);
            Vector2 cursor = style.GetCursorPixelPosition(m_CursorField, m_Content, 3);
            Debug.Log(string.Format("GUI selection: {0} {1} {2} {3}", first.x, first.y, last.x, style.lineHeight));
            Debug.Log(string.Format("GUI cursor: {0} {1} {2}", cursor.x, cursor.y, style.lineHeight));
        }
    }
}
