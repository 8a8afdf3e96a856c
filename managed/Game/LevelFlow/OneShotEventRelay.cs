// The relay a destructible prop fires when it breaks. A stand-in: only its once-only firing is
// here yet (done, and how often it was fired); the scene triggers' own issue adds what it starts.
using KorvaEngine;

public class OneShotEventRelay : MonoBehaviour
{
    public GameObject[] scriptedUnits;
    public GameObject[] effectSpawners;
    public bool done;
    public int fireCount;

    public void Fire()
    {
        fireCount++;
        if (done) return;
        done = true;
    }
}
