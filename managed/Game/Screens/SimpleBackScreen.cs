// A placeholder screen of the engine's immediate-mode GUI: the loaded scene's name and the back
// button.
using KorvaEngine;

public class SimpleBackScreen : MonoBehaviour
{
    void OnGUI()
    {
        ImmediateLayout.ShowField(ImmediateLayout.Fraction(0.25f, 0.3f, 0.5f, 0.2f), Application.loadedLevelName);
        ImmediateLayout.BackButton();
    }
}
