// Puts the squad into a mission shortly after it starts, at the deployer's child points, then
// starts the mission. A stand-in: only one soldier of the soldier prefab at the first point is
// placed yet, without the roster, the specialists or their values.
using System.Collections;
using KorvaEngine;

public class SquadDeployer : MonoBehaviour
{
    public Transform SpawnPoints;
    public Transform SoldierPrefab;
    public bool DelayedStart = true;

    void Awake()
    {
        SpawnPoints = transform;
    }

    void Start()
    {
        if (DelayedStart) StartCoroutine(DeployAfter(GameSettings.DeployDelay));
        else Deploy();
    }

    IEnumerator DeployAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        Deploy();
    }

    public void Deploy()
    {
        if (SoldierPrefab != null && SpawnPoints.childCount > 0)
        {
            Transform point = SpawnPoints.GetChild(0);
            Object.Instantiate(SoldierPrefab, point.position, point.rotation);
        }
        LevelStats.MissionRunning = true;
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.CollectTargets();
        Object.Destroy(gameObject);
    }
}
