// Loads the game's resources by role. Only the rank badges are here yet: one texture per rank 0
// to 8 under its resource path, a default one for any other rank.
using KorvaEngine;

public static class ResourceLoader
{
    // The rank's texture; null when the asset is missing or no 2D texture. The flag is not used.
    public static Texture2D RankTexture(int rank, bool flag)
    {
        string path = rank >= 0 && rank <= SoldierIdentity.HighestRank ? GameLiterals.RankTexturePrefix + rank
                                                                          : GameLiterals.DefaultRankTexture;
        return Resources.Load(path, typeof(Texture2D)) as Texture2D;
    }
}
