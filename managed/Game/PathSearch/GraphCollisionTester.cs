// The physics questions of a grid scan: where the ground lies under a node position (the height
// test) and whether the space at a node position is free of obstacles (the obstacle test), asked
// of the engine's physics on two layer masks. Its settings are saved as keyed values.
using KorvaEngine;
using Pathfinding;

public enum CollisionShape
{
    Sphere = 0,
    Capsule = 1,
    Ray = 2,
}

public enum RayMode
{
    Up = 0,
    Down = 1,
    Both = 2,
}

public class GraphCollisionTester : ISettingsPersistence
{
    public CollisionShape shape = CollisionShape.Capsule;
    public float shapeDiameter = 1f;   // in node sizes
    public float shapeHeight = 2f;     // world units
    public RayMode rayMode = RayMode.Both;
    public LayerMask obstacleLayers = 0;
    public LayerMask groundLayers = -1;
    public float groundProbeHeight = 100f;
    public bool thickProbe;
    public float thickProbeDiameter = 1f; // in node sizes

    // Working values of Prepare, not saved.
    public Vector3 upAxis;
    public Vector3 upOffset;
    public float shapeRadius;
    public float probeRadius;

    public bool obstacleCheck = true;
    public bool groundCheck = true;
    public bool blockWithoutGround = true;

    // The probe reaches this far below the node's own height, so ground exactly there is found.
    const float kProbeReach = 0.005f;

    public void Prepare(Matrix4x4 placement, float nodeSize)
    {
        upAxis = placement.MultiplyVector(new Vector3(0f, 1f, 0f));
        upOffset = upAxis * shapeHeight;
        shapeRadius = shapeDiameter * nodeSize * 0.5f;
        probeRadius = thickProbeDiameter * nodeSize * 0.5f;
    }

    public bool IsFree(Vector3 position)
    {
        if (!obstacleCheck)
            return true;
        int mask = obstacleLayers.value;
        switch (shape)
        {
        case CollisionShape.Sphere:
            return !Physics.CheckSphere(position, shapeRadius, mask);
        case CollisionShape.Capsule:
            return !Physics.CheckCapsule(position, position + upOffset, shapeRadius, mask);
        }
        switch (rayMode)
        {
        case RayMode.Up:
            return !Physics.Raycast(position, upAxis, shapeHeight, mask);
        case RayMode.Both:
            if (Physics.Raycast(position, upAxis, shapeHeight, mask))
                return false;
            return !Physics.Raycast(position + upOffset, -upAxis, shapeHeight, mask);
        default:
            return !Physics.Raycast(position + upOffset, -upAxis, shapeHeight, mask);
        }
    }

    public Vector3 GroundPoint(Vector3 position)
    {
        RaycastHit hit;
        bool walkable;
        return GroundPoint(position, out hit, out walkable);
    }

    public Vector3 GroundPoint(Vector3 position, out RaycastHit hit, out bool walkable)
    {
        walkable = true;
        if (!groundCheck)
        {
            hit = new RaycastHit();
            return position;
        }
        Vector3 start = position + upAxis * groundProbeHeight;
        float distance = groundProbeHeight + kProbeReach;
        if (thickProbe)
        {
            if (Physics.SphereCast(start, probeRadius, -upAxis, out hit, distance, groundLayers.value))
                return PathGeometry.NearestPointOnLine(start, start - upAxis, hit.point);
        }
        else if (Physics.Raycast(start, -upAxis, out hit, distance, groundLayers.value))
        {
            return hit.point;
        }
        if (blockWithoutGround)
            walkable = false;
        return position;
    }

    // Every ground hit along the probe, in the engine's order.
    public RaycastHit[] GroundHits(Vector3 position)
    {
        if (!groundCheck)
        {
            RaycastHit only = new RaycastHit();
            only.point = position;
            only.distance = 0f;
            return new RaycastHit[] { only };
        }
        Vector3 start = position + upAxis * groundProbeHeight;
        if (thickProbe)
        {
            RaycastHit[] hits = Physics.SphereCastAll(new Ray(start, -upAxis), probeRadius, groundProbeHeight,
                                                      groundLayers.value);
            for (int i = 0; i < hits.Length; i++)
                hits[i].point = PathGeometry.NearestPointOnLine(start, start - upAxis, hits[i].point);
            return hits;
        }
        return Physics.RaycastAll(start, -upAxis, groundProbeHeight, groundLayers.value);
    }

    public void WriteSettings(PathGraphSerializer serializer)
    {
        serializer.PutSetting(GameLiterals.TesterObstacleLayersKey, obstacleLayers.value);
        serializer.PutSetting(GameLiterals.TesterShapeDiameterKey, shapeDiameter);
        serializer.PutSetting(GameLiterals.TesterShapeHeightKey, shapeHeight);
        serializer.PutSetting(GameLiterals.TesterShapeKey, (int)shape);
        serializer.PutSetting(GameLiterals.TesterRayModeKey, (int)rayMode);
        serializer.PutSetting(GameLiterals.TesterGroundLayersKey, groundLayers.value);
        serializer.PutSetting(GameLiterals.TesterProbeHeightKey, groundProbeHeight);
        serializer.PutSetting(GameLiterals.TesterProbeDiameterKey, thickProbeDiameter);
        serializer.PutSetting(GameLiterals.TesterThickProbeKey, thickProbe);
        serializer.PutSetting(GameLiterals.TesterObstacleCheckKey, obstacleCheck);
        serializer.PutSetting(GameLiterals.TesterGroundCheckKey, groundCheck);
        serializer.PutSetting(GameLiterals.TesterBlockWithoutGroundKey, blockWithoutGround);
    }

    public void ReadSettings(PathGraphSerializer serializer)
    {
        obstacleLayers = (int)serializer.TakeSetting(GameLiterals.TesterObstacleLayersKey, typeof(int), null);
        shapeDiameter = (float)serializer.TakeSetting(GameLiterals.TesterShapeDiameterKey, typeof(float), null);
        shapeHeight = (float)serializer.TakeSetting(GameLiterals.TesterShapeHeightKey, typeof(float), null);
        shape = (CollisionShape)(int)serializer.TakeSetting(GameLiterals.TesterShapeKey, typeof(int), null);
        rayMode = (RayMode)(int)serializer.TakeSetting(GameLiterals.TesterRayModeKey, typeof(int), null);
        groundLayers = (int)serializer.TakeSetting(GameLiterals.TesterGroundLayersKey, typeof(int), -1);
        groundProbeHeight = (float)serializer.TakeSetting(GameLiterals.TesterProbeHeightKey, typeof(float), 100f);
        thickProbeDiameter = (float)serializer.TakeSetting(GameLiterals.TesterProbeDiameterKey, typeof(float), null);
        thickProbe = (bool)serializer.TakeSetting(GameLiterals.TesterThickProbeKey, typeof(bool), null);
        obstacleCheck = (bool)serializer.TakeSetting(GameLiterals.TesterObstacleCheckKey, typeof(bool), true);
        groundCheck = (bool)serializer.TakeSetting(GameLiterals.TesterGroundCheckKey, typeof(bool), true);
        blockWithoutGround = (bool)serializer.TakeSetting(GameLiterals.TesterBlockWithoutGroundKey, typeof(bool), true);
        if (groundProbeHeight == 0f)
            groundProbeHeight = 100f;
    }
}
