// A bar of the soldier power panel: stretched along x to its fill (1 is the full length) from a
// fixed left end, and coloured through its own material.
using KorvaEngine;

public class BarScaler : MonoBehaviour
{
    public const float FullLength = 6.1f;
    public const float LengthToPosition = 5.0f;
    public const float LeftOffset = 4.0f;

    public float Fill;
    public float Length;

    void Start()
    {
        Length = FullLength;
    }

    void Update()
    {
        Vector3 position = transform.localPosition;
        position.x = LengthToPosition * Fill * Length - LeftOffset;
        transform.localPosition = position;
        Vector3 scale = transform.localScale;
        scale.x = Fill * Length;
        transform.localScale = scale;
    }

    public void SetColor(Color color)
    {
        renderer.material.SetColor(GameLiterals.ColourProperty, color);
    }
}
