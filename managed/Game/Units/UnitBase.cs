// The base of every combat unit. Until the units are built this holds only what the entity root
// uses at a unit's death: the ground shadow that follows the unit (switched off) and the dead
// pose (a cross-fade to the dead-pose clip when the unit's animation has one).
using KorvaEngine;

public class UnitBase : HitFlashBehaviour
{
    public Transform groundShadow;

    public void PlayDeadPose()
    {
        Animation clips = animation;
        if (clips != null && clips[GameLiterals.DeadPoseClip] != null)
            clips.CrossFade(GameLiterals.DeadPoseClip);
    }
}
