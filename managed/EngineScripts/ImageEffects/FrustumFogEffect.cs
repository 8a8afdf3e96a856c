// Fog from the camera's depth: each pixel's world position is rebuilt from the ray through its
// frustum corner, and fog thickens with distance and thins with height.
using KorvaEngine;

public class FrustumFogEffect : PostEffectBase
{
    const float DegreesToRadians = 0.017453292f;

    public Shader fogShader;
    public Material fogMaterial;
    public int fogPass = 0;
    public float nearPlane = 0.5f;
    public float farPlane = 50.0f;
    public float fieldOfView = 60.0f;
    public float aspect = 1.333333f;
    public float startDistance = 200.0f;
    public float density = 1.0f;
    public float heightScale = 100.0f;
    public float height = 0;
    public Color fogColour = Color.gray;

    public virtual void CreateMaterials()
    {
        fogMaterial = AcquireMaterial(fogShader, fogMaterial);
    }

    void Start()
    {
        CreateMaterials();
        VerifySupport(true);
    }

    void OnEnable()
    {
        camera.depthTextureMode |= 1;
    }

    // The rays from the camera through the far corners of its frustum, rows top-left,
    // top-right, bottom-right and bottom-left; their length is the returned scale.
    public Matrix4x4 FrustumCorners(out float scale)
    {
        Camera eye = camera;
        Transform place = eye.transform;
        float half = fieldOfView * 0.5f;
        Vector3 right = place.right * nearPlane * Mathf.Tan(half * DegreesToRadians) * aspect;
        Vector3 up = place.up * nearPlane * Mathf.Tan(half * DegreesToRadians);
        Vector3 forward = place.forward * nearPlane;
        Vector3 topLeft = forward - right + up;
        Vector3 topRight = forward + right + up;
        Vector3 bottomRight = forward + right - up;
        Vector3 bottomLeft = forward - right - up;
        scale = topLeft.magnitude * farPlane / nearPlane;
        Matrix4x4 corners = Matrix4x4.identity;
        corners.SetRow(0, Ray(topLeft, scale));
        corners.SetRow(1, Ray(topRight, scale));
        corners.SetRow(2, Ray(bottomRight, scale));
        corners.SetRow(3, Ray(bottomLeft, scale));
        return corners;
    }

    static Vector4 Ray(Vector3 corner, float scale)
    {
        Vector3 ray = corner.normalized * scale;
        return new Vector4(ray.x, ray.y, ray.z, 0);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        Camera eye = camera;
        nearPlane = eye.nearClipPlane;
        farPlane = eye.farClipPlane;
        fieldOfView = eye.fieldOfView;
        aspect = eye.aspect;
        float scale;
        Matrix4x4 corners = FrustumCorners(out scale);
        fogMaterial.SetMatrix(EffectLiterals.FrustumCorners, corners);
        Vector3 position = eye.transform.position;
        fogMaterial.SetVector(EffectLiterals.CameraPosition, new Vector4(position.x, position.y, position.z, 0));
        fogMaterial.SetVector(EffectLiterals.FogDistances,
                              new Vector4(1.0f / startDistance, scale - startDistance, 0, 0));
        fogMaterial.SetVector(EffectLiterals.FogHeights, new Vector4(height, 1.0f / heightScale, 0, 0));
        fogMaterial.SetFloat(EffectLiterals.FogDensity, density * 0.01f);
        fogMaterial.SetColor(EffectLiterals.FogColour, fogColour);
        CornerBlit(source, destination, fogMaterial, fogPass);
    }

    // A full-screen quad whose z carries the index of its corner's row in the corner matrix.
    public static void CornerBlit(RenderTexture source, RenderTexture destination, Material material, int pass)
    {
        RenderTexture.active = destination;
        material.SetTexture(EffectLiterals.MainTex, source);
        GL.PushMatrix();
        GL.LoadOrtho();
        material.SetPass(pass);
        GL.Begin(GL.QUADS);
        GL.MultiTexCoord2(0, 0, 0);
        GL.Vertex3(0, 0, 3);
        GL.MultiTexCoord2(0, 1, 0);
        GL.Vertex3(1, 0, 2);
        GL.MultiTexCoord2(0, 1, 1);
        GL.Vertex3(1, 1, 1);
        GL.MultiTexCoord2(0, 0, 1);
        GL.Vertex3(0, 1, 0);
        GL.End();
        GL.PopMatrix();
    }
}
