// The trigger child of an exploding enemy: a squad soldier or follower entering it becomes the
// living exploder's target.
using KorvaEngine;

public class ExploderSensor : MonoBehaviour
{
    void OnTriggerEnter(Collider other)
    {
        string tag = other.gameObject.tag;
        if (tag != GameLiterals.SquadTag && tag != GameLiterals.SecondScriptedUnitTag) return;
        Transform parent = transform.parent;
        EnemyExploder exploder = parent != null ? parent.GetComponent<EnemyExploder>() : null;
        if (exploder != null && !exploder.dead) exploder.SetChargeTarget(other.transform);
    }
}
