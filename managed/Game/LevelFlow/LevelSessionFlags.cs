// Values of the level being played that outlive no level: the running supply total and the two
// counters the in-game message shows.
public static class LevelSessionFlags
{
    public static int SupplyTotal;
    public static int FirstCounter;
    public static int SecondCounter;
}
