// A flat water surface: before a camera draws it, the scene mirrored in its plane (reflection)
// and the scene below it (refraction) are rendered into two targets its material samples; the
// shader variant follows global keywords and two wave layers scroll through its material.
using System.Collections;
using KorvaEngine;

public class PlanarWaterSurface : MonoBehaviour
{
    public const string ReflectionTargetPrefix = "WaterReflection";
    public const string RefractionTargetPrefix = "WaterRefraction";
    public const string ReflectionCameraPrefix = "WaterReflectionCamera";
    public const string RefractionCameraPrefix = "WaterRefractionCamera";
    public const string CameraNameJoin = "For";
    // Added by class name to every auxiliary camera, beside its Camera and Skybox.
    public const string AuxiliaryComponentClass = "FlareLayer";
    public const int TargetHideFlags = 4;
    public const int CameraHideFlags = 13;

    public WaterSurfaceMode requestedMode = WaterSurfaceMode.ReflectionAndRefraction;
    public bool suppressPixelLights = true;
    public int targetSize = 256;
    public float clipPlaneBias = 0.07f;
    public LayerMask reflectionLayers = -1;
    public LayerMask refractionLayers = -1;

    Hashtable reflectionCameras = new Hashtable();
    Hashtable refractionCameras = new Hashtable();
    RenderTexture reflectionTarget;
    RenderTexture refractionTarget;
    int reflectionTargetSize;
    int refractionTargetSize;
    WaterSurfaceMode supportedMode = WaterSurfaceMode.ReflectionAndRefraction;

    static bool renderingReflection;

    public WaterSurfaceMode DetectSupportedMode()
    {
        if (!SystemInfo.supportsRenderTextures || !renderer)
            return WaterSurfaceMode.PlainSurface;
        Material material = renderer.sharedMaterial;
        if (!material)
            return WaterSurfaceMode.PlainSurface;
        string support = material.GetTag(PlanarMirror.SupportTag, false);
        if (support == PlanarMirror.RefractionCapable)
            return WaterSurfaceMode.ReflectionAndRefraction;
        if (support == PlanarMirror.ReflectionCapable)
            return WaterSurfaceMode.ReflectionOnly;
        return WaterSurfaceMode.PlainSurface;
    }

    public WaterSurfaceMode EffectiveMode()
    {
        return supportedMode < requestedMode ? supportedMode : requestedMode;
    }

    RenderTexture EnsureTarget(RenderTexture target, ref int madeSize, string prefix)
    {
        if (target && madeSize == targetSize)
            return target;
        if (target)
            DestroyImmediate(target);
        RenderTexture made = new RenderTexture(targetSize, targetSize, 16);
        made.name = prefix + GetInstanceID();
        made.isPowerOfTwo = true;
        made.hideFlags = TargetHideFlags;
        madeSize = targetSize;
        return made;
    }

    Camera EnsureCamera(Hashtable cameras, Camera viewing, string prefix)
    {
        Camera found = cameras[viewing] as Camera;
        if (found)
            return found;
        GameObject holder = new GameObject(prefix + GetInstanceID() + CameraNameJoin + viewing.GetInstanceID(),
                                           typeof(Camera), typeof(Skybox));
        Camera made = holder.camera;
        made.enabled = false;
        made.transform.position = transform.position;
        made.transform.rotation = transform.rotation;
        holder.AddComponent(AuxiliaryComponentClass);
        holder.hideFlags = CameraHideFlags;
        cameras[viewing] = made;
        return made;
    }

    public void EnsureRenderTargets(Camera viewing, out Camera reflectionCamera, out Camera refractionCamera)
    {
        WaterSurfaceMode mode = EffectiveMode();
        reflectionCamera = null;
        refractionCamera = null;
        if (mode >= WaterSurfaceMode.ReflectionOnly)
        {
            reflectionTarget = EnsureTarget(reflectionTarget, ref reflectionTargetSize, ReflectionTargetPrefix);
            reflectionCamera = EnsureCamera(reflectionCameras, viewing, ReflectionCameraPrefix);
        }
        if (mode >= WaterSurfaceMode.ReflectionAndRefraction)
        {
            refractionTarget = EnsureTarget(refractionTarget, ref refractionTargetSize, RefractionTargetPrefix);
            refractionCamera = EnsureCamera(refractionCameras, viewing, RefractionCameraPrefix);
        }
    }

