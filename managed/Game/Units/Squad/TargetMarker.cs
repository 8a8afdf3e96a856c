// The ring under a unit the squad is ordered to attack: it appears with a spin from twice its
// size, then spins and pulses on the ground below the unit (on the slow surface when the unit
// walks there, at the unit's own height when it hovers), and shrinks out when unmarked. It goes
// with its unit's death or the mission's end.
using KorvaEngine;

public class TargetMarker : MonoBehaviour
{
    const float RayRise = 3f;
    const float RayLength = 50f;
    const float HoverLimit = 0.5f;

    public Transform target;
    public Transform marker;
    public RaycastHit groundHit;
    public GameObject holder;
    public UnitBase unit;
    public MissionController mission;
    public float heightOffset = 0.2f;
    public float widthFactor = 1.0f;
    public bool animating = true;
    public bool appearing = true;
    public bool pulseShrinking = true;
    public float appearScaleFactor = 2.0f;
    public float pulseMinFactor = 0.8f;
    public float appearScale;
    public float baseScale;
    public float pulseMinScale;
    public float animDuration = 0.2f;
    public float appearSpinSpeed = 400f;
    public float idleSpinSpeed = 100f;
    public float pulseSpeed = 0.5f;
    public float animTimer;
    public Vector3 scale;
    public float animRate = 0.8f;
    public Color colour;
    public float maxAlpha = 1.0f;

    bool started;
    // Looked up once: the frame step would otherwise ask the engine for them several times.
    Renderer ring;
    Transform holderTransform;
    int groundMask;
    // The holder's rotation is written only when the ground under it turns: the frame step
    // places it every frame, mostly on the same flat ground.
    bool alignedToGround;
    Vector3 alignedNormal;
    // The ring's shown state and the holder's place as last written, kept rather than asked of
    // the engine: only this behaviour changes them.
    bool shown;
    Vector3 holderAt;

    void Awake()
    {
        target = transform;
    }

    void Start()
    {
        if (marker == null) return;
        marker = (Transform)Instantiate(marker, target.position, target.rotation);
        ring = marker.renderer;
        ShowRing(false);
        scale = marker.localScale;
        scale.x *= widthFactor;
        scale.z *= scale.x;
        marker.localScale = scale;
        baseScale = marker.localScale.x;
        pulseMinScale = baseScale * pulseMinFactor;
        appearScale = baseScale * appearScaleFactor;
        holder = new GameObject(GameLiterals.MarkerHolderName);
        holderTransform = holder.transform;
        holderAt = target.position;
        holderTransform.position = holderAt;
        marker.parent = holderTransform;
        groundMask = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
        unit = target.GetComponent<UnitBase>();
        GameObject flow = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        if (flow != null) mission = flow.GetComponent<MissionController>();
        started = true;
    }

    bool HasMarker()
    {
        return started && marker != null;
    }

    void ShowRing(bool on)
    {
        shown = on;
        ring.enabled = on;
    }

    void MoveHolder(Vector3 at)
    {
        if (at == holderAt) return;
        holderAt = at;
        holderTransform.position = at;
    }

    void PlaceOn(RaycastHit hit)
    {
        MoveHolder(hit.point + new Vector3(0, heightOffset, 0));
        Vector3 normal = hit.normal;
        if (alignedToGround && normal == alignedNormal) return;
        holderTransform.rotation = Quaternion.FromToRotation(Vector3.up, normal);
        alignedToGround = true;
        alignedNormal = normal;
    }

    // The holder goes to the unit, then onto the ground under it when a ray finds the ground
    // (the unit's own place stays when none does).
    void PlaceOnGround(bool marking)
    {
        Vector3 at = target.position;
        Vector3 from = at + new Vector3(0, RayRise, 0);
        if (!marking && unit != null && unit.slowPace &&
            Physics.Raycast(from, Vector3.down, out groundHit, RayLength) &&
            groundHit.collider.gameObject.CompareTag(GameLiterals.SlowSurfaceTag))
        {
            PlaceOn(groundHit);
            return;
        }
        if (!Physics.Raycast(from, Vector3.down, out groundHit, RayLength, groundMask))
        {
            MoveHolder(at);
            return;
        }
        if (marking || at.y - groundHit.point.y <= HoverLimit)
        {
            PlaceOn(groundHit);
        }
        else
        {
            MoveHolder(at + new Vector3(0, heightOffset, 0));
            holderTransform.rotation = target.rotation;
            alignedToGround = false;
        }
    }

    void SetAlpha(float alpha)
    {
        Material material = ring.material;
        colour = material.color;
        colour.a = alpha;
        material.color = colour;
    }

    // Only this behaviour scales the ring, so its last scale is kept rather than read back.
    void SetWidth(float width)
    {
        scale.x = scale.z = width;
        marker.localScale = scale;
    }

    public void Mark()
    {
        if (!HasMarker()) return;
        PlaceOnGround(true);
        SetAlpha(maxAlpha);
        SetWidth(appearScale);
        if (shown)
        {
            animating = appearing = pulseShrinking = true;
            animTimer = 0;
        }
        ShowRing(true);
    }

    public void Unmark()
    {
        if (!HasMarker() || !shown || animating || appearing) return;
        animating = true;
        appearing = false;
        animTimer = 0;
    }

    // The mission is over: a shown ring starts hiding. True when it was hidden or hiding already.
    public bool Retire()
    {
        bool already = !HasMarker() || !shown || (animating && !appearing);
        Unmark();
        return already;
    }

    void Update()
    {
        if (!HasMarker()) return;
        if ((unit != null && unit.dead && !unit.dying) || (mission != null && mission.IsEnded()))
        {
            Destroy(holder);
            started = false;
            return;
        }
        if (!shown) return;
        PlaceOnGround(false);
        float dt = Time.deltaTime;
        if (!animating)
        {
            marker.Rotate(0, idleSpinSpeed * dt, 0);
            float x = scale.x;
            if (!pulseShrinking)
            {
                x += pulseSpeed * dt;
                if (x >= baseScale)
                {
                    x = baseScale;
                    pulseShrinking = true;
                }
            }
            else
            {
                x -= pulseSpeed * dt;
                if (x <= pulseMinScale)
                {
                    x = pulseMinScale;
                    pulseShrinking = false;
                }
            }
            SetWidth(x);
        }
        else if (!appearing)
        {
            animTimer += dt * animRate;
            if (animTimer < animDuration)
            {
                float f = animTimer / animDuration;
                SetWidth(Mathf.Lerp(baseScale, appearScale, f));
                SetAlpha(Mathf.Lerp(maxAlpha, 0, f));
            }
            else
            {
                appearing = true;
                ShowRing(false);
                animTimer = 0;
                SetWidth(appearScale);
                SetAlpha(maxAlpha);
            }
        }
        else
        {
            animTimer += dt * animRate;
            if (animTimer < animDuration)
            {
                marker.Rotate(0, appearSpinSpeed * dt, 0);
                SetWidth(Mathf.Lerp(appearScale, baseScale, animTimer / animDuration));
            }
            else
            {
                animating = appearing = false;
                animTimer = 0;
                SetWidth(baseScale);
            }
        }
    }

    void OnDestroy()
    {
        if (ring != null) Destroy(ring.material);
        if (holder != null) Destroy(holder);
    }
}
