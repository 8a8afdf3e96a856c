// A fixed entrance, wobble and exit of an object: it moves to x = 0, turns about its vertical
// axis once it is past x = -0.1, and after a while leaves towards x = 15.
using KorvaEngine;

public class OscillatingMover : MonoBehaviour
{
    const float kWobbleFrom = -0.1f;
    const float kExitX = 15f;
    const float kExitWaitFactor = 1.5f;  // of the wobble's time
    static readonly Vector3 kWobble = new Vector3(0, 180, 0);

    public GameObject movingObject;
    public float enterTime = 1.5f;
    public float exitTime = 1.5f;
    public float turnTime = 1.5f;
    public bool turned;
    public float exitStartTime;

    void Start()
    {
        if (movingObject == null) return;
        Vector3 at = movingObject.transform.position;
        Tween.PositionTo(movingObject, new Vector3(0, at.y, at.z), enterTime);
    }

    void Update()
    {
        if (movingObject == null) return;
        Vector3 at = movingObject.transform.position;
        if (!turned)
        {
            if (at.x <= kWobbleFrom) return;
            turned = true;
            Tween.RotationPunch(movingObject, kWobble, turnTime);
            exitStartTime = Time.time + turnTime * kExitWaitFactor;
            return;
        }
        // Asked again every frame: a new move tween replaces the one still running.
        if (exitStartTime < Time.time) Tween.PositionTo(movingObject, new Vector3(kExitX, at.y, at.z), exitTime);
    }
}
