// State the game's scenes share across scene loads. Only what the game data reads is here yet:
// the furthest level reached and the flag of the special squad mode (the scripted level), under
// which units, rewards and counters change their behaviour.
public static class SceneNavigator
{
    // The highest level number reached (1-based); the inventory offers some special units only
    // from fixed levels on.
    public static int HighestLevel = 1;

    // Set while the special squad mode (the scripted level) runs.
    public static bool TutorialActive;
}
