// The root of every game entity: units, creatures, objectives, pickups and props. It gathers the
// entity's tintable parts once at start, flashes them when the entity is hit, plays the death
// effect (a flash, then the ground marker off, the dead pose and a blinking body), blinks an
// entity out before it removes itself, and destroys the per-entity material copies the tinting
// made when the entity goes.
//
// Parts are tinted through Renderer.material, the renderer's own copy, so one entity's flash
// never shows on another that shares the material asset. A part, renderer or material that no
// longer exists is skipped by every loop, and the blink routines stop once their last visible
// setting is made (the step after it finds the counter at 1) instead of re-arming for the rest of
// the entity's life.
using System.Collections;
using KorvaEngine;

public class HitFlashBehaviour : MonoBehaviour
{
    // Interval of the colour blink; a constant of BlinkFlash, not one of the settings.
    const float kFlashBlinkInterval = 0.2f;
    const int kBlinkSteps = 14;
    const int kFlashBlinkSteps = 4;

    public Transform cachedTransform;
    public Transform[] parts;
    public Color[] savedColours;
    public int flashBlinksLeft;
    public int deathBlinksLeft;
    public int blinkOutLeft;
    public float deathBlinkInterval = 0.2f;
    public float blinkOutInterval = 0.2f;
    public float flashDuration = 0.15f;

    // Slot 4: the engine's OnDestroy.
    protected virtual void OnDestroy()
    {
        if (!HasParts()) return;
        for (int i = 0; i < parts.Length; ++i)
        {
            Renderer renderer = RendererOf(i);
            if (renderer == null) continue;
            Material copy = renderer.material;
            if (copy != null) Object.Destroy(copy);
        }
    }

    // Slot 5: the fixed-rate step of the unit and creature families (the engine's FixedUpdate).
    protected virtual void Tick() { }

    // Slot 6: their per-frame step (the engine's Update).
    protected virtual void FrameTick() { }

    // Slot 7: the engine's start message; every entity class overrides it and ends with this
    // version, which gathers the parts.
    protected virtual void Start()
    {
        CollectRenderers();
    }

    // Slot 8.
    protected virtual void Awake()
    {
        cachedTransform = transform;
    }

    void FixedUpdate()
    {
        Tick();
    }

    void Update()
    {
        FrameTick();
    }

    protected void CollectRenderers()
    {
        // List A: mesh renderers, list B: skinned mesh renderers, each over the object and its
        // descendants.
        MeshRenderer[] listA = GetComponentsInChildren<MeshRenderer>();
        SkinnedMeshRenderer[] listB = GetComponentsInChildren<SkinnedMeshRenderer>();
        int count = 0;
        foreach (MeshRenderer r in listA) if (Qualifies(r)) ++count;
        foreach (SkinnedMeshRenderer r in listB) if (Qualifies(r)) ++count;
        if (count == 0) return;
        parts = new Transform[count];
        int next = 0;
        foreach (MeshRenderer r in listA) if (Qualifies(r)) parts[next++] = r.transform;
        foreach (SkinnedMeshRenderer r in listB) if (Qualifies(r)) parts[next++] = r.transform;
        savedColours = new Color[count];
        for (int i = 0; i < count; ++i) savedColours[i] = parts[i].renderer.material.color;
    }

    static bool Qualifies(Renderer renderer)
    {
        string name = renderer.gameObject.name;
        return name != GameLiterals.DeadBodyChildName && name != GameLiterals.FlashExemptChildName;
    }

    bool HasParts()
    {
        return parts != null && parts.Length > 0;
    }

    // The renderer of part i, or null when the part or its renderer is gone.
    Renderer RendererOf(int i)
    {
        Transform part = parts[i];
        if (part == null) return null;
        return part.renderer;
    }

    void SetColours(bool flash)
    {
        for (int i = 0; i < parts.Length; ++i)
        {
            Renderer renderer = RendererOf(i);
            if (renderer == null) continue;
            Material material = renderer.material;
            if (material == null) continue;
            material.color = flash ? GameSettings.HitFlashColour : savedColours[i];
        }
    }

    void SetVisible(bool visible)
    {
        for (int i = 0; i < parts.Length; ++i)
        {
            Renderer renderer = RendererOf(i);
            if (renderer != null) renderer.enabled = visible;
        }
    }

    public void Flash()
    {
        if (!HasParts()) return;
        SetColours(true);
        StartCoroutine(RestoreColoursAfter(flashDuration));
    }

    IEnumerator RestoreColoursAfter(float duration)
    {
        yield return new WaitForSeconds(duration);
        SetColours(false);
    }

    public void PlayDeathEffect(float delay, string victimTag, bool alternate)
    {
        if (!HasParts()) return;
        Flash();
        deathBlinksLeft = kBlinkSteps;
        float factor = victimTag == GameLiterals.SquadTag ? GameSettings.HitReactionSquadFactor
                     : alternate ? GameSettings.HitReactionFlaggedFactor
                     : GameSettings.HitReactionOtherFactor;
        StartCoroutine(DeathEffectRoutine(delay * factor, deathBlinkInterval));
    }

    IEnumerator DeathEffectRoutine(float wait, float interval)
    {
        yield return new WaitForSeconds(wait);
        UnitBase unit = GetComponent<UnitBase>();
        if (unit != null)
        {
            if (unit.groundShadow != null && unit.groundShadow.renderer != null)
                unit.groundShadow.renderer.enabled = false;
            unit.PlayDeadPose();
        }
        StartCoroutine(DeathBlinkStep(interval));
    }

    IEnumerator DeathBlinkStep(float interval)
    {
        yield return new WaitForSeconds(interval);
        --deathBlinksLeft;
        if (deathBlinksLeft > 1)
        {
            SetVisible(deathBlinksLeft % 2 != 0);
            StartCoroutine(DeathBlinkStep(interval));
        }
    }

    public void BlinkOut()
    {
        if (!HasParts()) return;
        blinkOutLeft = kBlinkSteps;
        StartCoroutine(BlinkOutStep(blinkOutInterval));
    }

    IEnumerator BlinkOutStep(float interval)
    {
        yield return new WaitForSeconds(interval);
        --blinkOutLeft;
        if (blinkOutLeft > 1)
        {
            SetVisible(blinkOutLeft % 2 != 0);
            StartCoroutine(BlinkOutStep(interval));
        }
    }

    public void BlinkFlash()
    {
        if (!HasParts()) return;
        flashBlinksLeft = kFlashBlinkSteps;
        StartCoroutine(FlashBlinkStep(kFlashBlinkInterval, true));
    }

    IEnumerator FlashBlinkStep(float interval, bool flash)
    {
        yield return new WaitForSeconds(interval);
        SetColours(flash);
        --flashBlinksLeft;
        if (flashBlinksLeft > 0) StartCoroutine(FlashBlinkStep(interval, flashBlinksLeft % 2 == 0));
    }
}
