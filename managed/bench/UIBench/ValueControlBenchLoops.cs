// The loops of the value-control benchmark: a progress meter's and a slider's value changes with
// 0, 2 and 8 layer sprites, against the same sprites' truncation calls made directly.
using KorvaEngine;

public static class ValueControlBenchLoops
{
    static GameObject root;
    static UIProgressMeter meter;
    static UISliderBar slider;

    static AtlasSprite Layer(string name, Transform parent, string animationName)
    {
        GameObject holder = new GameObject(name);
        holder.transform.parent = parent;
        AtlasSprite layer = holder.AddComponent<AtlasSprite>();
        layer.states = new AtlasAnimationSource[] { Whole(animationName) };
        layer.width = 10;
        layer.height = 2;
        return layer;
    }

    static AtlasAnimationSource Whole(string animationName)
    {
        AtlasAnimationSource state = new AtlasAnimationSource(animationName);
        state.frames = new StoredFrame[] { new StoredFrame() };
        state.frames[0].frameUV = new Rect(0, 0, 1, 1);
        return state;
    }

    // A started meter and slider, each with layers filled and empty layers (half each).
    public static long Setup(int layers)
    {
        root = new GameObject("bench value controls");
        root.active = false;
        GameObject m = new GameObject("bench meter");
        m.transform.parent = root.transform;
        meter = m.AddComponent<UIProgressMeter>();
        GameObject s = new GameObject("bench slider");
        s.transform.parent = root.transform;
        slider = s.AddComponent<UISliderBar>();
        foreach (UISpriteControl c in new UISpriteControl[] { meter, slider })
        {
            c.width = 10;
            c.height = 2;
            SpriteRoot[] filled = new SpriteRoot[layers / 2], empty = new SpriteRoot[layers - layers / 2];
            for (int i = 0; i < filled.Length; ++i)
                filled[i] = Layer("filled layer", c.transform, ToolkitLiterals.ChildSprites.FilledLayerName);
            for (int i = 0; i < empty.Length; ++i)
                empty[i] = Layer("empty layer", c.transform, ToolkitLiterals.ChildSprites.EmptyLayerName);
            if (c == meter)
            {
                meter.filledLayers = filled;
                meter.emptyLayers = empty;
            }
            else
            {
                slider.filledLayers = filled;
                slider.emptyLayers = empty;
                slider.knobSize = new Vector2(1, 1);
            }
        }
        root.active = true;
        KorvaTestHost.EngineHost.StepFrames(1);
        return meter.emptySprite != null && slider.knob != null ? 1 : 0;
    }

    public static long MeterChanges(int count)
    {
        for (int i = 0; i < count; ++i) meter.Value = (i % 100) * 0.01f;
        return 0;
    }

    public static long SliderChanges(int count)
    {
        for (int i = 0; i < count; ++i) slider.Value = (i % 100) * 0.01f;
        return 0;
    }

    // The meter's sprites cut directly, as a change cuts them.
    public static long BareTruncation(int count)
    {
        SpriteRoot[] filled = meter.filledLayers, empty = meter.emptyLayers;
        AtlasSprite rest = meter.emptySprite;
        for (int i = 0; i < count; ++i)
        {
            float v = (i % 100) * 0.01f;
            meter.TrimRight(v);
            rest.TrimLeft(1 - v);
            for (int j = 0; j < filled.Length; ++j) filled[j].TrimRight(v);
            for (int j = 0; j < empty.Length; ++j) empty[j].TrimLeft(1 - v);
        }
        return 0;
    }

    public static long Clear(int unused)
    {
        KorvaEngine.Object.Destroy(root);
        KorvaTestHost.EngineHost.StepFrames(1);
        return 0;
    }
}
