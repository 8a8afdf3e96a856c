// A control that takes text from the keyboard while it has the UI manager's focus.
public interface IKeyFocusable
{
    // Focus moved elsewhere.
    void FocusLost();

    // The keyboard's text is offered; the object applies its rules, may move the caret and
    // answers the text it keeps.
    string ApplyTypedText(string text, ref int caret);

    // Fills the keyboard request and answers the text the keyboard starts with.
    string FillKeyboardRequest(ref KEYBOARD_INFO info);

    // The keyboard was closed with the text confirmed.
    void CommitText();

    void SetCommitHandler(FocusCommitHandler handler);

    string CurrentText { get; }

    void CaretUp();

    void CaretDown();
}
