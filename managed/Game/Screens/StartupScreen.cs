// The title screen: on its first start in a run the game's static data is set up once (texts,
// saved game and roster, price tables, items, level table, word lists, analytics); every start
// activates the overlay, lists the scenes of the debug grid and keeps the campaign buttons
// disabled until the scripted first level is done. Its buttons start that level, continue the
// campaign (through the opening story the first time), start the tutorial and open the other
// menus, two web pages and the achievements.
using System.Collections.Generic;
using KorvaEngine;
using PlatformServices;

public class StartupScreen : MonoBehaviour
{
    public const int FrameRate = 60;

    public GameObject campaignButtonA;
    public GameObject campaignButtonB;
    public List<string> sceneNames = new List<string>();
    public int sceneGridRow;
    // The debug jump to any scene; only the debug menu scene's copy draws it.
    public bool showSceneGrid;

    void Awake()
    {
        Application.targetFrameRate = FrameRate;
    }

    void Start()
    {
        SceneNavigator.SyncFromStartScreen = false;
        if (!SceneNavigator.AnalyticsStarted) StartUpOnce();
        LantrelBindings.ActivateUI();
        sceneNames.Add(GameLiterals.TutorialSceneName);
        sceneNames.Add(GameLiterals.BarracksSceneName);
        sceneNames.Add(GameLiterals.OptionsSceneName);
        sceneNames.Add(GameLiterals.RewardCodeSceneName);
        sceneNames.Add(GameLiterals.LevelListSceneName);
        sceneNames.Add(GameLiterals.RosterAndShareSceneName);
        if (!SceneNavigator.TutorialCompleted)
        {
            Disable(campaignButtonA);
            Disable(campaignButtonB);
        }
        SceneNavigator.TutorialActive = false;
    }

    // The one-time start-up of the run, in this order: each step reads what the ones before set.
    public static void StartUpOnce()
    {
        LocalizedText.Load(LanguageSettings.GetLanguage());
        CloudSaveManager.Load();
        CloudSaveManager.LoadRoster();
        ItemPriceList.Build();
        PointCostList.Build();
        LevelStats.DirectStart = 0;
        PlayerPurchasedStuff.Init();
        LevelTable.Fill();
        SquadDeathVoice.InitRecruitNames();
        GuiTextureOverlay.InitWordList();
        FlurryBinding.StartSession(ServiceCredentials.analyticsKey);
        SceneNavigator.AnalyticsStarted = true;
    }

    static void Disable(GameObject button)
    {
        UIPushButton push = button != null ? button.GetComponent<UIPushButton>() : null;
        if (push != null) push.SetButtonState(UIPushButton.ButtonState.Disabled);
    }

    // Where button i of the scene grid sits: two columns (the divisions are integer ones), a row
    // for every two names.
    public static Rect GridButton(int i, int row, int width, int height)
    {
        float x = i % 2 == 0 ? width / 6 - 0.125f * width : width / 2 - 0.125f * width;
        return new Rect(x, 0.115f * height * row, 0.25f * width, 0.1f * height);
    }

    void OnGUI()
    {
        if (!showSceneGrid) return;
        sceneGridRow = 0;
        for (int i = 0; i < sceneNames.Count; i++)
        {
            if (i % 2 == 0) sceneGridRow++;
            if (GUI.Button(GridButton(i, sceneGridRow, Screen.width, Screen.height), sceneNames[i]))
                JumpTo(sceneNames[i]);
        }
    }

    public void JumpTo(string name)
    {
        SceneNavigator.RememberCurrentScene();
        if (name == GameLiterals.LevelListSceneName)
        {
            SceneNavigator.SyncFromStartScreen = true;
            SceneNavigator.LoadScene(name);
        }
        else if (name == GameLiterals.BarracksSceneName || name == GameLiterals.RewardCodeSceneName)
            SceneNavigator.LoadScene(name);
        else if (name == GameLiterals.TutorialSceneName)
            OnTutorial();
        else
            SceneNavigator.LoadScene(GameLiterals.SceneGridPrefix + name);
    }

    public void OnPlay()
    {
        if (!SceneNavigator.TutorialCompleted)
        {
            // The first launch goes to the scripted first level, which remembers this scene.
            NewGame();
            return;
        }
        SceneNavigator.RememberCurrentScene();
        if (SceneNavigator.CurrentLevel == 1 && !SceneNavigator.StorySeen[0])
        {
            SceneNavigator.StorySeen[0] = true;
            SceneNavigator.LoadScene(GameLiterals.StoryOpeningSceneName);
        }
        else
        {
            SceneNavigator.LoadScene(GameLiterals.BarracksSceneName, 0f);
        }
    }

    // The scripted first level, entered as a campaign level (not the tutorial).
    public void NewGame()
    {
        LevelStats.Reset();
        SceneNavigator.RememberCurrentScene();
        SceneNavigator.LoadLevel(GameLiterals.ScriptedFirstSceneIndex);
    }

    // The practice scene, entered with the tutorial's rules.
    public void OnTutorial()
    {
        SceneNavigator.LoadLevel(GameLiterals.TutorialSceneIndex);
        SceneNavigator.TutorialActive = true;
    }

    // Not remembered: the level list's back button falls back to this scene.
    public void OnLevelList()
    {
        SceneNavigator.LoadScene(GameLiterals.LevelListSceneName, 0f);
    }

    public void OnMenuSceneA()
    {
        SceneNavigator.RememberCurrentScene();
        SceneNavigator.LoadScene(GameLiterals.OptionsSceneName, 0f);
    }

    public void OnMenuSceneB()
    {
        SceneNavigator.RememberCurrentScene();
        SceneNavigator.LoadScene(GameLiterals.RewardCodeSceneName, 0f);
    }

    public void OnWebPageA()
    {
        LantrelBindings.DeactivateUI();
        Application.OpenURL(GameLiterals.WebPageAddressA);
    }

    public void OnWebPageB()
    {
        LantrelBindings.DeactivateUI();
        Application.OpenURL(GameLiterals.WebPageAddressB);
    }

    public void OnAchievements()
    {
        LantrelBindings.DeactivateUI();
        GameCenterController.ShowAchievementsUI();
    }

    public void HideOverlay()
    {
        LantrelBindings.DeactivateUI();
    }
}
