// The main camera's spawner of surface marks: scorch marks, bodies' marks and footsteps placed on
// the ground below a point from four rings of pre-made marks, which grow in, fade out oldest
// first and are never made during play. Low-end devices get no marks.
using KorvaEngine;

public class SurfaceMarkSpawner : MonoBehaviour
{
    const float kRayLift = 2.0f;
    const float kRayLength = 7.0f;
    const float kFootstepRayLift = 1.0f;
    const float kFootstepRayLength = 6.0f;

    public Transform firstMarkPrefab;
    public int firstMarkCount;
    public Transform secondMarkPrefab;
    public int secondMarkCount;
    public Transform thirdMarkPrefab;
    public int thirdMarkCount;
    public Transform fourthMarkPrefab;
    public int fourthMarkCount;
    // Seconds between a walking soldier's footsteps; the soldiers read it.
    public float markInterval = 0.3f;

    public readonly MarkPool firstPool = new MarkPool();
    public readonly MarkPool secondPool = new MarkPool();
    public readonly MarkPool thirdPool = new MarkPool();
    public readonly MarkPool fourthPool = new MarkPool();
    int bothLayersMask;
    int firstLayerMask;
    // Whether the scene declares a tag of the second mark layer's name; without one no object
    // can carry it (and asking for it would raise).
    bool surfaceTagDeclared;

    void Start()
    {
        firstLayerMask = MaskOf(GameLiterals.GroundLayer);
        bothLayersMask = firstLayerMask | MaskOf(GameLiterals.MarkSurfaceLayer);
        try
        {
            gameObject.CompareTag(GameLiterals.MarkSurfaceLayer);
            surfaceTagDeclared = true;
        }
        catch (KorvaException)
        {
            surfaceTagDeclared = false;
        }
        firstPool.Init(firstMarkPrefab, firstMarkCount, false);
        secondPool.Init(secondMarkPrefab, secondMarkCount, true);
        if (SceneNavigator.TutorialActive) thirdPool.Init(thirdMarkPrefab, thirdMarkCount, true);
        // The footstep pool is filled and kept like the bodies' pool: without it the soldiers'
        // footsteps had no marks to take.
        fourthPool.Init(fourthMarkPrefab, fourthMarkCount, true);
    }

    void Update()
    {
        float dt = Time.deltaTime;
        firstPool.Tick(dt);
        secondPool.Tick(dt);
        if (SceneNavigator.TutorialActive) thirdPool.Tick(dt);
        fourthPool.Tick(dt);
    }

    public void SpawnMark(MarkKind kind, Vector3 position)
    {
        if (GameSettings.IsLowEndDevice()) return;
        RaycastHit hit;
        if (kind == MarkKind.Footstep)
        {
            if (Physics.Raycast(position + new Vector3(0, kFootstepRayLift, 0), Vector3.down, out hit,
                                kFootstepRayLength, firstLayerMask))
                fourthPool.Place(hit);
            return;
        }
        if (!Physics.Raycast(position + new Vector3(0, kRayLift, 0), Vector3.down, out hit, kRayLength, bothLayersMask))
            return;
        if (surfaceTagDeclared && hit.collider.gameObject.CompareTag(GameLiterals.MarkSurfaceLayer)) return;
        PoolOf(kind).Place(hit);
    }

    // No bit for a layer name the scene does not declare.
    static int MaskOf(string layerName)
    {
        int layer = LayerMask.NameToLayer(layerName);
        return layer >= 0 ? 1 << layer : 0;
    }

    MarkPool PoolOf(MarkKind kind)
    {
        if (kind == MarkKind.Scorch) return firstPool;
        if (kind == MarkKind.Body) return secondPool;
        return thirdPool;
    }

    public void ResetPools()
    {
        firstPool.Reset();
        secondPool.Reset();
        if (SceneNavigator.TutorialActive) thirdPool.Reset();
    }
}
