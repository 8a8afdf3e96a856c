// How a unit walks: the patrol over its waypoints, the path request and its answer, the delayed
// start, one step along the path's corners each fixed step, the two paces, and each frame the
// ground shadow and the slow pace's trail placed on the ground below the unit.
using System.Collections;
using KorvaEngine;
using Pathfinding;

public partial class UnitBase
{
    // The shadow ray starts this far above the unit, the trail ray higher still, so a unit
    // sunk a little into a slope still finds the ground under it.
    const float ShadowRayLift = 3.0f;
    const float TrailRayLift = 10.0f;

    // Slot 9.
    public virtual void SetNormalPace()
    {
        slowPace = false;
        if (speed == normalSpeed) return;
        speed = normalSpeed;
        SetTrailEmission(false);
    }

    // Slot 10.
    public virtual void SetSlowPace()
    {
        slowPace = true;
        if (speed == slowSpeed) return;
        speed = slowSpeed;
        SetTrailEmission(true);
    }

    void SetTrailEmission(bool on)
    {
        if (trailEmitter == null) return;
        ParticleEmitter emitter = trailEmitter.particleEmitter;
        if (emitter != null) emitter.emit = on;
    }

    // Slot 11: on to the next patrol waypoint.
    public virtual void RequestMove()
    {
        moving = false;
        int count = waypoints != null ? waypoints.Length : 0;
        waypointIndex += 1;
        if (waypointIndex >= count)
        {
            if (!loopWaypoints || count == 0) return;
            waypointIndex = 0;
        }
        MarkWaypointVisited();
        destination = waypoints[waypointIndex].position;
        RequestPathTo(destination);
        StartCoroutine(StartWalkingAfter(walkDelay));
    }

    // Asks for a path from here; the answer comes to OnPathComplete.
    protected void RequestPathTo(Vector3 point)
    {
        pathFailed = false;
        if (pathRequester != null) pathRequester.RequestPath(transform.position, point, OnPathComplete, -1);
    }

    public void MarkWaypointVisited()
    {
        if (waypoints == null || waypointIndex < 0 || waypointIndex >= waypoints.Length) return;
        Transform point = waypoints[waypointIndex];
        if (point == null) return;
        WaypointMarker marker = point.GetComponent<WaypointMarker>();
        if (marker != null) marker.visited = true;
    }

    public IEnumerator StartWalkingAfter(float time)
    {
        yield return new WaitForSeconds(time);
        if (!pathFailed) moving = true;
    }

    // A failed answer stops the unit: walking its old path again would take it back toward the
    // previous destination. Until an answer comes the unit keeps its old path.
    public void OnPathComplete(Path p)
    {
        if (p == null) return;
        if (p.failed)
        {
            pathFailed = true;
            moving = false;
            path = null;
            pathCornerIndex = 0;
            return;
        }
        path = p;
        pathCornerIndex = 0;
    }

    // One movement step toward the current corner.
    public void FollowPath()
    {
        if (path == null) return;
        Vector3[] corners = path.points;
        int count = corners != null ? corners.Length : 0;
        if (pathCornerIndex >= count)
        {
            pathCornerIndex = 0;
            moving = false;
            return;
        }
        Transform self = cachedTransform != null ? cachedTransform : transform;
        Vector3 corner = corners[pathCornerIndex];
        Vector3 step = (corner - self.position).normalized * (speed * 1.0f * Time.fixedDeltaTime);
        if (pathCornerIndex < count - 1 && TurnsWhileWalking())
        {
            Vector3 next = corners[pathCornerIndex + 1];
            next.y = self.position.y;
            float angle = GameUtility.SignedAngle(self.forward, (next - self.position).normalized, Vector3.up);
            self.Rotate(Vector3.up * (angle * turnRate), TransformSpace.Self);
        }
        self.Translate(step * SpeedScale, TransformSpace.World);
        if (Vector3.Distance(self.position, corner) < waypointReach) pathCornerIndex += 1;
    }

    // A squad member keeps facing a living target while it walks.
    bool TurnsWhileWalking()
    {
        if (tag != GameLiterals.SquadTag || target == null) return true;
        UnitBase targetUnit = target.GetComponent<UnitBase>();
        return targetUnit != null && targetUnit.dead;
    }

    // Slot 6: the ground shadow and the trail, once a frame.
    protected override void FrameTick()
    {
        Transform self = cachedTransform != null ? cachedTransform : transform;
        if (groundShadow != null && (!shadowPlaced || moving || dead || dying)) PlaceShadow(self);
        if (slowPace && trailEmitter != null) PlaceTrail(self);
    }

    void PlaceShadow(Transform self)
    {
        Vector3 position = self.position;
        groundShadow.position = position + shadowOffset;
        int mask = GroundMask();
        if (!Physics.Raycast(position + new Vector3(0, ShadowRayLift, 0), Vector3.down, out shadowHit, shadowMaxHeight,
                             mask))
            return;
        shadowPlaced = true;
        groundShadow.position = shadowHit.point + shadowOffset;
        groundShadow.rotation = Quaternion.FromToRotation(Vector3.up, shadowHit.normal);
        float d = Vector3.Distance(position, shadowHit.point);
        if (d >= shadowMaxHeight)
        {
            groundShadow.localScale = Vector3.zero;
            return;
        }
        groundShadow.localScale = shadowBaseScale * (1 + shadowGrowth * d / shadowMaxHeight);
        Material material = ShadowMaterial();
        if (material == null) return;
        Color colour = material.color;
        colour.a = 1 - d / shadowMaxHeight;
        material.color = colour;
    }

    // The layer masks, looked up once: the layer names are the build's, the same in every level.
    static int groundMask;
    static int trailMask;

    protected static int GroundMask()
    {
        if (groundMask == 0) groundMask = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
        return groundMask;
    }

    // The shadow's own material copy, taken once: the fade writes it every frame the unit moves.
    [System.NonSerialized] Material shadowMaterial;
    [System.NonSerialized] Transform shadowMaterialOf;

    Material ShadowMaterial()
    {
        if (shadowMaterialOf != groundShadow || shadowMaterial == null)
        {
            Renderer shown = groundShadow.renderer;
            shadowMaterial = shown != null ? shown.material : null;
            shadowMaterialOf = groundShadow;
        }
        return shadowMaterial;
    }

    void PlaceTrail(Transform self)
    {
        Vector3 position = self.position;
        trailEmitter.position = position + trailOffset;
        if (trailMask == 0) trailMask = 1 << LayerMask.NameToLayer(GameLiterals.TrailLayer);
        int mask = trailMask;
        if (!Physics.Raycast(position + new Vector3(0, TrailRayLift, 0), Vector3.down, out shadowHit, shadowMaxHeight,
                             mask))
            return;
        trailEmitter.position = shadowHit.point + trailOffset;
        ParticleEmitter emitter = trailEmitter.particleEmitter;
        if (emitter != null) emitter.emit = Vector3.Distance(position, shadowHit.point) <= trailMaxHeight;
    }
}
