// Marks the scene objects that carry it; it does nothing itself.
using KorvaEngine;

public class MarkerBehaviourA : MonoBehaviour
{
    void Start()
    {
    }

    void Update()
    {
    }
}