    public static void CopyCameraSettings(Camera source, Camera auxiliary)
    {
        if (!auxiliary)
            return;
        auxiliary.clearFlags = source.clearFlags;
        auxiliary.backgroundColor = source.backgroundColor;
        if (source.clearFlags == 1)
        {
            Skybox sky = (Skybox)source.GetComponent(typeof(Skybox));
            Skybox auxiliarySky = (Skybox)auxiliary.GetComponent(typeof(Skybox));
            if (!sky || !sky.material)
                auxiliarySky.enabled = false;
            else
            {
                auxiliarySky.enabled = true;
                auxiliarySky.material = sky.material;
            }
        }
        auxiliary.farClipPlane = source.farClipPlane;
        auxiliary.nearClipPlane = source.nearClipPlane;
        auxiliary.orthographic = source.orthographic;
        auxiliary.fieldOfView = source.fieldOfView;
        auxiliary.aspect = source.aspect;
        auxiliary.orthographicSize = source.orthographicSize;
    }

    public float SignOf(float x)
    {
        return PlanarMirror.SignOf(x);
    }

    public Vector4 PlaneInCameraSpace(Camera camera, Vector3 point, Vector3 normal, float side)
    {
        return PlanarMirror.PlaneInCameraSpace(camera, point, normal, side, clipPlaneBias);
    }

    public Matrix4x4 MakeReflectionMatrix(Vector4 plane)
    {
        return PlanarMirror.MakeReflectionMatrix(plane);
    }

    public Matrix4x4 MakeObliqueProjection(Matrix4x4 projection, Vector4 plane)
    {
        return PlanarMirror.MakeObliqueProjection(projection, plane);
    }

    void OnWillRenderObject()
    {
        if (!enabled || !renderer || !renderer.sharedMaterial || !renderer.enabled)
            return;
        Camera viewing = Camera.current;
        if (!viewing)
            return;
        if (renderingReflection)
            return;
        renderingReflection = true;
        int pixelLights = QualitySettings.pixelLightCount;
        bool reversed = false;
        // Whatever fails in between (a camera destroyed from outside, a missing shader), the flag,
        // the pixel lights and the winding are put back: a flag left set would switch every
        // water's reflections off for the rest of the run.
        try
        {
            supportedMode = DetectSupportedMode();
            WaterSurfaceMode mode = EffectiveMode();
            Camera reflection, refraction;
            EnsureRenderTargets(viewing, out reflection, out refraction);
            Vector3 p = transform.position;
            Vector3 n = transform.up;
            if (suppressPixelLights)
                QualitySettings.pixelLightCount = 0;
            CopyCameraSettings(viewing, reflection);
            CopyCameraSettings(viewing, refraction);

            if (mode >= WaterSurfaceMode.ReflectionOnly)
            {
                Matrix4x4 mirror = MakeReflectionMatrix(PlanarMirror.SurfacePlane(p, n, clipPlaneBias));
                Vector3 eye = viewing.transform.position;
                Vector3 mirroredEye = mirror.MultiplyPoint(eye);
                reflection.worldToCameraMatrix = viewing.worldToCameraMatrix * mirror;
                Vector4 clip = PlaneInCameraSpace(reflection, p, n, 1);
                reflection.projectionMatrix = MakeObliqueProjection(viewing.projectionMatrix, clip);
                reflection.cullingMask = reflectionLayers.value & ~(1 << PlanarMirror.WaterLayer);
                reflection.targetTexture = reflectionTarget;
                GL.SetRevertBackfacing(true);
                reversed = true;
                reflection.transform.position = mirroredEye;
                Vector3 a = viewing.transform.eulerAngles;
                reflection.transform.eulerAngles = new Vector3(-a.x, a.y, a.z);
                reflection.Render();
                reflection.transform.position = eye;
                GL.SetRevertBackfacing(false);
                reversed = false;
                renderer.sharedMaterial.SetTexture(PlanarMirror.ReflectionMap, reflectionTarget);
            }
            if (mode >= WaterSurfaceMode.ReflectionAndRefraction)
            {
                refraction.worldToCameraMatrix = viewing.worldToCameraMatrix;
                Vector4 clip = PlaneInCameraSpace(refraction, p, n, -1);
                refraction.projectionMatrix = MakeObliqueProjection(viewing.projectionMatrix, clip);
                refraction.cullingMask = refractionLayers.value & ~(1 << PlanarMirror.WaterLayer);
                refraction.targetTexture = refractionTarget;
                refraction.transform.position = viewing.transform.position;
                refraction.transform.rotation = viewing.transform.rotation;
                refraction.Render();
                renderer.sharedMaterial.SetTexture(PlanarMirror.RefractionMap, refractionTarget);
            }
            if (suppressPixelLights)
                QualitySettings.pixelLightCount = pixelLights;

            if (mode == WaterSurfaceMode.PlainSurface)
            {
                Shader.EnableKeyword(PlanarMirror.PlainKeyword);
                Shader.DisableKeyword(PlanarMirror.ReflectiveKeyword);
                Shader.DisableKeyword(PlanarMirror.RefractiveKeyword);
            }
            else if (mode == WaterSurfaceMode.ReflectionOnly)
            {
                Shader.DisableKeyword(PlanarMirror.PlainKeyword);
                Shader.EnableKeyword(PlanarMirror.ReflectiveKeyword);
                Shader.DisableKeyword(PlanarMirror.RefractiveKeyword);
            }
            else
            {
                Shader.DisableKeyword(PlanarMirror.PlainKeyword);
                Shader.DisableKeyword(PlanarMirror.ReflectiveKeyword);
                Shader.EnableKeyword(PlanarMirror.RefractiveKeyword);
            }
        }
        finally
        {
            if (reversed)
                GL.SetRevertBackfacing(false);
            if (suppressPixelLights)
                QualitySettings.pixelLightCount = pixelLights;
            renderingReflection = false;
        }
    }

