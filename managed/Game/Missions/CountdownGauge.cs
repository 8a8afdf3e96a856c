// A 15-second countdown drawn by two parts that trade length (the full part shrinking, the empty
// part growing), their textures offset and scaled to match; it stays upright under its parent.
using KorvaEngine;

public class CountdownGauge : MonoBehaviour
{
    public const float PartReach = 5f;  // local units from the gauge's middle to a part's end

    public GameObject FullPart;
    public GameObject EmptyPart;
    public float EndTime = 15.0f;
    public float Scale = 0.35f;
    public float Duration;
    public float Fraction;

    void Start()
    {
        Duration = EndTime;
        EndTime += Time.time;
        Transform full = transform.Find(GameLiterals.GaugeFullPartName);
        Transform empty = transform.Find(GameLiterals.GaugeEmptyPartName);
        FullPart = full != null ? full.gameObject : null;
        EmptyPart = empty != null ? empty.gameObject : null;
        transform.localScale = new Vector3(Scale, Scale, Scale);
        Fraction = 1f;
    }

    void Update()
    {
        float remaining = EndTime - Time.time;
        if (remaining <= 0f) return;
        float f = remaining / Duration;
        Fraction = f;
        if (FullPart != null)
        {
            FullPart.transform.localScale = new Vector3(1f, 1f, f);
            FullPart.transform.localPosition = new Vector3(0f, -PartReach * (1f - f), 0f);
            if (FullPart.renderer != null)
            {
                FullPart.renderer.material.SetTextureOffset(GameLiterals.MainTextureProperty, new Vector2(0f, 1f - f));
                FullPart.renderer.material.SetTextureScale(GameLiterals.MainTextureProperty, new Vector2(1f, f));
            }
        }
        if (EmptyPart != null)
        {
            EmptyPart.transform.localScale = new Vector3(1f, 1f, 1f - f);
            EmptyPart.transform.localPosition = new Vector3(0f, PartReach * f, 0f);
            if (EmptyPart.renderer != null)
                EmptyPart.renderer.material.SetTextureScale(GameLiterals.MainTextureProperty, new Vector2(1f, 1f - f));
        }
        transform.rotation = Quaternion.Euler(0f, 0f, 0f);
    }
}
