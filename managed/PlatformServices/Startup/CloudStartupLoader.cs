// Once its animation has stopped, loads the menu, or the scene that waits for the cloud copies of
// the save files when both are in the cloud and one is still downloading. Asking whether a copy
// is downloaded starts its download.
using KorvaEngine;
using PlatformServices;

public class CloudStartupLoader : MonoBehaviour
{
    const int kShortestDocumentsPath = 5;  // a shorter text is no container

    public GameObject animatedObject;

    void Update()
    {
        if (StartupAnimation.IsPlaying(animatedObject)) return;
        SceneNavigator.LoadScene(ChooseScene());
    }

    // The tests stop at the first false one; the roster copy's download is not asked about while
    // the progress copy's is pending.
    public static string ChooseScene()
    {
        if (!iCloudBinding.IsiCloudAvailable()) return GameLiterals.StartupMenuSceneName;
        string documents = iCloudBinding.DocumentsDirectory();
        if (documents == null || documents.Length < kShortestDocumentsPath) return GameLiterals.StartupMenuSceneName;
        if (!iCloudBinding.IsFileInCloud(CloudSaveManager.progressCloudName)) return GameLiterals.StartupMenuSceneName;
        if (!iCloudBinding.IsFileInCloud(CloudSaveManager.rosterCloudName)) return GameLiterals.StartupMenuSceneName;
        if (iCloudBinding.IsFileDownloaded(CloudSaveManager.progressCloudName) &&
            iCloudBinding.IsFileDownloaded(CloudSaveManager.rosterCloudName))
            return GameLiterals.StartupMenuSceneName;
        return GameLiterals.CloudWaitSceneName;
    }
}
