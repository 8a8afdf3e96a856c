// The tiled water's one reflection: a mirror camera rendered at most once per viewing camera and
// frame into a half-size target, however many of the water's patches are drawn, and bound to the
// shared water material.
using System.Collections.Generic;
using KorvaEngine;

public class SharedPlanarReflection : MonoBehaviour
{
    public const string MirrorNameJoin = "ReflectionFor";
    // The layer the patches lie on: the mirror camera never draws it.
    public const string WaterLayerName = "Water";
    public const int TargetHideFlags = 4;

    public string reflectionTextureProperty = PlanarMirror.ReflectionMap;
    public LayerMask reflectionLayers = 0;
    public bool mirrorSkybox;
    public Color backgroundColour = new Color(0.5f, 0.5f, 0.5f, 1);
    public float clipPlaneBias = 0.07f;

    Camera mirrorCamera;
    Material waterMaterial;
    Dictionary<Camera, bool> renderedThisFrame;
    Vector3 lastCameraPosition;

    void Start()
    {
        WaterMaterialControl control = (WaterMaterialControl)GetComponent(typeof(WaterMaterialControl));
        waterMaterial = control ? control.waterMaterial : null;
    }

    void LateUpdate()
    {
        if (renderedThisFrame != null)
            renderedThisFrame.Clear();
    }

    void OnEnable()
    {
        Shader.EnableKeyword(PlanarMirror.ReflectiveKeyword);
        Shader.DisableKeyword(PlanarMirror.PlainKeyword);
    }

    void OnDisable()
    {
        Shader.EnableKeyword(PlanarMirror.PlainKeyword);
        Shader.DisableKeyword(PlanarMirror.ReflectiveKeyword);
    }

    public void OnTileRendered(Transform patch, Camera viewing)
    {
        RenderOncePerCamera(viewing);
        if (mirrorCamera && waterMaterial)
            waterMaterial.SetTexture(reflectionTextureProperty, mirrorCamera.targetTexture);
    }

    public void RenderOncePerCamera(Camera viewing)
    {
        if (renderedThisFrame == null)
            renderedThisFrame = new Dictionary<Camera, bool>();
        if (!renderedThisFrame.ContainsKey(viewing))
            renderedThisFrame[viewing] = false;
        if (renderedThisFrame[viewing])
            return;
        if (!mirrorCamera)
            mirrorCamera = CreateMirrorCamera(viewing);
        RenderReflection(viewing, mirrorCamera);
        renderedThisFrame[viewing] = true;
    }

    public Camera CreateMirrorCamera(Camera viewing)
    {
        string name = gameObject.name + MirrorNameJoin + viewing.gameObject.name;
        GameObject holder = GameObject.Find(name);
        if (!holder)
            holder = new GameObject(name, typeof(Camera));
        if (!holder.camera)
            holder.AddComponent(typeof(Camera));
        Camera made = holder.camera;
        made.backgroundColor = backgroundColour;
        made.clearFlags = mirrorSkybox ? 1 : 2;
        ApplyMirrorCameraDefaults(made, reflectionLayers);
        if (!made.targetTexture)
            made.targetTexture = CreateHalfSizeTarget(viewing);
        return made;
    }

    protected virtual string ExcludedLayerName
    {
        get { return WaterLayerName; }
    }

    // An unknown name gives layer -1, whose bit is 31.
    int ExcludedLayerBit()
    {
        return 1 << (LayerMask.NameToLayer(ExcludedLayerName) & 31);
    }

    public void ApplyMirrorCameraDefaults(Camera camera, LayerMask mask)
    {
        camera.cullingMask = mask.value & ~ExcludedLayerBit();
        camera.backgroundColor = Color.black;
        camera.enabled = false;
    }

    public RenderTexture CreateHalfSizeTarget(Camera viewing)
    {
        RenderTexture target = new RenderTexture(Mathf.FloorToInt(viewing.pixelWidth * 0.5f),
                                                 Mathf.FloorToInt(viewing.pixelHeight * 0.5f), 24);
        target.hideFlags = TargetHideFlags;
        return target;
    }

    public void ResetMirrorCamera(Camera camera)
    {
        camera.depthTextureMode = 0;
        camera.backgroundColor = Color.black;
        camera.clearFlags = 2;
        camera.renderingPath = 1;
    }

    public void RenderReflection(Camera viewing, Camera camera)
    {
        if (!camera)
            return;
        if (waterMaterial && !waterMaterial.HasProperty(reflectionTextureProperty))
            return;
        camera.cullingMask = reflectionLayers.value & ~ExcludedLayerBit();
        ResetMirrorCamera(camera);
        camera.backgroundColor = backgroundColour;
        camera.clearFlags = mirrorSkybox ? 1 : 2;
        if (mirrorSkybox)
        {
            Skybox sky = (Skybox)viewing.GetComponent(typeof(Skybox));
            if (sky)
            {
                Skybox mirrorSky = (Skybox)camera.GetComponent(typeof(Skybox));
                if (!mirrorSky)
                    mirrorSky = (Skybox)camera.gameObject.AddComponent(typeof(Skybox));
                mirrorSky.material = sky.material;
            }
        }
        GL.SetRevertBackfacing(true);
        // The winding goes back whatever the render meets.
        try
        {
            Vector3 a = viewing.transform.eulerAngles;
            camera.transform.eulerAngles = new Vector3(-a.x, a.y, a.z);
            camera.transform.position = viewing.transform.position;
            Vector3 p = transform.position;
            Vector3 n = transform.up;
            Matrix4x4 mirror = PlanarMirror.MakeReflectionMatrix(PlanarMirror.SurfacePlane(p, n, clipPlaneBias));
            lastCameraPosition = viewing.transform.position;
            Vector3 mirroredEye = mirror.MultiplyPoint(lastCameraPosition);
            camera.worldToCameraMatrix = viewing.worldToCameraMatrix * mirror;
            Vector4 clip = PlanarMirror.PlaneInCameraSpace(camera, p, n, 1, clipPlaneBias);
            camera.projectionMatrix = PlanarMirror.MakeObliqueProjection(viewing.projectionMatrix, clip);
            camera.transform.position = mirroredEye;
            a = viewing.transform.eulerAngles;
            camera.transform.eulerAngles = new Vector3(-a.x, a.y, a.z);
            camera.Render();
        }
        finally
        {
            GL.SetRevertBackfacing(false);
        }
    }
}
