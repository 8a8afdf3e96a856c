// What a scroll view keeps under its control id: its rectangle, the part of the content shown
// and the scroll position, and whether the GUI itself moved that position.
namespace KorvaEngine
{
    internal sealed class ScrollViewState
    {
        // Set by the scroll view when it opens.
#pragma warning disable 649
        public Rect position;
        public Rect visibleRect;
#pragma warning restore 649
        public Vector2 scrollPosition;
        public bool apply;

        // Scrolls just far enough that the rectangle (in content coordinates) is in view.
        public void ScrollTo(Rect r)
        {
            Rect view = new Rect(visibleRect.x + scrollPosition.x, visibleRect.y + scrollPosition.y, visibleRect.width,
                                 visibleRect.height);
            if (view.xMax < r.xMax)
                scrollPosition.x += r.xMax - view.xMax;
            if (r.x < view.x)
                scrollPosition.x -= view.x - r.x;
            if (view.yMax < r.yMax)
                scrollPosition.y += r.yMax - view.yMax;
            if (r.y < view.y)
                scrollPosition.y -= view.y - r.y;
            apply = true;
        }
    }
}
