// Gives the soldiers of a squad names no two of them share, each from the soldier's own list, and
// loads the insignia of the nine soldier ranks.
using KorvaEngine;

public class ResourceLoader : MonoBehaviour
{
    public const int RankCount = 9;

    // Redraws per unit, per name of its list, before a name another unit holds is accepted.
    public const int RedrawsPerName = 4;

    public GameObject[] units;
    public string[] names;
    public string defaultName = GameLiterals.DefaultSoldierLabel;
    public bool namesAssigned;
    public bool collectByTag;

    // How many draws the last FinishUnits made, and whether it had to accept a shared name.
    public int draws;
    public bool duplicateAccepted;

    public void Clear()
    {
        units = null;
        names = null;
    }

    public void AddUnit(Component unit)
    {
        int count = units != null ? units.Length : 0;
        GameObject[] grown = new GameObject[count + 1];
        if (units != null) units.CopyTo(grown, 0);
        grown[count] = unit.gameObject;
        units = grown;
    }

    void Update()
    {
        if (!collectByTag || namesAssigned) return;
        namesAssigned = true;
        FinishUnits();
    }

    // Each unit with names draws until its name differs from every other unit's. Lists that
    // together hold fewer names than the units that draw from them would make that loop endless,
    // so a unit that still shares its name after a few redraws per name of its list keeps it.
    public void FinishUnits()
    {
        if (collectByTag) units = UnitBase.FindAllTagged(GameLiterals.SquadTag);
        int count = units != null ? units.Length : 0;
        names = new string[count];
        draws = 0;
        duplicateAccepted = false;
        for (int i = 0; i < count; i++)
        {
            UnitBase unit = units[i] != null ? units[i].GetComponent<UnitBase>() : null;
            if (unit == null)
            {
                names[i] = defaultName;
                continue;
            }
            int listed = unit.GetIdleClipCount();
            if (listed == 0)
            {
                unit.PickIdleClip();
                names[i] = defaultName;
                continue;
            }
            int bound = RedrawsPerName * listed;
            for (int attempt = 0;; attempt++)
            {
                unit.PickIdleClip();
                draws++;
                names[i] = unit.GetIdleClip();
                if (!SharesName(i)) break;
                if (attempt >= bound)
                {
                    if (!duplicateAccepted)
                        Debug.LogWarning(string.Format(GameLiterals.SharedSoldierNameWarning, names[i]));
                    duplicateAccepted = true;
                    break;
                }
            }
        }
    }

    bool SharesName(int i)
    {
        for (int j = 0; j < names.Length; j++)
            if (j != i && names[j] == names[i]) return true;
        return false;
    }

    // The rank's insignia; rank 0's for an index outside 0-8, null when the asset is missing or
    // no texture. The flag is not used.
    public static Texture2D GetRankTexture(int rank, bool flag)
    {
        if (rank < 0 || rank >= RankCount) rank = 0;
        return Resources.Load(GameLiterals.RankTexturePrefix + rank, typeof(Texture2D)) as Texture2D;
    }

    // The nine insignia, rank 0 first; an asset that is missing or no texture gives null. The
    // flag is not used.
    public static Texture2D[] LoadRankTextures(bool flag)
    {
        Texture2D[] textures = new Texture2D[RankCount];
        textures[0] = GetRankTexture(0, flag);
        for (int i = 1; i < RankCount; i++)
            textures[i] = Resources.Load(GameLiterals.RankSetPrefix + i, typeof(Texture2D)) as Texture2D;
        return textures;
    }
}
