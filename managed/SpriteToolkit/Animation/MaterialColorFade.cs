// Fades a material's main colour (for a transition: the material of its subject's renderer).
using KorvaEngine;

public class MaterialColorFade : SubjectColorAnimation<Material>
{
    public MaterialColorFade() : base(ANIM_TYPE.MaterialColorFade, false) {}

    public static MaterialColorFade Do(Material material, VALUE_MODE mode, Color start, Color end, EasingFunction f,
                                       float duration, float delay, AnimationCallback startDelegate,
                                       AnimationCallback completionDelegate)
    {
        MaterialColorFade a = (MaterialColorFade)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.MaterialColorFade);
        a.Start(material, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public static MaterialColorFade Do(Material material, VALUE_MODE mode, Color end, EasingFunction f, float duration,
                                       float delay, AnimationCallback startDelegate,
                                       AnimationCallback completionDelegate)
    {
        return Do(material, mode, material.color, end, f, duration, delay, startDelegate, completionDelegate);
    }

    protected override Color ReadColor()
    {
        return subject.color;
    }

    protected override void WriteColor(Color c)
    {
        subject.color = c;
    }

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        return target != null && target.renderer != null && StartOn(target.renderer.material, parms);
    }
}
