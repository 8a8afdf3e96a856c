// The new-game screen, drawn with the engine's immediate-mode GUI: a new game from level 1, or
// from level 11 or 21 with a starter kit (money, campaign points and training), or back without
// a change.
using KorvaEngine;
using ItemType = PlayerPurchasedStuff.ItemType;

public class DeleteSaveScreen : MonoBehaviour
{
    public string Heading = "";
    public string Explanation = "";

    public const int StarterMoney = 100000;
    public const int StarterPoints = 5;

    void Start()
    {
        Heading = LocalizedText.Get(GameLiterals.NewGameHeadingKey);
        Explanation = LocalizedText.Get(GameLiterals.NewGameExplanationKey);
    }

    void OnGUI()
    {
        ImmediateLayout.FitLabel(ImmediateLayout.Fraction(0.25f, 0.3f, 0.5f, 0.05f), Heading);
        ImmediateLayout.FitLabel(ImmediateLayout.Fraction(0.25f, 0.35f, 0.7f, 0.05f), Explanation);
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.27f, 0.45f, 0.1f, 0.1f), GameLiterals.NewGameCaption))
        {
            NewGame();
            return;
        }
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.27f, 0.7f, 0.15f, 0.1f),
                                      GameLiterals.NewGameLevel11Caption))
        {
            StartAt(11);
            return;
        }
        if (ImmediateLayout.FitButton(ImmediateLayout.Fraction(0.47f, 0.7f, 0.15f, 0.1f),
                                      GameLiterals.NewGameLevel21Caption))
        {
            StartAt(21);
            return;
        }
        ImmediateLayout.BackButton();
    }

    public static void NewGame()
    {
        CloudSaveManager.ResetProgress();
        CloudSaveManager.ResetRoster();
        SceneNavigator.GoBackImmediately();
    }

    // A fresh game at the level with the levels before it done and the starter kit.
    public static void StartAt(int level)
    {
        CloudSaveManager.ResetProgress();
        CloudSaveManager.ResetRoster();
        SceneNavigator.CurrentLevel = SceneNavigator.HighestLevel = SceneNavigator.CampaignStep = level;
        for (int i = 0; i < level - 1 && i < SceneNavigator.BestMission.Length; i++) SceneNavigator.BestMission[i] = 2;
        PlayerMoney.Add(StarterMoney);
        CampaignProgress.AddPoints(StarterPoints);
        PlayerPurchasedStuff.AddOne(ItemType.Training1);
        PlayerPurchasedStuff.AddOne(ItemType.Training2);
        if (level >= 21)
        {
            PlayerPurchasedStuff.AddOne(ItemType.Training3);
            PlayerPurchasedStuff.AddOne(ItemType.Training4);
        }
        CloudSaveManager.Save();
        CloudSaveManager.SaveRoster();
        SceneNavigator.GoBackImmediately();
    }
}
