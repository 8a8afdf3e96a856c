// Scrolls a water material's two wave layers (the light variant of the planar water surface).
using KorvaEngine;

public class WaveScroller : MonoBehaviour
{
    void Update()
    {
        if (!renderer || !renderer.sharedMaterial)
            return;
        Material material = renderer.sharedMaterial;
        Vector4 v = material.GetVector(PlanarMirror.WaveVelocity);
        float s = material.GetFloat(PlanarMirror.WaveScaleFactor);
        float t = Time.timeSinceLevelLoad / 20.0f;
        Vector4 phase = v * (t * s);
        phase.x = Wrap(phase.x);
        phase.y = Wrap(phase.y);
        phase.z = Wrap(phase.z);
        phase.w = Wrap(phase.w);
        material.SetVector(PlanarMirror.WavePhase, phase);
        Vector3 k = new Vector3(1 / s, 1 / s, 1);
        material.SetMatrix(PlanarMirror.WaveUvMatrixA,
                           Matrix4x4.TRS(new Vector3(phase.x, phase.y, 0), Quaternion.identity, k));
        material.SetMatrix(PlanarMirror.WaveUvMatrixB,
                           Matrix4x4.TRS(new Vector3(phase.z, phase.w, 0), Quaternion.identity, 0.45f * k));
    }

    static float Wrap(float x)
    {
        return x - Mathf.Floor(x / 300) * 300;
    }
}