    void Update()
    {
        if (!renderer || !renderer.sharedMaterial)
            return;
        Material material = renderer.sharedMaterial;
        Vector4 v = material.GetVector(PlanarMirror.WaveVelocity);
        float s = material.GetFloat(PlanarMirror.WaveScaleFactor);
        Vector4 w = new Vector4(s, s, 0.4f * s, 0.45f * s);
        double t = Time.timeSinceLevelLoad / 20.0;
        Vector4 phase = new Vector4(
            (float)System.Math.IEEERemainder(v.x * w.x * t, 1), (float)System.Math.IEEERemainder(v.y * w.y * t, 1),
            (float)System.Math.IEEERemainder(v.z * w.z * t, 1), (float)System.Math.IEEERemainder(v.w * w.w * t, 1));
        material.SetVector(PlanarMirror.WavePhase, phase);
        material.SetVector(PlanarMirror.WaveScales, w);
        Vector3 b = renderer.bounds.size;
        material.SetMatrix(
            PlanarMirror.WaveUvMatrixA,
            Matrix4x4.TRS(new Vector3(phase.x, phase.y, 0), Quaternion.identity, new Vector3(b.x * w.x, b.z * w.y, 1)));
        material.SetMatrix(
            PlanarMirror.WaveUvMatrixB,
            Matrix4x4.TRS(new Vector3(phase.z, phase.w, 0), Quaternion.identity, new Vector3(b.x * w.z, b.z * w.w, 1)));
    }

    void OnDisable()
    {
        if (reflectionTarget)
            DestroyImmediate(reflectionTarget);
        reflectionTarget = null;
        if (refractionTarget)
            DestroyImmediate(refractionTarget);
        refractionTarget = null;
        foreach (DictionaryEntry entry in reflectionCameras)
            if ((Camera)entry.Value)
                DestroyImmediate(((Camera)entry.Value).gameObject);
        reflectionCameras.Clear();
        foreach (DictionaryEntry entry in refractionCameras)
            if ((Camera)entry.Value)
                DestroyImmediate(((Camera)entry.Value).gameObject);
        refractionCameras.Clear();
    }
}
