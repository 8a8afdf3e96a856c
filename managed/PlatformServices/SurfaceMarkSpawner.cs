// The main camera's spawner of surface marks (footsteps, scorch marks). Only the clearing of its
// marks and the interval its callers read are here yet.
using KorvaEngine;

public class SurfaceMarkSpawner : MonoBehaviour
{
    public float markInterval = 0.3f;  // seconds
    public int clearCount;

    public void ClearMarks()
    {
        clearCount++;
    }
}
