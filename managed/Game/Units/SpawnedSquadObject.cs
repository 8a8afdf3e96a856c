// What a bonus unit made by the unit spawner carries: the bonus point it stands on, which the
// pickup below it releases later, and its ground marker. Only the keeping of the index and the
// marker's removal are here yet.
using KorvaEngine;

public class SpawnedSquadObject : MonoBehaviour
{
    public int pointIndex = -1;
    public Transform groundMarker;
    public int attachmentRemovals;

    // The ground marker goes, with its material.
    public void RemoveAttachment()
    {
        attachmentRemovals++;
        if (groundMarker == null) return;
        Renderer shown = groundMarker.renderer;
        if (shown != null && shown.material != null) Destroy(shown.material);
        Destroy(groundMarker.gameObject);
    }

    public void SetPointIndex(int index)
    {
        pointIndex = index;
    }
}
