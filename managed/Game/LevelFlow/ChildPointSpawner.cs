// Spawns the player's squad at its first child's place when a survival level starts, firing in
// bursts of two, and lets the main camera pick up the squad a moment later.
using System.Collections;
using KorvaEngine;

public class ChildPointSpawner : MonoBehaviour
{
    public const int SquadBurstSize = 2;
    public const float SquadShotInterval = 0.75f;
    public const float CameraTargetsDelay = 0.3f;

    public Transform selfTransform;
    public Transform squadPrefab;

    void Awake()
    {
        selfTransform = transform;
    }

    public void SpawnSquad()
    {
        if (squadPrefab == null) return;
        Transform squad = (Transform)Instantiate(squadPrefab, squadPrefab.position, squadPrefab.rotation);
        Transform place = selfTransform != null && selfTransform.childCount > 0 ? selfTransform.GetChild(0) : null;
        if (place != null)
        {
            squad.position = place.position;
            squad.rotation = place.rotation;
        }
        UnitBase unit = squad.GetComponent<UnitBase>();
        if (unit != null)
        {
            unit.burstSize = SquadBurstSize;
            unit.shotInterval = SquadShotInterval;
        }
        LevelStats.MissionRunning = true;
        LevelStats.SquadDeployed = true;
        StartCoroutine(CollectCameraTargets(CameraTargetsDelay));
    }

    IEnumerator CollectCameraTargets(float delay)
    {
        yield return new WaitForSeconds(delay);
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.CollectTargets();
    }
}
