// Leaves the scene behind a transition screen: the screen is placed in front of everything and
// the next scene loads in the background until the engine switches to it.
using KorvaEngine;

public class SceneTransition : MonoBehaviour
{
    public GameObject transitionPrefab;

    // The sprite toolkit's elements below this object draw through the transition camera.
    void Start()
    {
        GameObject holder = GameObject.FindWithTag(GameLiterals.TransitionCameraTag);
        if (holder == null) return;
        Camera camera = holder.camera;
        foreach (MonoBehaviour behaviour in GetComponentsInChildren<MonoBehaviour>())
        {
            ICameraUser element = behaviour as ICameraUser;
            if (element == null) continue;
            element.SetCamera(camera);
            element.RefreshCamera();
        }
    }

    public void LoadScene(string sceneName, float depth)
    {
        if (transitionPrefab != null)
            Object.Instantiate(transitionPrefab, new Vector3(0f, 0f, depth), transitionPrefab.transform.rotation);
        Application.LoadLevelAsync(sceneName);
    }

    public void LoadSceneDirect(string sceneName)
    {
        Application.LoadLevelAsync(sceneName);
    }
}
