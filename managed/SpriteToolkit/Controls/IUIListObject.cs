// What an item list holds: a scene object whose component the list measures, places, hides,
// clips, numbers and selects. Every implementer is also an IUIObject.
using KorvaEngine;

public interface IUIListObject
{
    // The item groups several sprites; a batched copy then registers each of them.
    bool IsContainer { get; }

    // Recomputes UpperLeftExtent and LowerRightExtent.
    void ComputeOuterEdges();

    // Local offsets of the item's top-left and bottom-right corners from its origin.
    Vector2 UpperLeftExtent { get; }

    Vector2 LowerRightExtent { get; }

    void Hide(bool hide);

    // Drawn by a sprite batcher: the list hides it but never deactivates its object.
    bool Managed { get; }

    // Setting clips the item's visuals to the rectangle and marks it clipped.
    Rect3D ClipRect { get; set; }

    // Setting false removes the clipping; true clips again with the last rectangle.
    bool IsClipped { get; set; }

    void ClearClipping();

    void RefitCollider();

    UIItemList List { set; get; }

    int Index { get; set; }

    string Text { get; set; }

    // The label's text mesh, or null.
    SpriteText TextObject { get; }

    bool Selected { get; set; }

    // Called before the list destroys the item's object.
    void Delete();

    Camera ViewCamera { get; set; }
}
