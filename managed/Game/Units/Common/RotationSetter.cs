// Holds its object lying flat (turned -90 degrees about x) whatever its parent does: set every
// frame, after the frame's movement.
using KorvaEngine;

public class RotationSetter : MonoBehaviour
{
    static readonly Quaternion Flat = Quaternion.Euler(-90, 0, 0);

    void LateUpdate()
    {
        transform.rotation = Flat;
    }
}
