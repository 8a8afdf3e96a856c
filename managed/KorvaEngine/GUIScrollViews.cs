// Scroll views: a clipped area over a larger content rectangle, with scrollbars that show when
// the content overflows, a scroll position the wheel and scroll-into-view requests can change,
// and the same control ids in every event whether the bars show or not.
namespace KorvaEngine
{
    public partial class GUI
    {
        // Pixels per step of the scroll wheel.
        const float kWheelStep = 20;

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            GUISkin s = skin;
            return BeginScrollView(position, scrollPosition, viewRect, false, false, s.horizontalScrollbar,
                                   s.verticalScrollbar, s.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            GUISkin s = skin;
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   s.horizontalScrollbar, s.verticalScrollbar, s.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar,
                                   verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   horizontalScrollbar, verticalScrollbar, null);
        }

        // Until the matching EndScrollView, controls use the content's coordinates, scrolled by
        // the returned position and clipped to the area the bars leave.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              GUIStyle background)
        {
            GUIUtility.RequireInOnGUI();
            int id = GUIUtility.AllocateControlId(scrollViewHint, FocusKind.Unfocusable);
            ScrollViewState state = (ScrollViewState)GUIUtility.StateForControl(typeof(ScrollViewState), id);
            if (state.apply)
            {
                scrollPosition = state.scrollPosition;
                state.apply = false;
            }
            state.position = position;
            state.scrollPosition = scrollPosition;
            // The bars' margins are added, not taken off.
            state.visibleRect = new Rect(
                viewRect.x, viewRect.y, position.width - verticalScrollbar.fixedWidth + verticalScrollbar.margin.left,
                position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top);
            scrollViewStates.Push(state);
            Rect clip = position;
            Event evt = Event.current;
            switch (evt.type)
            {
                case EventType.Layout:
                    // The ids the two scrollbars take in the other events.
                    TakeScrollbarIDs();
                    TakeScrollbarIDs();
                    break;
                case EventType.Used:
                    break;
                default:
                    bool needH = alwaysShowHorizontal, needV = alwaysShowVertical;
                    if (needH || viewRect.width > clip.width)
                    {
                        clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                        needH = true;
                    }
                    if (needV || viewRect.height > clip.height)
                    {
                        clip.width -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                        needV = true;
                        // The narrower clip may now need the horizontal bar too.
                        if (!needH && viewRect.width > clip.width)
                        {
                            clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                            needH = true;
                        }
                    }
                    if (evt.type == EventType.Repaint && background != null &&
                        !ReferenceEquals(background, GUIStyle.plain))
                        background.Draw(position, position.Contains(evt.mousePosition), false, needH && needV, false);
                    if (needH && !ReferenceEquals(horizontalScrollbar, GUIStyle.plain))
                        scrollPosition.x =
                            HorizontalScrollbar(new Rect(position.x, position.yMax - horizontalScrollbar.fixedHeight,
                                                         clip.width, horizontalScrollbar.fixedHeight),
                                                scrollPosition.x, clip.width, 0, viewRect.width, horizontalScrollbar);
                    else
                    {
                        scrollPosition.x = 0;
                        TakeScrollbarIDs();
                    }
                    if (needV)
                        scrollPosition.y =
                            VerticalScrollbar(new Rect(clip.x + clip.width + verticalScrollbar.margin.left, clip.y,
                                                       verticalScrollbar.fixedWidth, clip.height),
                                              scrollPosition.y, clip.height, 0, viewRect.height, verticalScrollbar);
                    else
                    {
                        scrollPosition.y = 0;
                        TakeScrollbarIDs();
                    }
                    break;
            }
            GUIClip.Push(clip, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x),
                                           Mathf.Round(-scrollPosition.y - viewRect.y)));
            return scrollPosition;
        }

        // A scrollbar's ids (its slider and its two arrow buttons) where no bar is shown.
        static void TakeScrollbarIDs()
        {
            GUIUtility.AllocateControlId(sliderHint, FocusKind.Unfocusable);
            GUIUtility.AllocateControlId(repeatButtonHint, FocusKind.Unfocusable);
            GUIUtility.AllocateControlId(repeatButtonHint, FocusKind.Unfocusable);
        }

        public static void EndScrollView()
        {
            EndScrollView(true);
        }

        // Closes the innermost scroll view; over it the scroll wheel moves it (the caller gets
        // the new position from the next BeginScrollView).
        public static void EndScrollView(bool handleScrollWheel)
        {
            if (scrollViewStates.Count == 0)
            {
                Debug.LogError("EndScrollView called without a matching BeginScrollView");
                return;
            }
            ScrollViewState state = scrollViewStates.Peek();
            GUIUtility.RequireInOnGUI();
            GUIClip.Pop();
            scrollViewStates.Pop();
            Event evt = Event.current;
            if (handleScrollWheel && evt.type == EventType.ScrollWheel && state.position.Contains(evt.mousePosition))
            {
                state.scrollPosition.x += evt.delta.x * kWheelStep;
                state.scrollPosition.y += evt.delta.y * kWheelStep;
                state.apply = true;
                evt.Use();
            }
        }

        // Scrolls the innermost open scroll view so that the rectangle (in the current
        // coordinates) is in view; nothing without one.
        public static void RevealInScrollView(Rect position)
        {
            ScrollViewState state = currentScrollView;
            if (state != null)
                state.ScrollTo(GUIClip.Unclip(position));
        }
    }
}
