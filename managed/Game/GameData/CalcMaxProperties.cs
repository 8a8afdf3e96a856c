// Stand-in for the soldier power calculation, of which only the interface the power panel reads
// is needed yet: the squad's health is the sum of its living records' health, its fire power the
// sum of their shots per second, a preview adds nothing, and the maxima are the scene's tables.
// Its owner replaces this file with the shooting simulation.
using KorvaEngine;

public class CalcMaxProperties : MonoBehaviour
{
    public GameObject soldierPrefab;
    public GameObject specialPrefabA;
    public GameObject specialPrefabD;
    public GameObject specialPrefabC;
    public GameObject specialPrefabE;
    public GameObject specialPrefabB;
    public GameObject projectilePrefab;
    public float[] maxPower = new float[3];
    public float[] maxHealth = new float[3];

    public float GetSquadPower()
    {
        float power = 0f;
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster;
        if (roster == null) return 0f;
        for (int i = 0; i < roster.Length; i++)
            if (!roster[i].dead && roster[i].shotInterval > 0f) power += roster[i].burstSize / roster[i].shotInterval;
        return power;
    }

    public float GetSquadHealth()
    {
        float health = 0f;
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster;
        if (roster == null) return 0f;
        for (int i = 0; i < roster.Length; i++)
            if (!roster[i].dead) health += roster[i].health;
        return health;
    }

    public float PreviewSquadPower(PlayerPurchasedStuff.ItemType type)
    {
        return type == PlayerPurchasedStuff.ItemType.BaseItem ? 0f : GetSquadPower();
    }

    public float PreviewSquadHealth(PlayerPurchasedStuff.ItemType type)
    {
        return type == PlayerPurchasedStuff.ItemType.BaseItem ? 0f : GetSquadHealth();
    }

    static int Index(int count)
    {
        return count < 1 ? 0 : count > 3 ? 2 : count - 1;
    }

    public float GetMaxPower(int count)
    {
        return maxPower[Index(count)];
    }

    public float GetMaxHealth(int count)
    {
        return maxHealth[Index(count)];
    }
}
