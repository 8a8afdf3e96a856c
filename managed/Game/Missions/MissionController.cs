// The campaign mission's script. Only its finished flag (set when the mission's success or
// failure sequence starts), its objectives as far as the death handling and the tactical map ask
// for them, the open state of its extraction zone and the kill reports of squad losses are here
// yet.
using KorvaEngine;

// The mission's objectives; the value names also form text keys.
public enum ObjectiveType
{
    KillAllEnemies = 0,
    DestroyAllTargets = 1,
    ClearBothGroups = 2,
    KillAllSecondEnemies = 3,
    RescueHostages = 4,
    RescueHostagesB = 5,
    ClearThirdGroup = 6,
    SurviveWaves = 7,
    ReachExtraction = 8,
    DestroyMarkedTargets = 9,
}

public class MissionController : MonoBehaviour
{
    public ObjectiveType[] Objectives = new ObjectiveType[0];
    public bool ExtractionActive;
    public bool finished;
    public int killCount;
    public string lastKillMessage;

    public bool HasRescueObjective()
    {
        return System.Array.IndexOf(Objectives, ObjectiveType.RescueHostages) >= 0;
    }

    // A squad loss: counted, with the message of how it happened.
    public void ReportKill(string message)
    {
        killCount++;
        lastKillMessage = message;
    }
}
