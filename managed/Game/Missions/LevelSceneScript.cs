// The script of the scripted first level, which leads the player through steps 0 to 16. Only
// the step number, the advance that other behaviours ask for and the state of its exit (the
// tactical map shows the exit once it is open) are here yet.
using KorvaEngine;

public class LevelSceneScript : MonoBehaviour
{
    public const int LastStep = 16;

    public int Step;
    public int advances;  // how often another behaviour moved the level on
    public bool ExitOpen;

    public int GetStep()
    {
        return Step;
    }

    public bool IsExitOpen()
    {
        return ExitOpen;
    }

    public void NextStep()
    {
        advances++;
        if (Step != LastStep) Step++;
    }
}
