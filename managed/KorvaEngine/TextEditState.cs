// What a text field keeps between events under its control id: the content being edited with a
// backup, where and how it is drawn, and the on-screen keyboard it opened.
namespace KorvaEngine
{
    public class TextEditState
    {
        public GUIContentItem content = new GUIContentItem();
        internal string backup = "";
        public Rect position;
        public GUIStyle style = GUIStyle.plain;
        public bool multiline;
        public int controlId;
        public int cursorIndex;
        public int selectIndex;
        internal TouchScreenKeyboard keyboard;
        // Text typed into the keyboard before another field took it over; the field returns it
        // at its next call.
        internal string pendingText;

        public void SaveBackup()
        {
            backup = content.text;
        }

        public void ClampIndexes()
        {
            int length = content.text != null ? content.text.Length : 0;
            cursorIndex = Mathf.Clamp(cursorIndex, 0, length);
            selectIndex = Mathf.Clamp(selectIndex, 0, length);
        }
    }
}
