// An air-dropped supply: it falls under its carrier (a parachute) with its payload (normally a
// pickup) and a ground marker below it that grows and fades with the height. At its first
// collision it lands once: the landing effect, the payload freed on the ground with its particles
// on, the carrier fading out, and the drop gone after the fade. It can carry a flow event for its
// payload.
using KorvaEngine;

public class SpawnedSquadObject : MonoBehaviour
{
    public const float StartRayLength = 1000.0f;
    public const float MarkerRayLift = 3.0f;
    public const float LandingEffectLift = 0.5f;
    public const int SpecialLandingMode = 1;

    public Transform cachedTransform;
    public GameObject carrierPrefab;
    public GameObject payloadPrefab;
    public Transform landingEffectPrefab;
    public Transform altLandingEffectPrefab;
    public Texture specialTexture;
    public Transform chosenLandingEffect;
    public GameObject carrier;
    public GameObject payload;
    public ParticleEmitter payloadEmitter;
    // The marker prefab until start-up, then the marker itself (none when no ground was below).
    public Transform groundMarker;
    public RaycastHit groundHit;
    public float fadeTime = 3.0f;
    public bool landed;
    public float carrierHeight = 13.0f;
    public float markerScale = 1.0f;
    public Vector3 markerOffset = new Vector3(0, 0.3f, 0);
    public Vector3 markerBaseScale;
    public float markerMaxDistance = 53.0f;
    public float markerGrowth = 5.0f;
    public bool flowRegistered;
    // In the special mode the unit spawner's bonus point, which the payload frees when collected.
    public int flowEventId;

    void Awake()
    {
        cachedTransform = transform;
    }

    // The ground layer's mask, looked up once: layer names are the build's, the same everywhere.
    static int groundMask;

    static int GroundMask()
    {
        return 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
    }

    void Start()
    {
        Transform self = cachedTransform;
        carrier = carrierPrefab != null ? Object.Instantiate(carrierPrefab, self.position, self.rotation) as GameObject
                                        : null;
        if (carrier != null) carrier.transform.Translate(0, carrierHeight, 0, TransformSpace.Self);
        payload = payloadPrefab != null ? Object.Instantiate(payloadPrefab, self.position, self.rotation) as GameObject
                                        : null;
        if (payload != null)
        {
            payloadEmitter = payload.particleEmitter;
            HealthPickup health = payload.GetComponent<HealthPickup>();
            if (health != null) health.flowPickup = true;
        }
        chosenLandingEffect = landingEffectPrefab;
        SetPayloadParticles(false);
        if (carrier != null) carrier.transform.parent = self;
        if (payload != null) payload.transform.parent = self;
        CrossFadeCarrier(GameLiterals.CarrierFallingClip);
        if (groundMarker != null)
        {
            Transform prefab = groundMarker;
            groundMarker = null;
            if (Physics.Raycast(self.position, Vector3.down, out groundHit, StartRayLength, GroundMask()))
            {
                Transform marker = (Transform)Object.Instantiate(prefab, groundHit.point + markerOffset, self.rotation);
                Vector3 scale = marker.localScale;
                scale.x *= markerScale;
                scale.z = scale.x;
                marker.localScale = scale;
                markerBaseScale = scale;
                groundMarker = marker;
                Renderer shown = marker.renderer;
                markerMaterial = shown != null ? shown.material : null;
            }
        }
        if (!flowRegistered && SceneNavigator.TutorialActive) RegisterFlowEvent(flowEventId);
    }

    void CrossFadeCarrier(string clip)
    {
        Animation clips = carrier != null ? carrier.animation : null;
        if (clips != null && clips[clip] != null) clips.CrossFade(clip);
    }

    // The payload's own emitter, else those of its direct children.
    void SetPayloadParticles(bool on)
    {
        if (payloadEmitter != null)
        {
            payloadEmitter.emit = on;
            return;
        }
        if (payload == null) return;
        Transform holder = payload.transform;
        for (int i = 0; i < holder.childCount; ++i)
        {
            ParticleEmitter emitter = holder.GetChild(i).particleEmitter;
            if (emitter != null) emitter.emit = on;
        }
    }

    // The marker's own material copy, taken once: the fade writes it every frame.
    [System.NonSerialized] Material markerMaterial;

    void Update()
    {
        UpdateMarker();
    }

