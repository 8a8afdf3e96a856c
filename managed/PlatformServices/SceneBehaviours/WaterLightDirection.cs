// Writes a light's direction into the tiled water's material every frame.
using KorvaEngine;

public class WaterLightDirection : MonoBehaviour
{
    public Transform lightSource;
    public WaterMaterialControl waterControl;

    void Start()
    {
        waterControl = (WaterMaterialControl)GetComponent(typeof(WaterMaterialControl));
    }

    void Update()
    {
        if (!waterControl)
            waterControl = (WaterMaterialControl)GetComponent(typeof(WaterMaterialControl));
        if (lightSource && waterControl && waterControl.waterMaterial)
        {
            Vector3 forward = lightSource.forward;
            waterControl.waterMaterial.SetVector(PlanarMirror.LightDirectionWorld,
                                                 new Vector4(forward.x, forward.y, forward.z, 0));
        }
    }
}
