// A soldier's roster identity in a level: name, roster id (kills are credited to it), rank index
// 0 to 8 and experience, written by the deployment when it places the soldier.
using KorvaEngine;

public class SoldierIdentity : MonoBehaviour
{
    public const int HighestRank = 8;

    public string soldierName = "";
    public int soldierId;
    public int rank;
    public float experience;

    public string SoldierName
    {
        get { return soldierName; }
        set { soldierName = value; }
    }

    public int SoldierId
    {
        get { return soldierId; }
        set { soldierId = value; }
    }

    public int Rank
    {
        get { return rank; }
        set { rank = value; }
    }

    public float Experience
    {
        get { return experience; }
        set { experience = value; }
    }

    public void AddExperience(float amount)
    {
        experience += amount;
    }

    // One rank up; false at the highest rank, which stays.
    public bool TryPromote()
    {
        if (rank >= HighestRank) return false;
        rank += 1;
        return true;
    }
}
