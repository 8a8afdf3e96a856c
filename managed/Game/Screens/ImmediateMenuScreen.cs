// A level grid of the engine's immediate-mode GUI that starts a level directly, always as a
// replay: every level, or only those reached (the highest one plain, those below with the
// replay prefix), in rows of five; a toggle switches between the two.
using KorvaEngine;

public class ImmediateMenuScreen : MonoBehaviour
{
    public bool showAllLevels = true;
    public int highestLevel = 1;

    void Start()
    {
        highestLevel = SceneNavigator.HighestLevel;
    }

    void OnGUI()
    {
        GUI.Box(new Rect(0, 0, Screen.width, Screen.height), GameLiterals.LevelGridTitle);
        float x = 0.1f;
        float y = 0.0f;
        for (int i = 0; i < LevelTable.LevelCount; i++)
        {
            ImmediateLayout.NextGridCell(i, ref x, ref y);
            int level = i + 1;
            bool pressed;
            if (showAllLevels)
                pressed = GUI.Button(ImmediateLayout.Fraction(x, y, 0.14f, 0.1f), ImmediateLayout.Number(level));
            else if (level == highestLevel)
                pressed = GUI.Button(ImmediateLayout.Fraction(x, y, 0.14f, 0.115f), ImmediateLayout.Number(level));
            else if (level < highestLevel)
                pressed = GUI.Button(ImmediateLayout.Fraction(x, y, 0.14f, 0.115f),
                                     GameLiterals.LevelGridReplayPrefix + ImmediateLayout.Number(level));
            else
                continue;
            if (pressed)
            {
                ImmediateLayout.Replay(level);
                return;
            }
        }
        if (ImmediateLayout.BackButton(0.22f)) return;
        if (GUI.Button(ImmediateLayout.Fraction(0.1f, 0.8f, 0.25f, 0.1f),
                       showAllLevels ? GameLiterals.LevelGridShowReachedCaption : GameLiterals.LevelGridShowAllCaption))
            showAllLevels = !showAllLevels;
    }
}
