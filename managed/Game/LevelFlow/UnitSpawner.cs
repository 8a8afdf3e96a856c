// Drops the bonus units of the controller object from above: at a given point or over the first
// squad soldier, raised by the drop height. The mission screens switch it off and on.
using KorvaEngine;

public class UnitSpawner : MonoBehaviour
{
    public GameObject unitPrefab1;
    public GameObject unitPrefab2;
    public GameObject unitPrefab3;
    public GameObject unitPrefab4;
    public bool spawnerEnabled = true;
    public Vector3 spawnPosition;
    public Quaternion spawnRotation;

    void Awake()
    {
        spawnRotation = Quaternion.LookRotation(Vector3.zero);
    }

    public GameObject SpawnUnit1(bool useGivenPosition, Vector3 position, int pointIndex)
    {
        return Spawn(unitPrefab1, useGivenPosition, position, pointIndex);
    }

    public GameObject SpawnUnit2(bool useGivenPosition, Vector3 position, int pointIndex)
    {
        return Spawn(unitPrefab2, useGivenPosition, position, pointIndex);
    }

    public GameObject SpawnUnit3(bool useGivenPosition, Vector3 position, int pointIndex)
    {
        return Spawn(unitPrefab3, useGivenPosition, position, pointIndex);
    }

    public GameObject SpawnUnit4(bool useGivenPosition, Vector3 position, int pointIndex)
    {
        return Spawn(unitPrefab4, useGivenPosition, position, pointIndex);
    }

    GameObject Spawn(GameObject template, bool useGivenPosition, Vector3 position, int pointIndex)
    {
        if (!spawnerEnabled || template == null) return null;
        if (useGivenPosition)
        {
            spawnPosition = position;
        }
        else
        {
            GameObject soldier = GameObject.FindWithTag(GameLiterals.SquadTag);
            spawnPosition = soldier != null ? soldier.transform.position : Vector3.zero;
        }
        spawnPosition.y += GameSettings.DropHeight;
        GameObject unit = (GameObject)Instantiate(template, spawnPosition, spawnRotation);
        if (SceneNavigator.TutorialActive)
        {
            SpawnedSquadObject spawned = unit.GetComponent<SpawnedSquadObject>();
            if (spawned != null) spawned.RegisterFlowEvent(pointIndex);
        }
        return unit;
    }

    public void DisableSpawning()
    {
        spawnerEnabled = false;
    }

    public void EnableSpawning()
    {
        spawnerEnabled = true;
    }

    public bool IsSpawningEnabled()
    {
        return spawnerEnabled;
    }
}
