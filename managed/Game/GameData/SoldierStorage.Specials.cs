// The roster's special soldiers: whether each may still join a squad. A special soldier who
// falls in a level is no longer available; the table's entries 0, 1, 2, 4 and 5 go by the names
// the soldiers' objects carry.
public static partial class SoldierStorage
{
    public static readonly bool[] SpecialAvailable = { true, true, true, true, true, true };

    static readonly string[] SpecialNameParts = {
        GameLiterals.FirstSpecialSoldierFragment, GameLiterals.SecondSpecialSoldierFragment,
        GameLiterals.ThirdSpecialSoldierFragment, GameLiterals.FourthSpecialSoldierFragment,
        GameLiterals.FifthSpecialSoldierFragment,
    };
    static readonly int[] SpecialEntries = { 0, 1, 2, 4, 5 };

    public static void MarkSpecialUnavailable(string objectName)
    {
        for (int i = 0; i < SpecialNameParts.Length; i++)
            if (objectName.Contains(SpecialNameParts[i])) SpecialAvailable[SpecialEntries[i]] = false;
    }

    // After the owned specialists change (a lent one added), every special soldier may join again.
    public static void ResetSpecialists()
    {
        for (int i = 0; i < SpecialAvailable.Length; i++)
            SpecialAvailable[i] = true;
    }
}
