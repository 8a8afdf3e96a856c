// Places its prefab (in the levels, the squad) at the pose of its first child, starts the mission,
// lets the battle camera collect the squad, and removes itself.
using System.Collections;
using KorvaEngine;

public class DelayedSpawner : MonoBehaviour
{
    public Transform Anchor;
    public Transform Prefab;

    void Awake()
    {
        Anchor = transform;
    }

    void Start()
    {
        Spawn();
    }

    public IEnumerator SpawnAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        Spawn();
    }

    public void Spawn()
    {
        if (Prefab != null)
        {
            Transform instance = (Transform)Object.Instantiate(Prefab, Prefab.position, Prefab.rotation);
            foreach (Transform pose in Anchor)
            {
                instance.position = pose.position;
                instance.rotation = pose.rotation;
                break;
            }
        }
        LevelStats.MissionRunning = true;
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.CollectTargets();
        Object.Destroy(gameObject);
    }
}
