// Children side by side that the player drags left and right: a swipe or a long enough drag
// snaps to the next or previous child with a move tween, and the children show wrapping page
// numbers around the page counter.
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;

public class SwipeCarousel : MonoBehaviour
{
    public const float SwipeStep = 15f;
    public const float ChildSpacing = -12f;
    public const int SnapTime = 15;

    static readonly PositionXComparer ByWorldX = new PositionXComparer();

    public List<Transform> Children = new List<Transform>();
    public int CurrentIndex;
    public Vector3 LastPosition;
    public Vector3 PressPosition;
    public Vector3 Target;
    public Vector3 DragDelta;
    public bool Dragging;
    public bool CentreOnStart = true;
    public int PageCounter;
    public int PageCount = 8;

    void Start()
    {
        Collect();
        PageCounter = 0;
        if (CentreOnStart) Centre();
        Relabel();
    }

    void Collect()
    {
        Children.Clear();
        for (int i = 0; i < transform.childCount; i++) Children.Add(transform.GetChild(i));
        Children.Sort(ByWorldX);
    }

    // A carousel whose children are not there yet (a panel still filling) waits for them.
    void Centre()
    {
        if (Children.Count == 0) return;
        CurrentIndex = Children.Count / 2;
        Vector3 position = transform.position;
        position.x = -Children[CurrentIndex].localPosition.x;
        transform.position = position;
    }

    public void Relabel()
    {
        if (Children.Count == 0) return;
        Centre();
        for (int i = 0; i < Children.Count; i++)
        {
            int n = PageCounter - 2 + i;
            if (n > PageCount - 1) n -= PageCount;
            if (n < 0) n += PageCount;
            Transform child = Children[i];
            TextMesh label = child.childCount > 0 ? child.GetChild(0).GetComponent<TextMesh>() : null;
            if (label != null) label.text = n.ToString(CultureInfo.InvariantCulture);
        }
    }

    void Update()
    {
        if (Children.Count == 0 && transform.childCount > 0)
        {
            Collect();
            if (CentreOnStart) Centre();
            Relabel();
        }
        bool arranged = Children.Count > 0;
        Vector3 pointer = Input.mousePosition;
        if (Input.GetMouseButtonDown(0))
        {
            Dragging = true;
            LastPosition = PressPosition = pointer;
            if (arranged) Target = -Children[CurrentIndex].localPosition;
        }
        if (Dragging)
        {
            Vector3 delta = pointer - LastPosition;
            if (delta.x != 0f) DragDelta = delta;
            if (arranged) Follow(delta.x);
            LastPosition = pointer;
        }
        if (Input.GetMouseButtonUp(0))
        {
            Dragging = false;
            Release();
        }
        if (PageCounter < 0) PageCounter += PageCount;
        if (PageCounter > PageCount) PageCounter -= PageCount;
    }

    // Only the horizontal movement of the pointer counts, in world units at the carousel's depth.
    void Follow(float screenDx)
    {
        Camera view = Camera.main;
        if (view == null) return;
        float depth = -view.transform.position.z;
        Vector3 a = view.ScreenToWorldPoint(new Vector3(0f, 0f, depth));
        Vector3 b = view.ScreenToWorldPoint(new Vector3(screenDx, 0f, depth));
        transform.position += b - a;
    }

    void Release()
    {
        float width = Screen.width;
        bool arranged = Children.Count > 0;
        if (DragDelta.x < -SwipeStep || PressPosition.x - LastPosition.x > width / 4f)
        {
            if (!arranged) PageCounter++;
            else if (CurrentIndex < Children.Count - 1)
            {
                CurrentIndex++;
                PageCounter++;
                Target.x = CurrentIndex * ChildSpacing;
            }
        }
        else if (DragDelta.x > SwipeStep || LastPosition.x - PressPosition.x > width / 3f)
        {
            if (!arranged) PageCounter--;
            else if (CurrentIndex > 0)
            {
                CurrentIndex--;
                PageCounter--;
                Target.x = CurrentIndex * ChildSpacing;
            }
        }
        if (!arranged) return;
        Tween.PositionToArgs(gameObject, Tween.MakeArgs(Tween.Keys.X, Target.x, Tween.Keys.Easing,
                                                        GameLiterals.CarouselEasing, Tween.Keys.Duration, SnapTime,
                                                        Tween.Keys.CoordSpace, GameLiterals.CarouselSpace));
    }
}
