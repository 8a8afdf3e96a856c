// Turns its object along the light that falls on it: a directional light's own rotation,
// otherwise facing straight away from the light.
using KorvaEngine;

public class LightAimer : MonoBehaviour
{
    const int kDirectionalLight = 1;

    public Light lightSource;

    void Update()
    {
        if (lightSource.type == kDirectionalLight)
        {
            transform.rotation = lightSource.transform.rotation;
            return;
        }
        Vector3 own = transform.position;
        transform.LookAt(own + (own - lightSource.transform.position));
    }
}
