// The loops of the running-transition benchmark: frames while a panel's bring-in fades m sprite
// subjects, against frames while the sprite layer fades the same m sprites with no panel.
using KorvaEngine;

public static class RunningTransitionBenchLoops
{
    const float kLong = 100000;
    static GameObject root;

    // packed: m sprites (bits 0-15); bit 16: the reference (no panel).
    public static long Setup(int packed)
    {
        int m = packed & 0xffff;
        bool reference = (packed >> 16) != 0;
        root = new GameObject("bench transition root");
        root.active = false;
        UIBasicPanel panel = reference ? null : root.AddComponent<UIBasicPanel>();
        if (panel != null)
        {
            panel.holdInputWhileMoving = new bool[4];
            AnimationSettings fade =
                panel.Transitions.list[(int)ShowMode.EnterForward].AddElement(EZAnimation.ANIM_TYPE.SpriteColorFade);
            fade.mode = EZAnimation.VALUE_MODE.To;
            fade.color = new Color(0, 0, 0, 1);
            fade.duration = kLong;
        }
        SpriteRoot[] sprites = new SpriteRoot[m];
        for (int i = 0; i < m; ++i)
        {
            GameObject holder = new GameObject("bench faded " + i);
            holder.transform.parent = root.transform;
            AtlasSprite sprite = holder.AddComponent<AtlasSprite>();
            sprite.width = sprite.height = 1;
            sprites[i] = sprite;
        }
        root.active = true;
        KorvaTestHost.EngineHost.StepFrames(1);
        if (panel != null)
        {
            panel.RunTransition(ShowMode.EnterForward);
        }
        else
        {
            EasingFunction linear = EZAnimation.Linear;
            foreach (SpriteRoot s in sprites)
                SpriteColorFade.Do(s, EZAnimation.VALUE_MODE.To, new Color(0, 0, 0, 1), linear, kLong, 0, null, null);
        }
        KorvaTestHost.EngineHost.StepFrames(1);
        return AnimationScheduler.Instance.RunningCount();
    }

    public static long Frames(int count)
    {
        KorvaTestHost.EngineHost.StepFrames(count);
        return 0;
    }

    public static long Clear(int unused)
    {
        KorvaEngine.Object.Destroy(root);
        KorvaTestHost.EngineHost.StepFrames(1);
        return 0;
    }
}
