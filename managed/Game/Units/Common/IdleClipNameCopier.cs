// Keeps the name of an idle clip, copied once from the unit on the same object at its first
// update.
using KorvaEngine;

public class IdleClipNameCopier : MonoBehaviour
{
    public string idleClipName = GameLiterals.IdleAnimation;
    public bool copied;

    void Update()
    {
        if (copied) return;
        copied = true;
        UnitBase unit = GetComponent<UnitBase>();
        if (unit != null) idleClipName = unit.idleClip;
    }
}
