// A sample of the tween library placed in a scene: at start its object turns by a quarter turn
// about x after 0.4 seconds, with a curve and a repeat mode named in keys of another letter case.
using KorvaEngine;

public class RotateBySample : MonoBehaviour
{
    public const string EasingName = "QuadraticOut";
    public const string RepeatName = MoveBySample.RepeatName;

    void Start()
    {
        Tween.RotationByArgs(gameObject,
                             Tween.MakeArgs("x", 0.25, "EASING", EasingName, "REPEAT", RepeatName, "delay", 0.4));
    }
}
