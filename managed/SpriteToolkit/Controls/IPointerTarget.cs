// Something the UI manager can deliver pointers to.
public interface IPointerTarget
{
    // Accepts pointer input; the UI manager starts drags only on enabled objects.
    bool IsEnabled { get; set; }

    // When disabled, the object asks the UI manager to forget it as a pointer target.
    bool ReleaseOnDisable { get; set; }

    // The object that is to receive this pointer: a control answers itself, an object standing
    // for others one of them or null.
    IUIObject ControlFor(ref POINTER_INFO ptr);

    // The panel or list entry the object reports to; setting moves it between containers.
    IControlContainer Container { get; set; }
}
