// What atlas tools see of a sprite drawn from an atlas: its stored states and their frames, the
// material they are packed for, and the few settings a tool reads or writes back.
using System.Collections.Generic;
using KorvaEngine;

public delegate string AtlasNameToKey(string imageName);

public interface IAtlasSource
{
    AtlasAnimationSource[] States { get; set; }
    StoredFrame DefaultFrame { get; }
    AtlasAnimationSource DefaultState { get; }
    void CopyAll(SpriteRoot source);
    bool AcceptsExtraAnimations();
    Material GetAtlasMaterial(out string error);
    bool ToolFlag { get; set; }
    List<StoredFrame> GatherSourceFrames(AtlasNameToKey nameToKey, SpriteRoot.AssetPathLookup keyToName,
                                         SpriteRoot.AssetLoader loader);
    void SetUVRect(Rect rect);
    GameObject AtlasObject { get; }
    GameObject SourceObject { get; }
    QuadAnchor AnchorSetting { get; }
    Color SpriteColor { get; }
    void SetColor(Color c);
}
