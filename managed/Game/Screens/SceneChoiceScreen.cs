// Two scene buttons and the back button, drawn with the engine's immediate-mode GUI.
using KorvaEngine;

public class SceneChoiceScreen : MonoBehaviour
{
    void OnGUI()
    {
        if (GUI.Button(ImmediateLayout.Fraction(0.2f, 0.8f, 0.15f, 0.1f), GameLiterals.SceneChoiceFirstCaption))
        {
            ImmediateLayout.Open(GameLiterals.BarracksSceneName);
            return;
        }
        if (ImmediateLayout.BackButton()) return;
        if (GUI.Button(ImmediateLayout.AtPixel(Screen.width / 2, 0.8f, 0.15f, 0.1f),
                       GameLiterals.SceneChoiceSecondCaption))
            ImmediateLayout.Open(GameLiterals.LevelListSceneName);
    }
}
