// Small behaviours that animate a sprite sheet, move an object from two input axes, follow
// another object, roll a ball by tilting the device, follow smoothly in the screen plane and set
// a camera's per-layer cull distances.
using KorvaEngine;

// Steps the renderer's material through the cells of a sprite sheet, left to right, then top to
// bottom.
public class TextureScroller : MonoBehaviour
{
    public const string SheetTexture = "_MainTex";

    public int columns = 24;
    public int rows = 1;
    public float cellsPerSecond = 10;

    void Update()
    {
        Vector2 offset, scale;
        CellAt(Time.time, out offset, out scale);
        Material material = ((Renderer)GetComponent(typeof(Renderer))).material;
        material.SetTextureOffset(SheetTexture, offset);
        material.SetTextureScale(SheetTexture, scale);
    }

    public int CellIndex(float time)
    {
        return (int)(time * cellsPerSecond) % (columns * rows);
    }

    public void CellAt(float time, out Vector2 offset, out Vector2 scale)
    {
        int index = CellIndex(time);
        int u = index % columns, v = index / columns;
        scale = new Vector2(1.0f / columns, 1.0f / rows);
        offset = new Vector2(u * scale.x, 1 - scale.y - v * scale.y);
    }
}

// Moves its object each frame by the values of two input axes, on x and z.
public class AxisMover : MonoBehaviour
{
    public const string FirstAxis = "Horizontal";
    public const string SecondAxis = "Vertical";

    void Update()
    {
        transform.Translate(new Vector3(Input.GetAxis(FirstAxis), 0, Input.GetAxis(SecondAxis)));
    }
}

public class TransformFollower : MonoBehaviour
{
    public Transform target;
    public Transform ownTransform;
    public bool followRotation;

    void Start()
    {
        ownTransform = transform;
    }

    void Update()
    {
        ownTransform.position = target.position;
        if (followRotation)
            ownTransform.forward = target.forward;
    }
}

// Pushes a ball-like body the way the device is tilted and turns it by the distance it rolled.
public class TiltControl : MonoBehaviour
{
    public Vector3 force;
    public float forceScale;
    public float circumference;
    public Vector3 lastPosition;

    void Start()
    {
        Collider shape = (Collider)GetComponent(typeof(Collider));
        circumference = 6.2831855f * shape.bounds.extents.x;
        lastPosition = transform.position;
    }

    public static Vector3 TiltForce(Vector3 acceleration)
    {
        return new Vector3(-acceleration.y, 0, acceleration.x);
    }

    void Update()
    {
        force = TiltForce(Input.acceleration);
        ((Rigidbody)GetComponent(typeof(Rigidbody))).AddForce(force * forceScale * Time.deltaTime);
        Vector3 position = transform.position;
        Vector3 movement = position - lastPosition;
        transform.Rotate(new Vector3(movement.z, 0, -movement.x) / circumference * 360, TransformSpace.World);
        lastPosition = position;
    }
}

public class SmoothFollowXY : MonoBehaviour
{
    public Transform target;
    public Transform ownTransform;
    public float lagTime = 0.3f;
    public Vector2 velocity;

    void Start()
    {
        ownTransform = transform;
    }

    void Update()
    {
        Vector3 position = ownTransform.position;
        Vector3 goal = target.position;
        position.x = Mathf.SmoothDamp(position.x, goal.x, ref velocity.x, lagTime);
        position.y = Mathf.SmoothDamp(position.y, goal.y, ref velocity.y, lagTime);
        ownTransform.position = position;
    }
}

// Sets the camera's cull distances of layers 28 to 31; every other layer keeps the far plane.
public class LayerCullDistances : MonoBehaviour
{
    public float[] distances = new float[32];
    public float layer31Distance = 1000;
    public float layer30Distance = 500;
    public float layer29Distance = 300;
    public float layer28Distance = 100;

    void Start()
    {
        distances[28] = layer28Distance;
        distances[29] = layer29Distance;
        distances[30] = layer30Distance;
        distances[31] = layer31Distance;
        ((Camera)GetComponent(typeof(Camera))).layerCullDistances = distances;
    }
}
