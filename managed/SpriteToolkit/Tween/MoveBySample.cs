// A sample of the tween library placed in a scene: at start its object moves by 2 along x after
// a tenth of a second, with a curve and a repeat mode named in keys of another letter case.
using KorvaEngine;

public class MoveBySample : MonoBehaviour
{
    public const string EasingName = "SineInOut";
    public const string RepeatName = "once";

    void Start()
    {
        Tween.PositionByArgs(gameObject,
                             Tween.MakeArgs("x", 2, "Easing", EasingName, "Repeat", RepeatName, "delay", 0.1));
    }
}
