// Every soldier record of the roster (reserve and fallen, at most 1337) as one row of a scrolling
// list: position and name, kills, and a status marker for the living. A developer setting of
// the scene adds a button that unlocks every level of a fresh game; shipped content leaves it off.
using KorvaEngine;

public class RosterListScreen : MonoBehaviour
{
    public const int MaxRecords = 1337;

    public GameObject ListObject;
    public GameObject RowPrefab;
    public UIItemList List;
    public string EmptyText = "";
    public string KillsSuffix = "";
    public bool DeveloperUnlock;

    void Awake()
    {
        EmptyText = LocalizedText.Get(GameLiterals.RosterEmptyKey);
        if (string.IsNullOrEmpty(EmptyText)) EmptyText = GameLiterals.RosterEmptyFallback;
        KillsSuffix = LocalizedText.Get(GameLiterals.RosterKillsSuffixKey);
    }

    void Start()
    {
        List = ListObject != null ? ListObject.GetComponent<UIItemList>() : null;
        Fill();
    }

    static void SetText(GameObject row, string child, string text)
    {
        Transform t = row.transform.Find(child);
        SpriteText label = t != null ? t.GetComponent<SpriteText>() : null;
        if (label != null) label.SetText(text);
    }

    GameObject NewRow()
    {
        return (GameObject)Object.Instantiate(RowPrefab);
    }

    public void Fill()
    {
        if (List == null || RowPrefab == null) return;
        SoldierStorage.SoldierData[] records = SoldierStorage.GetSortedRoster(MaxRecords);
        if (records.Length == 0)
        {
            GameObject row = NewRow();
            SetText(row, GameLiterals.RosterRowNameChild, "");
            SetText(row, GameLiterals.RosterRowKillsChild, "");
            SetText(row, GameLiterals.RosterRowMessageChild, EmptyText);
            Transform marker = row.transform.Find(GameLiterals.RosterRowStatusChild);
            if (marker != null) marker.localScale = Vector3.zero;
            List.AddItem(row);
            return;
        }
        for (int i = 0; i < records.Length; i++)
        {
            GameObject row = NewRow();
            SetText(row, GameLiterals.RosterRowMessageChild, "");
            SetText(row, GameLiterals.RosterRowNameChild,
                    ImmediateLayout.Number(i + 1) + GameLiterals.RosterPositionSeparator + records[i].name);
            SetText(row, GameLiterals.RosterRowKillsChild,
                    ImmediateLayout.Number(records[i].kills) + GameLiterals.RosterKillsText + KillsSuffix);
            if (!records[i].dead)
            {
                Transform marker = row.transform.Find(GameLiterals.RosterRowStatusChild);
                UIPushButton state = marker != null ? marker.GetComponent<UIPushButton>() : null;
                if (state != null) state.SetButtonState(UIPushButton.ButtonState.Disabled);
            }
            List.AddItem(row);
        }
    }

    // The next screen, through the scene transition's screen, with the way back remembered.
    public void OpenNext()
    {
        SceneNavigator.RememberCurrentScene();
        SceneNavigator.LoadScene(GameLiterals.ShareSceneName, 0f);
    }

    void OnGUI()
    {
        if (!DeveloperUnlock) return;
        if (GUI.Button(ImmediateLayout.Fraction(0.1f, 0.2f, 0.15f, 0.1f), GameLiterals.RosterUnlockCaption))
            UnlockAll();
    }

    // A fresh game with every level reached and every mission's second step done.
    public static void UnlockAll()
    {
        CloudSaveManager.ResetProgress();
        CloudSaveManager.ResetRoster();
        SceneNavigator.TutorialCompleted = true;
        SceneNavigator.CurrentLevel = 1;
        SceneNavigator.HighestLevel = 31;
        SceneNavigator.CampaignStep = 1;
        for (int i = 0; i < SceneNavigator.BestMission.Length; i++) SceneNavigator.BestMission[i] = 2;
        NoticeFlags.IntroShown = NoticeFlags.Type20Shown = NoticeFlags.Type1Shown = true;
        NoticeFlags.Type2Shown = NoticeFlags.Type3Shown = NoticeFlags.Type4Shown = true;
        CloudSaveManager.Save();
    }
}
