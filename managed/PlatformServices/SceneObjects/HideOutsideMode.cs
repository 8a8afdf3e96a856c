// Hides its object outside the navigator's special mode by scaling it to zero; the object and its children stay alive.
using KorvaEngine;

public class HideOutsideMode : MonoBehaviour
{
    void Start()
    {
        if (!SceneNavigator.TutorialActive) transform.localScale = Vector3.zero;
    }
}
