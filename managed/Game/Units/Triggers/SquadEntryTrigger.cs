// A trigger volume the squad passes once: the first soldier to enter starts the listed scripted
// units' routes and fires the listed spawners; its collider goes with that.
using KorvaEngine;

public class SquadEntryTrigger : MonoBehaviour
{
    public GameObject[] scriptedUnits = new GameObject[0];
    public GameObject[] effectSpawners = new GameObject[0];

    void OnTriggerEnter(Collider other)
    {
        if (other.gameObject.tag != GameLiterals.SquadTag) return;
        if (collider != null) Destroy(collider);
        foreach (GameObject o in scriptedUnits)
        {
            UnitBase unit = o != null ? o.GetComponent<UnitBase>() : null;
            if (unit != null) unit.MoveToCurrentWaypoint();
        }
        foreach (GameObject o in effectSpawners)
        {
            EffectAtPosition spawner = o != null ? o.GetComponent<EffectAtPosition>() : null;
            if (spawner != null) spawner.Spawn();
        }
    }
}
