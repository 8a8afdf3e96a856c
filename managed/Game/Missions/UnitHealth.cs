// A unit's health: the current and the maximum value.
using KorvaEngine;

public class UnitHealth : MonoBehaviour
{
    public float currentHealth = 100f;
    public float maxHealth = 100f;
}
