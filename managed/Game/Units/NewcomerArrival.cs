// An area's opening battle effects. Only what the level's flow calls is here yet; they record
// the calls, and the arrival that reports back to the flow comes with the combat set pieces.
using KorvaEngine;

public class NewcomerArrival : MonoBehaviour
{
    public bool triggered;
    public int resetCount;
    public int signalResetCount;
    public int beginCount;

    public void Reset()
    {
        resetCount++;
    }

    public void ResetSignalOnly()
    {
        signalResetCount++;
    }

    public void Begin()
    {
        beginCount++;
    }
}
