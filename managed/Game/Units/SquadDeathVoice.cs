// Stand-in for the squad's death voice, of which only the list of names given to new recruits is
// needed yet: the save manager re-reads it after it loads or resets the roster, so that recruits
// go on counting from the roster's size. Its owner replaces this file with the whole behaviour.
using KorvaEngine;

public class SquadDeathVoice : MonoBehaviour
{
    static string[] recruitNames = new string[0];
    static int recruitNameCounter;

    // The counter starts at the number of soldiers the player has ever had; the names are the
    // localised list split at single spaces.
    public static void InitRecruitNames()
    {
        recruitNameCounter = SoldierStorage.GetTotalSoldierCount();
        recruitNames = LocalizedText.Get(GameLiterals.RecruitNamesKey).Split(' ');
    }

    public static string NextRecruitName()
    {
        string name = RecruitNameAt(recruitNameCounter);
        recruitNameCounter++;
        return name;
    }

    public static string RecruitNameAt(int index)
    {
        int count = recruitNames.Length;
        return count == 0 ? "" : recruitNames[((index % count) + count) % count];
    }

    public static int RecruitNameCounter()
    {
        return recruitNameCounter;
    }
}
