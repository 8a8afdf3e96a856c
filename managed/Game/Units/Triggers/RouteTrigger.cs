// A trigger volume that starts the listed enemies' routes each time a squad soldier enters.
using KorvaEngine;

public class RouteTrigger : MonoBehaviour
{
    public Transform[] enemyUnits = new Transform[0];

    void OnTriggerEnter(Collider other)
    {
        if (other.gameObject.tag != GameLiterals.SquadTag) return;
        foreach (Transform t in enemyUnits)
        {
            EnemyUnit enemy = t != null ? t.GetComponent<EnemyUnit>() : null;
            if (enemy != null) enemy.MoveToCurrentWaypoint();
        }
    }
}
