// The script of the scripted first level, which leads the player through steps 0 to 16. Only
// the step number and the advance that other behaviours ask for are here yet.
using KorvaEngine;

public class LevelSceneScript : MonoBehaviour
{
    public const int LastStep = 16;

    public int Step;
    public int advances;  // how often another behaviour moved the level on

    public int GetStep()
    {
        return Step;
    }

    public void NextStep()
    {
        advances++;
        if (Step != LastStep) Step++;
    }
}
