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
        public const string NotKeyFocusable =
            "An object that takes focus does not take keyboard text (IKeyFocusable): ";
        public const string NoRayCamera = "The UIManager's ray pointer has no ray camera; it keeps its ray transform";
    }

    // Drag and drop: the message every event is also sent as, to the drop target and the dragged
    // object's scene object.
    public static class DragDrop
    {
        public const string Message = "OnDragDrop";
    }

    // The sprite and mesh controls: the objects they make, the label marker and their messages.
    public static class Controls
    {
        // The child object that carries a control's label.
        public const string LabelObjectName = "Label";
        // A state label that leaves the current label as it is; no real label is this text.
        public const string KeepLabel = "\u0001[keep label]";
        public const string NoManagerForLabel =
            "A control's label needs a UIManager in the scene; no label is made for ";
        public const string NoFontForLabel = "The UIManager has no default font; no label is made for ";
    }

    // The push button's state animations, transitions and the overlay state names.
    public static class PushButton
    {
        // State animations, by button state (Normal, Highlighted, Pressed, Disabled).
        public static readonly string[] StateNames = { "Normal", "Over", "Active", "Disabled" };
        // Transition names, by the state a transition comes from.
        public static readonly string[] FromStateNames = { "From Normal", "From Over", "From Active", "From Disabled" };
        // The animations overlay sprites keep per button state.
        public static readonly string[] OverlayStateNames = { "Overlay Normal", "Overlay Over", "Overlay Active",
                                                              "Overlay Disabled" };
        // The missing-overlay error: before and after the button's object name.
        public const string MissingOverlayBefore = "The push button ";
        public const string MissingOverlayAfter = " has a missing overlay sprite; it is left out";
    }

    // The state toggles' default states and transitions, the added-state pattern, the message.
    public static class Toggle
    {
        // The first default state; the second is the push button's Disabled name.
        public const string FirstStateName = "On";
        public const string FirstTransitionName = "Into On";
        public const string DisabledTransitionName = "Into Disabled";
        // A state an editing tool adds, by its number.
        public const string AddedStatePattern = "State {0}";
        // The editing hooks' captions.
        public const string AddStateCaption = "Add state";
        public const string RemoveStateCaption = "Remove state";
        public const string StateNameCaption = "State name";
        public const string MissingOverlayBefore = "The state toggle ";
        public const string MissingOverlayAfter = " has a missing overlay sprite; it is left out";
    }

    // The panels' transitions by role: the four that show and hide every panel, then the input
    // panel's state transitions.
    public static class Panels
    {
        public static readonly string[] ShowHideNames = { "Bring In Forward", "Bring In Back", "Dismiss Forward",
                                                          "Dismiss Back" };
        public static readonly string[] InputStateNames = { "Normal from Over", "Normal from Other", "Over from Normal",
                                                            "Over from Other", "Dragging" };
        // The panel switcher's warning, before the index asked for.
        public const string NoPanelWithIndex = "The panel switcher has no panel with the index ";
    }
    // The methods the action buttons invoke by name after their firing delay.
    public static class ButtonActions
    {
        public const string LoadSceneMethod = "LoadSceneSoon";
        public const string OpenLinkMethod = "OpenLink";
    }

    // The radio buttons' states, overlays and transitions; the disabled ones are the push button's.
    public static class Radio
    {
        // State animations, by state (checked, unchecked, disabled).
        public static readonly string[] StateNames = { "Checked", "Unchecked", PushButton.StateNames[3] };
        // Overlay animations, by overlay state (checked, unchecked, disabled, hover, pressed).
        public static readonly string[] OverlayNames = { "Overlay Checked", "Overlay Unchecked",
                                                         PushButton.OverlayStateNames[3],
                                                         PushButton.OverlayStateNames[1],
                                                         PushButton.OverlayStateNames[2] };
        // Transition names, by the state a transition comes from.
        public static readonly string[] FromStateNames = { "From Checked", "From Unchecked",
                                                           PushButton.FromStateNames[3] };
    }

    // The render-texture proxy's error, before the object's name.
    public static class TextureProxy
    {
        public const string NoCollider = "A render-texture proxy needs a collider to be hit; it has none: ";
    }

    // The parts that meters, sliders and text fields make of their own sprites.
    public static class ChildSprites
    {
        // The progress meter's states: the filled part (its own sprite) and the empty part.
        public static readonly string[] MeterStateNames = { "Filled", "Empty" };
        // The animations that layer sprites play with the filled and the empty part.
        public const string FilledLayerName = "Filled Layer";
        public const string EmptyLayerName = "Empty Layer";
        // Appended to the owner's name for the empty part's and the knob's objects.
        public const string EmptySuffix = " - Empty Bar";
        public const string KnobSuffix = " - Knob";
        // The missing-manager error, before and after the owner's name.
        public const string NoManagerBefore = "The managed sprite control ";
        public const string NoManagerAfter = " has no SpriteBatchManager; the sprite it makes stays unmanaged";
        // The slider's states: the bar's two parts, then the knob's normal, hover and pressed looks.
        public static readonly string[] SliderStateNames = { "Bar Filled", "Bar Empty", "Knob Normal", "Knob Over",
                                                             "Knob Active" };
    }

    // The text field's states, its caret's transition, the caret's object suffix and the text
    // that makes the field's text mesh at start.
    public static class TextField
    {
        public const string FieldStateName = "Field";
        public const string CaretStateName = "Caret";
        public const string CaretTransitionName = "Caret Blink";
        public const string CaretSuffix = " - Caret";
        public const string Placeholder = "Text";
    }

    // The item list's warning for an object that is no list item, its content root's name and
    // the type whose objects end the search for a list's container.
    public static class ItemList
    {
        public const string NotAnItemBefore = "The object ";
        public const string NotAnItemMiddle = " has no list item component (IUIListObject); the item list ";
        public const string NotAnItemAfter = " does not add it";
        public const string ContentRootName = "Content Root";
        public const string ContainerTypeName = "IControlContainer";
    }
}
