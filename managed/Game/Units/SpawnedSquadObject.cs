// What a bonus unit made by the unit spawner carries: the bonus point it stands on, which the
// pickup below it releases later. Only the keeping of the index is here yet.
using KorvaEngine;

public class SpawnedSquadObject : MonoBehaviour
{
    public int pointIndex = -1;

    public void SetPointIndex(int index)
    {
        pointIndex = index;
    }
}
