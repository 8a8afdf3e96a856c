// An area barrier. Only its two states are here yet: closed after a reset, open after Open.
using KorvaEngine;

public class AnimatedBarrier : MonoBehaviour
{
    public bool isOpen;
    public int openCount;

    public void Reset()
    {
        isOpen = false;
    }

    public void Open()
    {
        isOpen = true;
        openCount++;
    }
}
