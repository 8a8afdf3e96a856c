// A menu screen's main panel and two side panels (each with a companion shown beside it), three
// extras of the main view that hide and show together, and three scene buttons: the post-ending
// scene, resetting the game and the main menu.
using KorvaEngine;

public class PanelSwitcher : MonoBehaviour
{
    public const int MainView = 1;
    public const int PanelAOpen = 2;
    public const int PanelBOpen = 3;
    public const float TransitionDepth = -70f;

    // The extras go second, first, third.
    static readonly int[] ExtrasOrder = { 1, 0, 2 };

    public GameObject PanelA;
    public GameObject MainPanel;
    public GameObject PanelB;
    public GameObject PanelBCompanion;
    public GameObject PanelACompanion;
    public GameObject[] Extras = new GameObject[3];
    public int State = MainView;

    static void SetActive(GameObject panel, bool active)
    {
        if (panel != null) panel.SetActiveRecursively(active);
    }

    static void Toggle(GameObject panel)
    {
        if (panel != null) panel.SetActiveRecursively(!panel.active);
    }

    void Start()
    {
        SetActive(PanelA, false);
        SetActive(PanelB, false);
        SetActive(PanelBCompanion, false);
        SetActive(PanelACompanion, false);
    }

    void SetExtras(bool active)
    {
        if (Extras == null) return;
        foreach (int i in ExtrasOrder)
            if (i < Extras.Length) SetActive(Extras[i], active);
    }

    public void HideExtras()
    {
        SetExtras(false);
    }

    public void ShowExtras()
    {
        SetExtras(true);
    }

    public void OpenPanelA()
    {
        Toggle(MainPanel);
        Toggle(PanelA);
        SetActive(PanelACompanion, true);
        State = PanelAOpen;
    }

    public void OpenPanelB()
    {
        Toggle(MainPanel);
        Toggle(PanelB);
        SetActive(PanelBCompanion, true);
        State = PanelBOpen;
    }

    public void Back()
    {
        if (State == PanelAOpen)
        {
            SetActive(PanelA, false);
            SetActive(MainPanel, true);
            SetActive(PanelACompanion, false);
        }
        else if (State == PanelBOpen)
        {
            SetActive(PanelB, false);
            SetActive(MainPanel, true);
            SetActive(PanelBCompanion, false);
        }
        else
        {
            return;
        }
        ShowExtras();
        State = MainView;
    }

    static void LoadScene(string sceneName)
    {
        SceneNavigator.LoadScene(sceneName, TransitionDepth);
    }

    public void OpenPostEndingScene()
    {
        SceneNavigator.RememberCurrentScene();
        LoadScene(GameLiterals.PostEndingSceneName);
    }

    public void ResetGame()
    {
        CloudSaveManager.ResetProgress();
        CloudSaveManager.ResetRoster();
        LoadScene(GameLiterals.MainMenuSceneName);
    }

    public void GoToMainMenu()
    {
        LoadScene(GameLiterals.MainMenuSceneName);
    }
}
