// A browser of the per-level statistics, drawn with the engine's immediate-mode GUI: one page
// of ten figures per level, pages 1 to 25, the page buttons wrapping around.
using System.Text;
using KorvaEngine;

public class StatisticsScreen : MonoBehaviour
{
    public const int PageCount = 25;
    public int Page = 1;

    static readonly string[] Labels = {
        GameLiterals.StatisticsLabel1, GameLiterals.StatisticsLabel2, GameLiterals.StatisticsLabel3,
        GameLiterals.StatisticsLabel4, GameLiterals.StatisticsLabel5, GameLiterals.StatisticsLabel6,
        GameLiterals.StatisticsLabel7, GameLiterals.StatisticsLabel8, GameLiterals.StatisticsLabel9,
        GameLiterals.StatisticsLabel10,
    };

    public static string PageText(int page)
    {
        StringBuilder text = new StringBuilder(GameLiterals.StatisticsOpening);
        for (int i = 1; i <= Labels.Length; i++)
            text.Append(Labels[i - 1]).Append(GameStatistics.GetStatText(page, i)).Append(GameLiterals.LineSeparator);
        return text.ToString();
    }

    void OnGUI()
    {
        if (GUI.Button(ImmediateLayout.Fraction(0.1f, 0.5f, 0.15f, 0.15f), GameLiterals.StatisticsPreviousCaption))
        {
            Page -= 1;
            if (Page < 1) Page = PageCount;
        }
        ImmediateLayout.ShowField(ImmediateLayout.Fraction(0.3f, 0.1f, 0.4f, 0.6f),
                                  GameLiterals.StatisticsHeading + ImmediateLayout.Number(Page));
        GUI.Label(ImmediateLayout.Fraction(0.35f, 0.1f, 0.4f, 0.6f), PageText(Page));
        if (GUI.Button(ImmediateLayout.Fraction(0.75f, 0.5f, 0.15f, 0.15f), GameLiterals.StatisticsNextCaption))
        {
            Page += 1;
            if (Page > PageCount) Page = 1;
        }
        ImmediateLayout.BackButton();
    }
}
