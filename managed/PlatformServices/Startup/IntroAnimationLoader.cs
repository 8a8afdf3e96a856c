// The first scene's loader: asks for the cloud copies of the save files while the intro
// animation plays, and loads the next scene once the animation has stopped.
using KorvaEngine;

public class IntroAnimationLoader : MonoBehaviour
{
    public GameObject animatedObject;

    void Start()
    {
        CloudSaveManager.RequestCloudFiles();
    }

    // A load completes with the next frame, so the request may be made more than once.
    void Update()
    {
        if (StartupAnimation.IsPlaying(animatedObject)) return;
        SceneNavigator.LoadScene(GameLiterals.IntroNextSceneName);
    }
}
