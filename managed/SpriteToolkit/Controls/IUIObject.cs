// A control, panel or list as the UI manager and containers see it.
using KorvaEngine;

public interface IUIObject : IPointerTarget
{
    GameObject gameObject { get; }

    Transform transform { get; }

    string ToString();

    string name { get; }

    // Accepts the container when its transform is the nearest ancestor carrying a container
    // component; then sets Container and answers true.
    bool AcceptContainer(IControlContainer container);

    // Accepts keyboard focus; only text-taking controls (IKeyFocusable) answer true.
    bool TakesFocus();

    // One pointer event (a copy).
    void ReceivePointer(POINTER_INFO ptr);

    void SetInputHandler(InputHandler handler);

    void AddInputHandler(InputHandler handler);

    void RemoveInputHandler(InputHandler handler);

    void SetChangeHandler(ChangeHandler handler);

    void AddChangeHandler(ChangeHandler handler);

    void RemoveChangeHandler(ChangeHandler handler);
}
