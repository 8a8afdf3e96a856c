// How a panel is brought in or taken away (the index of its transition), and which way the panel
// switcher navigates.
public enum ShowMode
{
    EnterForward = 0,
    EnterBackward = 1,
    ExitForward = 2,
    ExitBackward = 3
}

public enum NavigationDirection
{
    Forward = 0,
    Backward = 1,
    Homeward = 2
}