    // The marker lies on the ground below, larger and fainter the higher the drop is; out of the
    // ray's reach it hangs below the drop as it last was.
    public void UpdateMarker()
    {
        if (groundMarker == null) return;
        Vector3 own = cachedTransform.position;
        if (groundMask == 0) groundMask = GroundMask();
        // Below the drop first; a hit moves it onto the ground, so the first place is only written
        // when nothing is hit.
        if (!Physics.Raycast(own + new Vector3(0, MarkerRayLift, 0), Vector3.down, out groundHit, markerMaxDistance,
                             groundMask))
        {
            groundMarker.position = own + markerOffset;
            return;
        }
        groundMarker.position = groundHit.point + markerOffset;
        groundMarker.rotation = Quaternion.FromToRotation(Vector3.up, groundHit.normal);
        float d = Vector3.Distance(own, groundHit.point);
        if (!(d < markerMaxDistance))
        {
            groundMarker.localScale = Vector3.zero;
            return;
        }
        groundMarker.localScale = markerBaseScale * (1.0f + markerGrowth * d / markerMaxDistance);
        Material material = markerMaterial;
        if (material == null) return;
        Color colour = material.color;
        colour.a = 1.0f - d / markerMaxDistance;
        material.color = colour;
    }

    void OnTriggerEnter(Collider other)
    {
        if (other.transform.tag == GameLiterals.SpecialSurfaceTag) chosenLandingEffect = altLandingEffectPrefab;
    }

    void OnCollisionEnter(Collision collision)
    {
        OnLanded(collision);
    }

    // Once, at the first collision.
    public void OnLanded(Collision collision)
    {
        if (landed) return;
        RemoveAttachment();
        landed = true;
        Transform self = cachedTransform;
        if (self.childCount >= 2 && chosenLandingEffect != null)
        {
            Transform effect = (Transform)Object.Instantiate(
                chosenLandingEffect, self.position + new Vector3(0, LandingEffectLift, 0), self.rotation);
            ParticleEmitter emitter = effect.particleEmitter;
            if (emitter != null)
            {
                if (InSpecialLandingMode()) WhitenLanding(effect);
                emitter.emit = true;
            }
        }
        Rigidbody body = rigidbody;
        if (body != null) body.isKinematic = true;
        CrossFadeCarrier(GameLiterals.CarrierLandingClip);
        SetPayloadParticles(true);
        if (payload != null) payload.transform.parent = null;
        if (carrier != null) Tween.FadeAlphaTo(carrier, 0f, fadeTime);
        Object.Destroy(gameObject, fadeTime);
    }

    static bool InSpecialLandingMode()
    {
        GameObject info = UnitBase.FindTagged(GameLiterals.LevelDescriptionTag);
        LevelDescriptor level = info != null ? info.GetComponent<LevelDescriptor>() : null;
        return level != null && level.environment == SpecialLandingMode;
    }

    void WhitenLanding(Transform effect)
    {
        ParticleAnimator animator = effect.GetComponent<ParticleAnimator>();
        if (animator != null)
        {
            Color[] colours = animator.colorAnimation;
            if (colours != null)
            {
                for (int i = 0; i < colours.Length; ++i) colours[i] = Color.white;
                animator.colorAnimation = colours;
            }
        }
        Renderer shown = effect.renderer;
        Material[] materials = shown != null ? shown.materials : null;
        if (materials != null && materials.Length > 0 && materials[0] != null)
            materials[0].mainTexture = specialTexture;
    }

    // The ground marker goes, with its material.
    public void RemoveAttachment()
    {
        if (groundMarker == null) return;
        Renderer shown = groundMarker.renderer;
        if (shown != null && shown.material != null) Destroy(shown.material);
        Destroy(groundMarker.gameObject);
        groundMarker = null;
    }

    public void RegisterFlowEvent(int id)
    {
        flowEventId = id;
        BonusPickup bonus = payload != null ? payload.GetComponent<BonusPickup>() : null;
        if (bonus != null)
        {
            flowRegistered = true;
            bonus.SetFlowEvent(id);
            return;
        }
        HealthPickup health = payload != null ? payload.GetComponent<HealthPickup>() : null;
        if (health == null) return;
        flowRegistered = true;
        health.SetFlowEvent(id);
    }
}
