// Removes its object in the variant of the scene that does without it (variant 1).
using KorvaEngine;

public class VariantDestroyer : MonoBehaviour
{
    public int variant;

    void Start()
    {
        if (variant == 1) Object.Destroy(gameObject);
    }
}
