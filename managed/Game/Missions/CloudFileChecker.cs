// The boot scene's wait for the two cloud save files: once both are on the device the start
// scene loads; its button skips the wait.
using KorvaEngine;
using PlatformServices;

public class CloudFileChecker : MonoBehaviour
{
    bool loading;

    void Update()
    {
        Check();
    }

    public void Check()
    {
        if (loading) return;
        if (!iCloudBinding.IsFileDownloaded(CloudSaveManager.progressCloudName)) return;
        if (!iCloudBinding.IsFileDownloaded(CloudSaveManager.rosterCloudName)) return;
        LoadStart();
    }

    public void Skip()
    {
        LoadStart();
    }

    void LoadStart()
    {
        loading = true;
        SceneNavigator.LoadScene(GameLiterals.MainMenuSceneName);
    }
}
