// Two bar groups of the barracks comparing the squad's health and attack power now with what one
// previewed item would give, both scaled to the best the squad size can reach.
using KorvaEngine;

public class SoldierPowerPanel : MonoBehaviour
{
    public CalcMaxProperties Calculator;
    public Color BackgroundColor = new Color(0.2f, 0.2f, 0.2f, 1f);
    public Color CurrentColor = new Color(0.2f, 0.8f, 0.2f, 1f);
    public Color PreviewColor = new Color(0.9f, 0.8f, 0.2f, 1f);
    public float MaxHealth;
    public float MaxAttack;
    public float CurrentHealth;
    public float CurrentAttack;
    public float PreviewHealth;
    public float PreviewAttack;
    public int PreviewItem;

    void Update()
    {
        Refresh();
    }

    // The bars of this frame; nothing while there is no squad or no best value.
    public void Refresh()
    {
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster;
        if (roster == null || roster.Length == 0 || Calculator == null) return;
        int count = roster.Length;
        if (MaxHealth <= 0f) MaxHealth = Calculator.GetMaxHealth(count);
        if (MaxAttack <= 0f) MaxAttack = Calculator.GetMaxPower(count);
        if (MaxHealth <= 0f || MaxAttack <= 0f) return;
        PlayerPurchasedStuff.ItemType preview = (PlayerPurchasedStuff.ItemType)PreviewItem;
        if (PlayerPurchasedStuff.IsSpecial(preview) && PlayerPurchasedStuff.IsSpecialHeld())
        {
            PreviewItem = 0;
            preview = PlayerPurchasedStuff.ItemType.BaseItem;
        }
        CurrentHealth = Calculator.GetSquadHealth();
        PreviewHealth = Calculator.PreviewSquadHealth(preview);
        CurrentAttack = Calculator.GetSquadPower();
        PreviewAttack = Calculator.PreviewSquadPower(preview);
        ShowBarGroup(transform.FindChildNamed(GameLiterals.HealthGroupChildName), CurrentHealth / MaxHealth,
                     PreviewHealth / MaxHealth);
        ShowBarGroup(transform.FindChildNamed(GameLiterals.AttackGroupChildName), CurrentAttack / MaxAttack,
                     PreviewAttack / MaxAttack);
    }

    public void SetBar(Transform group, string childName, Color color, float fill)
    {
        BarScaler bar = group.FindChildNamed(childName).GetComponent<BarScaler>();
        bar.SetColor(color);
        bar.Fill = fill;
    }

    public void ShowBarGroup(Transform group, float current, float preview)
    {
        SetBar(group, GameLiterals.BackgroundBarChildName, BackgroundColor, 1f);
        SetBar(group, GameLiterals.PreviewBarChildName, PreviewColor, Mathf.Max(current, preview));
        SetBar(group, GameLiterals.CurrentBarChildName, CurrentColor, current);
    }
}
