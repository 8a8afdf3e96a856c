// How a panel is brought in or taken away (the index of its transition), and which way the panel
// switcher navigates.
public enum ShowMode
{
    EnterForward = 0,
    EnterBackward = 1,
    ExitForward = 2,
    ExitBackward = 3
}

// Onward brings in forward and dismisses forward, Homeward the backward variants; ByOrder picks one
// by the panels' order.
public enum NavigationDirection
{
    Onward = 0,
    Homeward = 1,
    ByOrder = 2
}
