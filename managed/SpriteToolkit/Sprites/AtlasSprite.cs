// The plain atlas sprite: a component that stores its states (the atlas tool's animations) itself.
using KorvaEngine;

public class AtlasSprite : AtlasSpriteBase
{
    public AtlasAnimationSource[] states;

    public override AtlasAnimationSource[] States
    {
        get { return states; }
        set { states = value; }
    }

    public override void Awake()
    {
        if (states == null) states = new AtlasAnimationSource[0];
        base.Awake();
        Setup();
    }

    public override void Setup()
    {
        base.Setup();
    }
}
