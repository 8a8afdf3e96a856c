// Puts its object onto the ground below it at start, a little above the surface, and then
// removes itself: it has done its one job.
using KorvaEngine;

public class GroundSnapper : MonoBehaviour
{
    const float kRayLift = 100f;
    const float kRayLength = 1000f;

    public Transform cachedTransform;
    public bool snapToGround = true;

    void Start()
    {
        cachedTransform = transform;
        if (snapToGround)
        {
            int layer = LayerMask.NameToLayer(GameLiterals.GroundLayer);
            RaycastHit hit;
            if (layer >= 0 && Physics.Raycast(cachedTransform.position + new Vector3(0, kRayLift, 0), Vector3.down,
                                              out hit, kRayLength, 1 << layer))
                cachedTransform.position = hit.point + new Vector3(0, GameSettings.groundSnapOffset, 0);
        }
        Object.Destroy(this);
    }
}
