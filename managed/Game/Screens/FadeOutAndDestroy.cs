// A temporary object that fades a target's material to transparent over its duration, then
// destroys its own object.
using KorvaEngine;

public class FadeOutAndDestroy : MonoBehaviour
{
    public Component Target;
    public float Duration = 1.0f;  // seconds
    public float Alpha = 1.0f;

    void Start()
    {
        Alpha = 1.0f;
    }

    // A duration that is not positive (a content slip) would divide by zero or never end the
    // fade: such an object goes in its first update.
    void Update()
    {
        if (Target != null && Target.renderer != null) Target.renderer.material.color = new Color(1f, 1f, 1f, Alpha);
        if (Duration <= 0f)
        {
            Alpha = 0f;
            Object.Destroy(gameObject);
            return;
        }
        Alpha -= Time.deltaTime * (1f / Duration);
        if (Alpha < 0f)
        {
            Alpha = 0f;
            Object.Destroy(gameObject);
        }
    }
}
