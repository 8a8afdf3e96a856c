// The menus' back and leave buttons. Leaving the barracks also undoes what it prepared for the
// mission that is not going to be played: the squad goes back (or a replay squad is dropped),
// the lent specialist is returned and the mission items are refunded, and both files are saved.
using KorvaEngine;

public class BackButtonHandler : MonoBehaviour
{
    public const float DepthA = 30f;
    public const float DepthB = -70f;
    public const float MainMenuDepth = -115f;

    public void OnBack()
    {
        SceneNavigator.GoBackImmediately();
    }

    public void OnBackWithTransitionA()
    {
        SceneNavigator.GoBack(DepthA);
    }

    public void OnBackWithTransitionB()
    {
        SceneNavigator.GoBack(DepthB);
    }

    public void OnOpenMainMenu()
    {
        SceneNavigator.LoadScene(GameLiterals.MainMenuSceneName, MainMenuDepth);
    }

    public void OnLeaveBarracks()
    {
        if (!SceneNavigator.ReplayMode)
        {
            SoldierStorage.ProcessMissionOutcome();
            SceneNavigator.GoBack(MainMenuDepth);
        }
        else
        {
            RosterSelection.ClearSelection();
            SoldierStorage.ClearRoster();
            SceneNavigator.ReplayMode = false;
            SceneNavigator.LoadScene(GameLiterals.LevelListSceneName, MainMenuDepth);
        }
        Transform parent = transform.parent;
        Transform root = parent != null && parent.parent != null ? parent.parent.parent : null;
        RecruitLogic recruiting = root != null ? root.GetComponent<RecruitLogic>() : null;
        if (recruiting != null) recruiting.ReturnGift();
        PlayerPurchasedStuff.RefundAll();
        CloudSaveManager.Save();
        CloudSaveManager.SaveRoster();
    }
}
