// Turns its object about its own z axis, Speed degrees per second of game time.
using KorvaEngine;

public class Spinner : MonoBehaviour
{
    public float Speed = 1.0f;

    void Start()
    {
    }

    void Update()
    {
        transform.Rotate(0f, 0f, -Time.deltaTime * Speed);
    }
}
