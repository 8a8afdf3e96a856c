// The base of every combat unit. Until the units are built this holds what the entity root uses
// at a unit's death (the ground shadow that follows the unit, switched off, and the dead pose: a
// cross-fade to the dead-pose clip when the unit's animation has one) and the fields the level's
// flow sets and reads on its units.
using KorvaEngine;

public class UnitBase : HitFlashBehaviour
{
    public Transform groundShadow;

    public Transform target;      // what the unit attacks
    public bool isMoving;         // walking a path
    public bool hasAttackOrder;   // set with an attack target, cleared when the target is lost
    public bool isDead;
    public bool staysTargetable;  // a valid target after it is down
    public int burstSize = 9999;
    public float shotInterval = 3.0f;  // seconds between shots
    public float moveSpeed = 600f;     // the normal movement speed; the rounds' bonus B adds to it
    public bool healthBarShown;        // stands for the unit's health bar until it is built

    public void PlayDeadPose()
    {
        Animation clips = animation;
        if (clips != null && clips[GameLiterals.DeadPoseClip] != null)
            clips.CrossFade(GameLiterals.DeadPoseClip);
    }

    // Hides the unit's health bar if it has one.
    public void HideHealthBar()
    {
        healthBarShown = false;
    }
}
