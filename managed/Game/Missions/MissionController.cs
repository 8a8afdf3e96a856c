// The campaign mission's script. Only its finished flag is here yet: set when the mission's
// success or failure sequence starts.
using KorvaEngine;

public class MissionController : MonoBehaviour
{
    public bool finished;
}
