// Keeps landing heavy enemies while the squad stands in its area: once a squad soldier enters,
// every drop node with a spawner drops a unit from its carrier at once and then every 5 s, until
// five have been dropped (tested before each wave, so a wave can overshoot); the first units are
// ordered to the landing points.
using System.Collections;
using KorvaEngine;

public class ReinforcementDrop : MonoBehaviour
{
    public const float LandDelay = 0.7f;

    public GameObject[] dropNodes = new GameObject[0];
    public Transform[] landingPoints = new Transform[0];
    public bool active;
    public float dropDelay = 0.5f;
    public float dropInterval = 5.0f;
    public float dropTimer;
    public int dropsLeft = 5;
    public int landingIndex;

    void OnTriggerEnter(Collider other)
    {
        if (!active && other.gameObject.tag == GameLiterals.SquadTag) active = true;
    }

    public void Deactivate()
    {
        active = false;
    }

    void Update()
    {
        if (!active || dropsLeft <= 0) return;
        if (dropTimer > 0)
        {
            dropTimer -= Time.deltaTime;
            return;
        }
        dropTimer = dropInterval;
        foreach (GameObject node in dropNodes)
        {
            if (node == null || node.GetComponent<EffectAtPosition>() == null) continue;
            Transform carrier = node.transform.parent;
            if (carrier != null && carrier.animation != null) carrier.animation.Play();
            StartCoroutine(DropAfter(dropDelay, node));
        }
    }

    public IEnumerator DropAfter(float delay, GameObject node)
    {
        yield return new WaitForSeconds(delay);
        if (node == null) yield break;
        Transform unit = node.GetComponent<EffectAtPosition>().Spawn();
        dropsLeft -= 1;
        if (unit == null || landingIndex >= landingPoints.Length) yield break;
        EnemyHeavyUnit heavy = unit.GetComponent<EnemyHeavyUnit>();
        if (heavy == null) yield break;
        Transform point = landingPoints[landingIndex];
        landingIndex += 1;
        if (point != null) StartCoroutine(LandAfter(LandDelay, heavy, point.position));
    }

    public IEnumerator LandAfter(float delay, EnemyHeavyUnit unit, Vector3 point)
    {
        yield return new WaitForSeconds(delay);
        if (unit != null) unit.MoveTo(point);
    }
}
