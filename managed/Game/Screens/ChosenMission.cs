// The mission the player chose, as it travels from the level list and the barracks through the
// loading scene into the mission level and on to its results. The screens and units read it
// through the names they have always used (SceneNavigator.CurrentLevel and
// SelectedMissionIndex, LevelStats.SelectedMission, PendingLevel.Index), which are views of this
// one record.
public sealed class ChosenMission
{
    // The level (1-based) being played or about to be played; saved with the campaign position.
    public int Level = 1;

    // The mission of the level's list (0-based) remembered for the barracks; -1 for none. It
    // outlives the statistics' reset, so the barracks can offer the same mission again.
    public int ListIndex = -1;

    // The mission being played (1-based, as the units switch on it); 0 after the statistics'
    // reset.
    public int Number;

    // The build index of the level the loading scene loads next; kept until the next request.
    public int BuildIndex;

    // The barracks' choice of a mission of the level's list (0-based).
    public void Choose(int listIndex)
    {
        Number = listIndex + 1;
        ListIndex = listIndex;
    }
}
