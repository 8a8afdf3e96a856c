// A recording UI object that takes keyboard text: it logs the focus calls the UI manager makes,
// fills the keyboard request from its fields and keeps the text it is offered.
using System.Collections.Generic;
using KorvaEngine;

namespace SpriteToolkitTests
{
    public class RecordingTextControl : RecordingControl, IKeyFocusable
    {
        // "FocusLost", "Fill", "Apply:<text>@<caret>", "Commit" in call order.
        public readonly List<string> focusLog = new List<string>();
        public bool takesFocus = true;
        public KEYBOARD_INFO request;
        public string startText = "";
        public string text = "";
        // Like a single-line field given a line feed: the text is committed by the field itself,
        // which lets go of the focus.
        public bool commitsOnLineFeed;
        public int commits;

        public override bool TakesFocus()
        {
            return takesFocus;
        }

        public void FocusLost()
        {
            focusLog.Add("FocusLost");
        }

        public string ApplyTypedText(string typed, ref int caret)
        {
            focusLog.Add("Apply:" + typed + "@" + caret);
            text = typed;
            if (commitsOnLineFeed && typed.IndexOf('\n') >= 0)
            {
                text = typed.Replace("\n", "");
                ++commits;
                UIManager.Instance.FocusedControl = null;
            }
            return text;
        }

        public string FillKeyboardRequest(ref KEYBOARD_INFO info)
        {
            focusLog.Add("Fill");
            info = request;
            return startText;
        }

        public void CommitText()
        {
            focusLog.Add("Commit");
            ++commits;
        }

        public void SetCommitHandler(FocusCommitHandler handler) {}

        public string CurrentText
        {
            get { return text; }
        }

        public void CaretUp() {}
        public void CaretDown() {}
    }
}
