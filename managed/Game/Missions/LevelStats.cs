// What the game counts during one level. Only the level mode value that the roster reads, the
// money earned that the HUD shows, the two level-wide flags (the running flag units read, the
// level-in-progress flag the button labels read) and the charges of the squad's three special
// weapons are here yet.
public static class LevelStats
{
    // 1 until the start-up screen has run: the level was entered directly, and the roster gains no
    // experience in it. A reset leaves it.
    public static int DirectStart = 1;

    // True while the level's units may act.
    public static bool MissionRunning;

    // From the level's start until its mission ends.
    public static bool LevelInProgress;

    // The sum of the amounts reported since the last reset.
    public static int MoneyEarned;

    // Charges of the special weapons thrown, launched and barrage; and the level's squad
    // controller, whose selection moves on when a kind runs out.
    public static readonly int[] ChargeCounts = new int[3];
    public static SquadController Squad;

    // Clears the per-level counters and flags, the running flag included.
    public static void Reset()
    {
        MissionRunning = false;
        LevelInProgress = false;
        MoneyEarned = 0;
        for (int i = 0; i < ChargeCounts.Length; ++i)
            ChargeCounts[i] = 0;
    }

    public static bool HasCharges(int kind)
    {
        return ChargeCounts[kind] > 0;
    }

    public static bool HasThrown() { return HasCharges(0); }
    public static bool HasLaunched() { return HasCharges(1); }
    public static bool HasBarrage() { return HasCharges(2); }

    public static void AddCharges(int kind, int count)
    {
        ChargeCounts[kind] += count;
    }

    // Uses one charge: false without one. The last one moves the squad's selection to the next
    // kind with charges after it, in cyclic order, or to none.
    public static bool UseCharge(int kind)
    {
        if (ChargeCounts[kind] < 1) return false;
        ChargeCounts[kind] -= 1;
        if (ChargeCounts[kind] <= 0 && Squad != null)
        {
            SpecialWeapon next = SpecialWeapon.None;
            for (int step = 1; step <= 2 && next == SpecialWeapon.None; ++step)
                if (HasCharges((kind + step) % 3)) next = (SpecialWeapon)((kind + step) % 3);
            Squad.selected = next;
        }
        return true;
    }

    public static bool TryUseThrown() { return UseCharge(0); }
    public static bool TryUseLaunched() { return UseCharge(1); }
    public static bool TryUseBarrage() { return UseCharge(2); }
}
