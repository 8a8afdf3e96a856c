// A proximity check a level places by a unit: once a second, at a random phase, it tests whether
// its target has come within range; the two kinds act on the result.
using KorvaEngine;

public class ProximityMoveTrigger : MonoBehaviour
{
    public Transform cachedTransform;
    public Transform target;
    public float value;
    public float range = 2.0f;
    public bool active;
    public bool reached;
    public float interval = 1.0f;
    public float timer;

    void Awake()
    {
        cachedTransform = transform;
    }

    void Start()
    {
        timer = Random.value;
    }

    public void SetTarget(Transform t)
    {
        target = t;
    }

    public void Activate()
    {
        active = true;
    }

    void Update()
    {
        Tick();
    }

    public virtual void Tick()
    {
        if (target == null || !active) return;
        if (timer > 0)
        {
            timer -= Time.deltaTime;
            return;
        }
        timer = interval;
        if (Vector3.Distance(target.position, cachedTransform.position) < range) reached = true;
    }

    // The unit's move delay, then its move; the trigger goes quiet until it is activated again.
    protected void OrderMove(UnitBase unit)
    {
        unit.walkDelay = value;
        unit.RequestMove();
    }
}
