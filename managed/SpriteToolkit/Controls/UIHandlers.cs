// The handler types through which controls report input and value changes, and through which
// the UI manager reports pointers and polls its input.

// A control's input notification to scripts; the handler may change the record.
public delegate void InputHandler(ref POINTER_INFO ptr);

// A control's value changed.
public delegate void ChangeHandler(IUIObject obj);

// The UI manager's listeners: non-UI hits and every processed pointer record.
public delegate void PointerInfoHandler(POINTER_INFO ptr);

// The UI manager's polling routine of its input mode.
public delegate void PointerPoller();

// A keyboard-focusable object committed its text.
public delegate void FocusCommitHandler(IKeyFocusable control);
