// A control drawn by a sprite, as far as the sprites and texts use it: its hidden state, its
// automatic collider and its outer edges, which its owned texts report after every upload.
using KorvaEngine;

public class UISpriteControl : MonoBehaviour
{
    public bool autoCollider;
    protected bool hidden;

    public bool IsHidden()
    {
        return hidden;
    }

    public virtual void UpdateCollider()
    {
    }

    public virtual void FindOuterEdges()
    {
    }
}
