// The health of one combat unit, creature, objective or destructible: the current value, which
// the damaged behaviour lowers itself, and the maximum it starts with and cannot be healed past.
using KorvaEngine;

public class UnitHealth : MonoBehaviour
{
    // Units of the scripted first level start at this share of their health, so that healing can
    // be shown there.
    public const float ScriptedLevelStartShare = 0.6f;

    public float Current = 5.0f;
    public float Maximum;

    void Start()
    {
        Maximum = Current;
        if (Application.loadedLevelName == GameLiterals.ScriptedFirstSceneName &&
            transform.GetComponent<UnitBase>() != null)
            Current *= ScriptedLevelStartShare;
    }

    public void Restore()
    {
        Current = Maximum;
    }

    public void ResetTo(float amount)
    {
        Maximum = amount;
        Current = amount;
    }

    // Also true when either value is not a number, so that such a unit is never healed.
    public bool IsFull()
    {
        return Current >= Maximum || float.IsNaN(Current) || float.IsNaN(Maximum);
    }

    public float GetMaximum()
    {
        return Maximum;
    }

    // False, with nothing changed, when already full; otherwise heals up to the maximum.
    public bool Heal(float amount)
    {
        if (IsFull()) return false;
        Current += amount;
        if (Maximum < Current) Current = Maximum;
        return true;
    }
}
