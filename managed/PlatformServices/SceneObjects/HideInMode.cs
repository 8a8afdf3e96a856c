// Hides its object in the navigator's special mode by scaling it to zero; the object and its children stay alive.
using KorvaEngine;

public class HideInMode : MonoBehaviour
{
    void Start()
    {
        if (SceneNavigator.TutorialActive) transform.localScale = Vector3.zero;
    }
}
