// One line per soldier record (at most 100) with the insignia of its rank, drawn with the
// engine's immediate-mode GUI.
using KorvaEngine;

public class RosterSummaryScreen : MonoBehaviour
{
    public const int MaxRecords = 100;
    public Texture2D[] RankTextures = new Texture2D[0];

    void Start()
    {
        RankTextures = ResourceLoader.LoadRankTextures(true);
    }

    public static string LineOf(SoldierStorage.SoldierData s)
    {
        string sep = GameLiterals.RosterSummarySeparator;
        int rank = SoldierStorage.RankFromExperience(s.experience);
        return s.name + sep + ImmediateLayout.Number(s.experience) + sep + ((SoldierRank)rank).ToString() + sep +
               ImmediateLayout.Number(s.kills) + sep + ImmediateLayout.Number(s.id) + sep + s.dead.ToString();
    }

    void OnGUI()
    {
        SoldierStorage.SoldierData[] records = SoldierStorage.GetSortedRoster(MaxRecords);
        float fy = 0.05f;
        for (int i = 0; records != null && i < records.Length; i++)
        {
            fy += 0.05f;
            int rank = SoldierStorage.RankFromExperience(records[i].experience);
            Texture2D insignia = rank >= 0 && rank < RankTextures.Length ? RankTextures[rank] : null;
            if (insignia != null) GUI.Box(ImmediateLayout.Fraction(0.15f, fy, 0.05f, 0.05f), insignia);
            GUI.Label(new Rect(0.2f * Screen.width, fy * Screen.height, Screen.width, Screen.height),
                      LineOf(records[i]));
        }
        ImmediateLayout.BackButton();
    }
}
