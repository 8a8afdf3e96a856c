// One piece of the tiled water: tells the water object's reflection and material control that
// it is about to be drawn for a camera.
using KorvaEngine;

public class WaterPatch : MonoBehaviour
{
    public SharedPlanarReflection sharedReflection;
    public WaterMaterialControl waterControl;

    void Start()
    {
        FindWaterComponents();
    }

    public void FindWaterComponents()
    {
        GameObject owner = transform.parent ? transform.parent.gameObject : gameObject;
        if (!sharedReflection)
            sharedReflection = (SharedPlanarReflection)owner.GetComponent(typeof(SharedPlanarReflection));
        if (!waterControl)
            waterControl = (WaterMaterialControl)owner.GetComponent(typeof(WaterMaterialControl));
    }

    void OnWillRenderObject()
    {
        Camera viewing = Camera.current;
        if (sharedReflection)
            sharedReflection.OnTileRendered(transform, viewing);
        if (waterControl)
            waterControl.OnTileRendered(transform, viewing);
    }
}
