// The nine soldier ranks, lowest first. An enumerator's name is the rank's text on screen and its
// key in the health modifier table.
public enum SoldierRank
{
    Rookie = 0,
    Private = 1,
    Corporal = 2,
    Sergeant = 3,
    Lieutenant = 4,
    Captain = 5,
    Major = 6,
    Colonel = 7,
    General = 8,
}

// Each rank's constants: the experience it starts at and the combat values it gives.
public static class RookieData
{
    public const float MinExperience = 0f;
    public const int BurstSize = 2;
    public const float ShotInterval = 0.8f;  // seconds
    public const float Health = 30f;
}

public static class PrivateData
{
    public const float MinExperience = 2000f;
    public const int BurstSize = 2;
    public const float ShotInterval = 0.75f;
    public const float Health = 36f;
}

public static class CorporalData
{
    public const float MinExperience = 6000f;
    public const int BurstSize = 3;
    public const float ShotInterval = 0.7f;
    public const float Health = 42f;
}

public static class SergeantData
{
    public const float MinExperience = 12000f;
    public const int BurstSize = 3;
    public const float ShotInterval = 0.6f;
    public const float Health = 48f;
}

public static class LieutenantData
{
    public const float MinExperience = 20000f;
    public const int BurstSize = 4;
    public const float ShotInterval = 0.55f;
    public const float Health = 54f;
}

public static class CaptainData
{
    public const float MinExperience = 35000f;
    public const int BurstSize = 4;
    public const float ShotInterval = 0.5f;
    public const float Health = 60f;
}

public static class MajorData
{
    public const float MinExperience = 60000f;
    public const int BurstSize = 5;
    public const float ShotInterval = 0.4f;
    public const float Health = 66f;
}

public static class ColonelData
{
    public const float MinExperience = 80000f;
    public const int BurstSize = 5;
    public const float ShotInterval = 0.35f;
    public const float Health = 72f;
}

public static class GeneralData
{
    public const float MinExperience = 100000f;
    public const int BurstSize = 6;
    public const float ShotInterval = 0.3f;
    public const float Health = 78f;
}
