// One replay button per reached level in rows of five, drawn with the engine's immediate-mode
// GUI; a press replays the level without a way back to this screen.
using KorvaEngine;

public class LevelReplayScreen : MonoBehaviour
{
    public int LevelCount = 1;

    void Start()
    {
        LevelCount = SceneNavigator.HighestLevel;
    }

    void OnGUI()
    {
        GUI.Box(new Rect(0, 0, Screen.width, Screen.height), GameLiterals.ReplayGridTitle);
        float fx = 0.1f;
        float fy = 0.0f;
        for (int i = 0; i < LevelCount; i++)
        {
            ImmediateLayout.NextGridCell(i, ref fx, ref fy);
            if (GUI.Button(ImmediateLayout.Fraction(fx, fy, 0.14f, 0.1f), ImmediateLayout.Number(i + 1)))
            {
                ImmediateLayout.Replay(i + 1);
                return;
            }
        }
        ImmediateLayout.BackButton(0.22f);
    }
}
