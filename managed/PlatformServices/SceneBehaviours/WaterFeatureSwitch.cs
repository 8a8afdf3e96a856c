// Holds the water's feature keyword pair on while enabled.
using KorvaEngine;

public class WaterFeatureSwitch : MonoBehaviour
{
    protected void OnEnable()
    {
        Shader.EnableKeyword(PlanarMirror.FeatureOnKeyword);
        Shader.DisableKeyword(PlanarMirror.FeatureOffKeyword);
    }

    protected void OnDisable()
    {
        Shader.EnableKeyword(PlanarMirror.FeatureOffKeyword);
        Shader.DisableKeyword(PlanarMirror.FeatureOnKeyword);
    }
}
