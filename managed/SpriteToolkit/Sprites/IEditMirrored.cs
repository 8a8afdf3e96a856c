// Edit-time change detection: components that mirror their settings compare them with the last
// snapshot and re-apply themselves when an inspector changed something. The two drawing hooks
// only run in the editor; in the player every path tests Application.isPlaying first.
public interface IEditMirrored
{
    void OnDrawGizmos();

    void OnDrawGizmosSelected();

    void RefreshFromInspector();
}
