// The one route by which a screen, a mission or a service leaves its scene: at once, behind the
// scene transition's screen, or to a level by build index through the loading scene. The
// transition is looked up here only, so a scene without one fails the same way everywhere.
using KorvaEngine;

public static partial class SceneNavigator
{
    // Loads the scene at once, without the transition screen.
    public static void LoadScene(string sceneName)
    {
        Application.LoadLevel(sceneName);
    }

    // Places the transition screen at the depth and loads the scene in the background. A scene
    // without a transition loads nothing: the error is logged and false returned.
    public static bool LoadScene(string sceneName, float depth)
    {
        SceneTransition transition = TransitionOrError();
        if (transition == null) return false;
        transition.LoadScene(sceneName, depth);
        return true;
    }

    // Opens the loading scene, which then loads the level of the build index.
    public static void LoadLevel(int buildIndex)
    {
        PendingLevel.Request(buildIndex);
    }

    // The scene's transition; null when no object carries the tag, or when the level does not
    // declare the tag at all (a test level or a service's own scene).
    public static SceneTransition FindTransition()
    {
        GameObject holder;
        try
        {
            holder = GameObject.FindWithTag(GameLiterals.SceneTransitionTag);
        }
        catch (KorvaException)
        {
            return null;
        }
        return holder != null ? holder.GetComponent<SceneTransition>() : null;
    }

    static SceneTransition TransitionOrError()
    {
        SceneTransition transition = FindTransition();
        if (transition == null) Debug.LogError(GameLiterals.MissingSceneTransitionError);
        return transition;
    }
}
