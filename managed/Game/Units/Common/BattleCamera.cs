// The mission's game camera: it follows one focus (normally the first squad soldier) from behind
// and above, smooths the height and the looked-at point, keeps itself inside a rectangle of the
// ground, looks for the squad while it has nothing to follow, and shakes on explosions. On a screen
// wider than high it can come closer, so that a soldier stands as tall there as on a tall screen.
using System.Collections;
using KorvaEngine;

public class BattleCamera : MonoBehaviour
{
    public const float OutsideTolerance = 0.1f;
    public const float ShakeLimitX = 30f;
    public const float ShakeLimitUp = 20f;
    public const float ShakeLimitDown = -20f;

    public Transform cachedTransform;
    public Transform focus;
    public float distanceBack = 110.0f;
    public float lookAhead = 20.0f;  // along the focus's forward; 0 once the mission is won
    public float heightOffset = 75.0f;
    public float heightDamping = 2.0f;
    public float followDamping = 1.2f;
    public float minX = 0f;
    public float maxX = 1000f;
    public float minZ = 0f;
    public float maxZ = 1000f;
    public float retryInterval = 4.0f;
    public float retryTimer;
    public Vector3 focusPoint;
    [SerializeField] Vector3 offsetOfShake;
    public bool hasSquadTarget;
    // The field of view is the screen's height: held sideways, a phone shows the same angle over
    // two thirds of the pixels, so the distance behind and above is scaled by this on such a screen.
    public float wideScreenCloseness = 1.0f;

    public Vector3 shakeOffset
    {
        get { return offsetOfShake; }
        set { offsetOfShake = value; }
    }

    void Start()
    {
        cachedTransform = transform;
        if (focus != null) focusPoint = focus.position;
        retryTimer = retryInterval;
    }

    void LateUpdate()
    {
        FollowStep();
    }

    public void FollowStep()
    {
        if (Follow()) Clamp();
    }

    // The follow without the clamp: whether the camera ended more than the tolerance outside the
    // rectangle.
    public bool FollowAndTestBounds()
    {
        if (!Follow()) return false;
        Vector3 at = Self().position;
        return at.x < minX - OutsideTolerance || at.x > maxX + OutsideTolerance || at.z < minZ - OutsideTolerance ||
               at.z > maxZ + OutsideTolerance;
    }

    Transform Self()
    {
        if (cachedTransform == null) cachedTransform = transform;
        return cachedTransform;
    }

    // False when there was nothing to follow this frame.
    bool Follow()
    {
        if (focus == null)
        {
            retryTimer -= Time.deltaTime;
            if (retryTimer <= 0)
            {
                retryTimer = retryInterval;
                CollectTargets();
            }
            return false;
        }
        if (!hasSquadTarget && LevelStats.SquadDeployed)
        {
            CollectTargets();
            if (focus == null) return false;
        }
        Transform self = Self();
        Vector3 goal = focus.position + focus.forward * lookAhead;
        focusPoint = Vector3.Lerp(focusPoint, goal, followDamping * Time.deltaTime);
        float closeness = Screen.width > Screen.height ? wideScreenCloseness : 1.0f;
        float height = Mathf.Lerp(self.position.y, goal.y + heightOffset * closeness, heightDamping * Time.deltaTime);
        self.position = focusPoint;
        self.position -= new Vector3(0, 0, 1) * (distanceBack * closeness);
        Vector3 placed = self.position;
        self.position = new Vector3(placed.x, height, placed.z) + offsetOfShake;
        self.LookAt(focusPoint + offsetOfShake);
        return true;
    }

    void Clamp()
    {
        Transform self = Self();
        Vector3 at = self.position;
        if (at.x < minX) at.x = minX;
        else if (at.x > maxX) at.x = maxX;
        if (at.z < minZ) at.z = minZ;
        else if (at.z > maxZ) at.z = maxZ;
        self.position = at;
    }

    // The first squad object becomes the focus; none leaves the focus as it is.
    public void CollectTargets()
    {
        GameObject[] squad = UnitBase.FindAllTagged(GameLiterals.SquadTag);
        if (squad.Length == 0 || squad[0] == null) return;
        hasSquadTarget = true;
        focus = squad[0].transform;
    }

    public void SetFocus(Transform newFocus)
    {
        focus = newFocus;
    }

    public void Shake()
    {
        if (focus == null) return;
        Tween.PositionShake(
            gameObject, new Vector3(GameSettings.ShakeAmountX, GameSettings.ShakeAmountY, GameSettings.ShakeAmountZ),
            GameSettings.ShakeTime);
    }

    public IEnumerator RefocusOnSquadAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        GameObject soldier = UnitBase.FindTagged(GameLiterals.SquadTag);
        if (soldier != null) focus = soldier.transform;
    }

    public IEnumerator RefocusAfterShake(Transform next)
    {
        yield return new WaitForSeconds(GameSettings.ShakeTime);
        if (next != null)
        {
            focus = next;
            yield break;
        }
        foreach (GameObject member in UnitBase.FindAllTagged(GameLiterals.SquadTag))
        {
            UnitBase unit = member != null ? member.GetComponent<UnitBase>() : null;
            if (unit == null || unit.dead) continue;
            focus = member.transform;
            yield break;
        }
    }

    // Taken only while the offset stays within 30 either way across, above -20 in height and
    // below 20 along the depth; nothing calls it in the game.
    public void AddShakeOffset(Vector3 delta)
    {
        Vector3 next = offsetOfShake + delta;
        if (next.x > -ShakeLimitX && next.x < ShakeLimitX && next.y > ShakeLimitDown && next.z < ShakeLimitUp)
            offsetOfShake = next;
    }
}
