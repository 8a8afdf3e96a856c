// The sprites that meters, sliders and text fields make below themselves: a child object named
// after its owner that takes over the owner's plane, persistence, bleed and colour, and shares
// the owner's material or joins its sprite manager.
using KorvaEngine;

public static class ChildSprite
{
    // A new inactive child object of the owner named owner + suffix, on the owner's layer, at the
    // local position, unrotated and unscaled; activate it once its sprite is set up.
    public static GameObject MakeHolder(SpriteRoot owner, string suffix, Vector3 localPosition)
    {
        GameObject holder = new GameObject(owner.name + suffix);
        holder.active = false;
        holder.transform.parent = owner.transform;
        holder.transform.localPosition = localPosition;
        holder.transform.localRotation = Quaternion.identity;
        holder.transform.localScale = Vector3.one;
        holder.layer = owner.gameObject.layer;
        return holder;
    }

    // The settings every part takes over, set before the part wakes.
    public static void TakeOverLook(SpriteRoot owner, SpriteRoot part)
    {
        part.plane = owner.plane;
        part.persistent = owner.persistent;
        part.bleedPixels = owner.bleedPixels;
        part.resizeWithFrame = owner.resizeWithFrame;
        part.clipExempt = owner.clipExempt;
        part.tint = owner.tint;
    }

    // Before the part wakes: a managed owner's part joins the owner's manager at the draw layer;
    // a managed owner without a manager logs the missing-manager error and its part stays
    // unmanaged.
    public static void JoinManager(SpriteRoot owner, SpriteRoot part, int drawLayer)
    {
        if (!owner.managed) return;
        if (owner.batchManager == null)
        {
            Debug.LogError(ToolkitLiterals.ChildSprites.NoManagerBefore + owner.name +
                           ToolkitLiterals.ChildSprites.NoManagerAfter);
            return;
        }
        part.managed = true;
        part.batchManager = owner.batchManager;
        part.drawLayer = drawLayer;
    }

    // After the part woke: an unmanaged part's own mesh takes the owner's material.
    public static void ShareMaterial(SpriteRoot owner, SpriteRoot part)
    {
        if (part.managed || owner.MeshImpl == null) return;
        StandaloneSpriteMesh own = part.MeshImpl as StandaloneSpriteMesh;
        if (own != null) own.ApplyMaterial(owner.MeshImpl.MeshMaterial);
    }

    // The one-entry animation list copied from the source, or nothing when it has no frames.
    public static AtlasAnimationSource[] OneState(AtlasAnimationSource source)
    {
        if (source == null || source.frames == null || source.frames.Length == 0) return null;
        AtlasAnimationSource copy = new AtlasAnimationSource();
        copy.CopySettingsFrom(source);
        return new AtlasAnimationSource[] { copy };
    }

    // The layers' animation indices for the name (-1: none), each layer playing its animation;
    // a missing layer logs the missing-overlay error naming the owner.
    public static int[] LayerIndices(SpriteRoot owner, SpriteRoot[] layers, string animationName)
    {
        int[] indices = new int[layers != null ? layers.Length : 0];
        for (int i = 0; i < indices.Length; ++i)
        {
            SpriteRoot layer = layers[i];
            if (layer == null)
            {
                Debug.LogError(ToolkitLiterals.PushButton.MissingOverlayBefore + owner.name +
                               ToolkitLiterals.PushButton.MissingOverlayAfter);
                indices[i] = -1;
                continue;
            }
            indices[i] = layer.GetStateIndex(animationName);
            if (indices[i] != -1) layer.SetState(indices[i]);
        }
        return indices;
    }

    // Cuts the filled part (and its layers) from the right to f and the empty part (and its
    // layers) from the left to 1 - f.
    public static void Truncate(SpriteRoot filled, SpriteRoot empty, SpriteRoot[] filledLayers,
                                SpriteRoot[] emptyLayers, float f)
    {
        filled.TrimRight(f);
        if (empty != null) empty.TrimLeft(1 - f);
        if (filledLayers != null)
            foreach (SpriteRoot layer in filledLayers)
                if (layer != null) layer.TrimRight(f);
        if (emptyLayers != null)
            foreach (SpriteRoot layer in emptyLayers)
                if (layer != null) layer.TrimLeft(1 - f);
    }
}
