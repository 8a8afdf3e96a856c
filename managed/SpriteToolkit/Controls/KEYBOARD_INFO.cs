// What a focused text-taking control asks of the on-screen keyboard.
public struct KEYBOARD_INFO
{
    public int keyboardType;  // passed to the engine's keyboard unchanged
    public bool autoCorrect;
    public bool multiline;
    public bool secure;
    public bool alert;
    public bool hideInput;    // hide the keyboard's own input line
    public int caret;         // insertion index in the text
}
