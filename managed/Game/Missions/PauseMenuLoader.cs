// The pause menu's buttons: leave the mission, start the practice run, close the menu.
using KorvaEngine;

public class PauseMenuLoader : MonoBehaviour
{
    public void Quit()
    {
        if (SceneNavigator.TutorialActive)
        {
            PauseController.Resume();
            SceneNavigator.LoadScene(GameLiterals.MainMenuSceneName);
            return;
        }
        GameObject holder = GameObject.Find(GameLiterals.SupportMenuObjectName);
        InGameMenu menu = holder != null ? holder.GetComponent<InGameMenu>() : null;
        if (menu != null) menu.QuitMission();
    }

    // The practice run is its own scene, entered with the tutorial's rules; the scripted first
    // level's scene is the campaign's and runs without them.
    public void StartTutorial()
    {
        TapRoute.ConsumeTap();
        PauseController.Resume();
        SceneNavigator.TutorialActive = true;
        SceneNavigator.LoadScene(GameLiterals.TutorialSceneName);
    }

    public void Close()
    {
        Destroy(gameObject);
    }
}
