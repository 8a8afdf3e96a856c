// Drops a supply or reinforcement prefab from above the squad when the mission asks, and counts
// the squad's strength for the mission logic. The drops a level allows come from the session's
// table, one more with a special unit held.
using KorvaEngine;

public class SquadSupplyDrop : MonoBehaviour
{
    public Transform dropPrefab;
    public int dropsAvailable;

    void Start()
    {
        GameObject description = UnitBase.FindTagged(GameLiterals.LevelDescriptionTag);
        LevelDescriptor level = description != null ? description.GetComponent<LevelDescriptor>() : null;
        dropsAvailable = level != null ? SessionData.DropsForLevel(level.levelNumber) : 0;
        if (PlayerPurchasedStuff.IsSpecialHeld()) dropsAvailable += 1;
    }

    public int DropsAvailable()
    {
        return dropsAvailable;
    }

    public void SpawnAtSquad()
    {
        GameObject soldier = UnitBase.FindTagged(GameLiterals.SquadTag);
        if (soldier == null) return;
        Spawn(soldier.transform.position);
        GameObject controller = UnitBase.FindTagged(GameLiterals.ControllerTag);
        SquadFormation formation = controller != null ? controller.GetComponent<SquadFormation>() : null;
        if (formation != null) formation.NudgeToFreeSpot(soldier.transform, false);
    }

    public Transform Spawn(Vector3 point)
    {
        if (dropPrefab == null) return null;
        return (Transform)Object.Instantiate(dropPrefab, point + new Vector3(0, GameSettings.DropHeight, 0),
                                             Quaternion.identity);
    }

    public int CountSquadStrength()
    {
        int count = 0;
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.SquadTag))
        {
            UnitBase unit = o.GetComponent<UnitBase>();
            if (unit != null && !unit.dead) count++;
        }
        return count + UnitBase.FindAllTagged(GameLiterals.SecondSquadTag).Length;
    }
}
