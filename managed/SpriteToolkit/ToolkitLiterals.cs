// Every fixed text of the sprite toolkit by role: input names, device names, made objects and
// log messages. Code and tests use these, never a second copy.
public static class ToolkitLiterals
{
    // What the UI manager reads of the engine's input and device.
    public static class UIInput
    {
        // The input button that presses the ray pointer by default.
        public const string RayButton = "Fire1";
        // The input axis whose value scrolls (the mouse wheel).
        public const string ScrollAxis = "Mouse ScrollWheel";
        // The device model that tracks eleven touches at once.
        public const string ElevenTouchModel = "iPad";
    }

    // The UI manager's messages; a message naming an object ends with its name.
    public static class UIMessages
    {
        public const string SecondManager = "A second UIManager is in the scene; the first one stays the instance: ";
        public const string NoManager = "No UIManager is in the scene";
        public const string BadInputMode = "The UIManager's input mode is none of MouseOnly .. TouchAndRay: ";
        public const string NonUIHit = "A UI pointer ray hit an object that is no UI object: ";
        public const string NotKeyFocusable = "An object that takes focus does not take keyboard text (IKeyFocusable): ";
        public const string NoRayCamera = "The UIManager's ray pointer has no ray camera; it keeps its ray transform";
    }

    // Drag and drop: the message every event is also sent as, to the drop target and the dragged
    // object's scene object.
    public static class DragDrop
    {
        public const string Message = "OnDragDrop";
    }
}
