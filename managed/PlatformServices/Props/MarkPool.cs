// The four kinds of surface mark and one ring of pre-made mark objects: made once, then reused
// oldest first, each mark's visibility the alpha of its material (and in grow mode its size).
using KorvaEngine;

public enum MarkKind
{
    Scorch = 0,       // explosions and strikes
    Body = 1,         // where a unit died
    Footstep = 2,     // the soldiers' steps
    ModeBody = 3,     // a body's extra mark in the navigator's special mode
}

public class MarkPool
{
    const float kGrowPerSecond = 0.25f;
    const float kFadePerSecond = 1.33333f;
    const float kLift = 0.25f;  // above the hit point, against flicker with the ground

    public Transform prefab;
    public Transform[] items;
    public int count;
    public int next;
    public bool growIn;
    // Each item's own material, taken once at Init so that the frame's update looks nothing up.
    Material[] materials;

    public void Init(Transform prefab, int count, bool growIn)
    {
        this.prefab = prefab;
        this.count = count;
        this.growIn = growIn;
        next = 0;
        if (prefab == null || count <= 0)
        {
            this.count = 0;
            items = new Transform[0];
            materials = new Material[0];
            return;
        }
        items = new Transform[count];
        materials = new Material[count];
        for (int i = 0; i < count; ++i)
        {
            items[i] = (Transform)Object.Instantiate(prefab, Vector3.zero, prefab.rotation);
            Renderer shown = items[i].renderer;
            materials[i] = shown != null ? shown.material : null;
        }
    }

    public void Reset()
    {
        if (items == null) return;
        for (int i = 0; i < items.Length; ++i)
        {
            if (items[i] == null) continue;
            items[i].position = Vector3.zero;
            items[i].rotation = prefab.rotation;
        }
    }

    public void Place(RaycastHit hit)
    {
        if (count <= 0) return;
        Transform item = items[next];
        if (item != null)
        {
            SetAlpha(next, growIn ? 0f : 1f);
            item.position = hit.point + new Vector3(0, kLift, 0);
            item.rotation = Quaternion.FromToRotation(Vector3.up, hit.normal);
            item.Rotate(0, Random.Range(0f, 360f), 0);
        }
        next = (next + 1) % count;
    }

    public void Tick(float deltaTime)
    {
        if (count <= 0) return;
        if (growIn)
        {
            for (int i = 0; i < count; ++i)
            {
                float alpha = AlphaOf(i);
                if (alpha >= 1f || items[i] == null) continue;
                alpha = Mathf.Min(1f, alpha + kGrowPerSecond * deltaTime);
                SetAlpha(i, alpha);
                items[i].localScale = new Vector3(alpha, alpha, alpha);
            }
        }
        int fading = next + 1;
        if (fading >= count) fading = 0;
        SetAlpha(fading, Mathf.Max(0f, AlphaOf(fading) - kFadePerSecond * deltaTime));
    }

    // The mark's alpha; 1 for a mark without a material (it is always shown).
    public float AlphaOf(int index)
    {
        Material material = materials[index];
        return material != null ? material.color.a : 1f;
    }

    void SetAlpha(int index, float alpha)
    {
        Material material = materials[index];
        if (material == null) return;
        Color colour = material.color;
        colour.a = alpha;
        material.color = colour;
    }
}
