// Removes its object in the navigator's special mode.
using KorvaEngine;

public class DestroyInMode : MonoBehaviour
{
    void Start()
    {
        if (SceneNavigator.TutorialActive) Object.Destroy(gameObject);
    }
}
