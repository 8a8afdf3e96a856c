// One stored animation of an atlas sprite: the packed frames an atlas tool wrote, one per source
// image, with the playback settings the runtime animation takes from it.
[System.Serializable]
public class AtlasAnimationSource
{
    public string name;
    public string[] sourceImageNames = new string[0];
    // Derived from the names by atlas tools.
    public string[] sourceImageKeys = new string[0];
    public StoredFrame[] frames;
    public int loopCycles;
    public bool pingPong;
    public float frameRate = 15;
    public FrameAnimEndAction endAction;

    public AtlasAnimationSource()
    {
        frameRate = 15;
        EnsureArrays();
    }

    public AtlasAnimationSource(string animationName)
        : this()
    {
        name = animationName;
    }

    public void EnsureArrays()
    {
        if (sourceImageNames == null) sourceImageNames = new string[0];
        if (sourceImageKeys == null) sourceImageKeys = new string[0];
        if (frames == null || frames.Length != sourceImageKeys.Length)
        {
            int n = System.Math.Max(sourceImageKeys.Length, sourceImageNames.Length);
            frames = new StoredFrame[n];
            for (int i = 0; i < n; ++i) frames[i] = new StoredFrame();
        }
    }

    public void CopySettingsFrom(AtlasAnimationSource source)
    {
        name = source.name;
        loopCycles = source.loopCycles;
        pingPong = source.pingPong;
        frameRate = source.frameRate;
        endAction = source.endAction;
        sourceImageNames = (string[])source.sourceImageNames.Clone();
        sourceImageKeys = (string[])source.sourceImageKeys.Clone();
        frames = new StoredFrame[source.frames.Length];
        for (int i = 0; i < frames.Length; ++i) frames[i] = new StoredFrame(source.frames[i]);
    }
}
