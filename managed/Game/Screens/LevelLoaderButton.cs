// A level tile's button on the level list: starts its level, as a replay when it lies below the
// highest level reached, after remembering the level list to come back to.
using KorvaEngine;

public class LevelLoaderButton : MonoBehaviour
{
    public int slot = -1;

    // A replay leaves the saved campaign step alone: the barracks copies the step into the current
    // level, so a replay of level 3 at level 10 would otherwise move the campaign back to 3.
    public void OnPressed()
    {
        int n = SceneNavigator.LevelPage * 10 + slot;
        SceneNavigator.ReplayMode = n < SceneNavigator.HighestLevel - 1;
        SceneNavigator.CurrentLevel = n + 1;
        if (!SceneNavigator.ReplayMode) SceneNavigator.CampaignStep = SceneNavigator.CurrentLevel;
        SceneNavigator.RememberScene(GameLiterals.LevelListSceneName);
        SceneNavigator.LoadScene(GameLiterals.BarracksSceneName);
    }
}
