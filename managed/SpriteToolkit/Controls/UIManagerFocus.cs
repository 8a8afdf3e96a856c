// The UI manager's keyboard focus: at most one UI object holds it; while it is a text-taking
// control the manager opens the on-screen keyboard with the control's request, follows the
// keyboard's text and caret every frame and commits when the keyboard closes. Inside the editor,
// where there is no on-screen keyboard, it types the frame's characters into the control.
using System.Text;
using KorvaEngine;

public partial class UIManager
{
    const char kBackspace = (char)8;
    const int kDeleteKey = 127;

    IUIObject focusObject;
    iPhoneKeyboard keyboard;
    string keyboardText = "";
    int caret;
    KEYBOARD_INFO keyboardInfo;
    StringBuilder textBuilder = new StringBuilder();

    public int Caret
    {
        get { return caret; }
        set { caret = value; }
    }

    // Only objects that take focus get it; anything else clears the focus and closes the keyboard.
    // The previous holder hears FocusLost, also when it is focused again.
    public IUIObject FocusedControl
    {
        get { return focusObject; }
        set
        {
            IUIObject candidate = value != null && !IsGone(value) && value.TakesFocus() ? value : null;
            IKeyFocusable candidateText = candidate as IKeyFocusable;
            if (candidate != null && candidateText == null)
            {
                Debug.LogError(ToolkitLiterals.UIMessages.NotKeyFocusable + candidate.name);
                candidate = null;
            }
            if (focusObject != null && !IsGone(focusObject))
            {
                IKeyFocusable previous = focusObject as IKeyFocusable;
                if (previous != null) previous.FocusLost();
            }
            focusObject = candidate;
            if (candidate != null)
            {
                keyboardText = candidateText.FillKeyboardRequest(ref keyboardInfo) ?? "";
                if (!Application.isEditor)
                {
                    iPhoneKeyboard.hideInput = keyboardInfo.hideInput;
                    // A secure field's text must not show as the placeholder of an emptied line.
                    string placeholder = keyboardInfo.secure ? "" : keyboardText;
                    keyboard = iPhoneKeyboard.Open(keyboardText, (iPhoneKeyboardType)keyboardInfo.keyboardType,
                                                   keyboardInfo.autoCorrect, keyboardInfo.multiline,
                                                   keyboardInfo.secure, keyboardInfo.alert, placeholder);
                    keyboard.text = keyboardText;
                }
                caret = keyboardInfo.caret;
                textBuilder.Length = 0;
                textBuilder.Append(keyboardText);
            }
            else if (keyboard != null)
            {
                keyboard.active = false;
                keyboard = null;
            }
        }
    }

    // The index just after the first UTF-16 unit where the texts differ, never inside a
    // surrogate pair; the new text's length when one is a prefix of the other; 0 for a null text.
    // The equal run is skipped eight units (two 64-bit words) per step, then unit by unit.
    public static unsafe int FirstDifference(string oldText, string newText)
    {
        if (oldText == null || newText == null) return 0;
        int common = oldText.Length < newText.Length ? oldText.Length : newText.Length;
        int i = 0;
        fixed (char* a = oldText, b = newText)
        {
            for (; i + 8 <= common; i += 8)
                if (*(ulong*)(a + i) != *(ulong*)(b + i) || *(ulong*)(a + i + 4) != *(ulong*)(b + i + 4)) break;
            while (i < common && a[i] == b[i]) ++i;
        }
        if (i == common) return newText.Length;
        int index = i + 1;
        if (char.IsHighSurrogate(newText[i]) && index < newText.Length && char.IsLowSurrogate(newText[index]))
            ++index;
        return index;
    }

    // The frame's keyboard step while there is a focus object.
    void KeyboardStep()
    {
        // Taken once: the object's own rules may move or clear the focus during the step.
        IUIObject focus = focusObject;
        if (IsGone(focus))
        {
            focusObject = null;
            FocusedControl = null;
            return;
        }
        IKeyFocusable text = focus as IKeyFocusable;
        if (text == null) return;
        if (Application.isEditor)
        {
            TypeCharacters(text);
            return;
        }
        if (keyboard == null) return;
        if (keyboard.done || !keyboard.active)
        {
            keyboardText = keyboard.text;
            keyboardText = text.ApplyTypedText(keyboardText, ref caret);
            // A field that committed itself and let go of the focus is not committed again.
            if (focusObject != focus) return;
            text.CommitText();
            if (focusObject == focus) FocusedControl = null;
            return;
        }
        string typed = keyboard.text;
        if (typed == keyboardText) return;
        string old = keyboardText;
        keyboardText = typed;
        caret = FirstDifference(old, keyboardText);
        text.ApplyTypedText(keyboardText, ref caret);
    }

    // The editor's path: the frame's typed characters go in at the caret.
    void TypeCharacters(IKeyFocusable text)
    {
        string typed = Input.inputString;
        bool delete = Input.GetKeyDown(kDeleteKey);
        if (string.IsNullOrEmpty(typed) && !delete) return;
        keyboardText = text.CurrentText ?? "";
        caret = Mathf.Clamp(caret, 0, keyboardText.Length);
        textBuilder.Length = 0;
        textBuilder.Append(keyboardText);
        if (typed != null)
        {
            for (int i = 0; i < typed.Length; ++i)
            {
                char c = typed[i];
                if (c == kBackspace)
                {
                    // At the start there is nothing before the caret to take away.
                    if (caret > 0)
                    {
                        --caret;
                        if (caret < textBuilder.Length) textBuilder.Remove(caret, 1);
                    }
                }
                else
                {
                    textBuilder.Insert(caret, c);
                    ++caret;
                }
            }
        }
        if (delete && caret < textBuilder.Length) textBuilder.Remove(caret, 1);
        keyboardText = text.ApplyTypedText(textBuilder.ToString(), ref caret);
    }
}
