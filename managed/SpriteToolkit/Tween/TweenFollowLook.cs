// Turning a moving, shaking or punched object toward its look point, a step each frame.
using System.Collections;
using KorvaEngine;

public partial class Tween
{
    // The look follow belongs with the immediate follow functions; until they are in, a tween
    // with a look point moves without turning.
    public static void FollowLook(GameObject target, Hashtable args)
    {
    }
}
