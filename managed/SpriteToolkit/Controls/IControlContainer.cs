// A panel or other container that its controls and their parts report to.
using KorvaEngine;

public interface IControlContainer
{
    void AttachChild(GameObject obj);

    void DetachChild(GameObject obj);

    void AttachSubject(GameObject obj);

    void DetachSubject(GameObject obj);
}
