// A value screen of the engine's immediate-mode GUI: three value labels and an exit to the menu
// scene, captioned like the title's scene grid prefix.
using KorvaEngine;

public class ImmediateButtonScreen : MonoBehaviour
{
    public float floatValue = 12.34f;
    public int firstValue = 1;
    public int secondValue = 1;

    void OnGUI()
    {
        GUI.Label(ImmediateLayout.Fraction(0.2f, 0.2f, 0.3f, 0.1f), GameLiterals.ValueScreenFloatPrefix +
                                                                        ImmediateLayout.Number(floatValue) +
                                                                        GameLiterals.ValueScreenFirstSuffix);
        GUI.Label(ImmediateLayout.Fraction(0.2f, 0.3f, 0.3f, 0.1f), GameLiterals.ValueScreenIntPrefix +
                                                                        ImmediateLayout.Number(firstValue) +
                                                                        GameLiterals.ValueScreenSecondSuffix);
        GUI.Label(ImmediateLayout.Fraction(0.2f, 0.4f, 0.3f, 0.1f), GameLiterals.ValueScreenIntPrefix +
                                                                        ImmediateLayout.Number(secondValue) +
                                                                        GameLiterals.ValueScreenThirdSuffix);
        if (GUI.Button(ImmediateLayout.ExitRect(), GameLiterals.SceneGridPrefix))
            SceneNavigator.LoadScene(GameLiterals.MenuSceneName);
    }
}
