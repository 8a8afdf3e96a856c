// A behaviour whose update does nothing: the engine's per-behaviour update cost alone.
using KorvaEngine;

public class IdleBehaviour : MonoBehaviour
{
    void Update()
    {
    }
}
