// The level list's pages follow a sideways swipe: a finger (or the mouse) that moves a quarter of
// the screen's width to the left shows the next page of ten levels, to the right the previous one.
// The scene is opened again on the new page, which its page builder fills as it starts.
using KorvaEngine;

public class LevelPageSwipe : MonoBehaviour
{
    public const int PageCount = 3;

    bool pressed;
    Vector2 start;

    // The page a swipe leads to: one further in its direction, kept within the pages.
    public static int PageAfter(int page, int step)
    {
        int next = page + step;
        if (next < 0) next = 0;
        if (next > PageCount - 1) next = PageCount - 1;
        return next;
    }

    void Update()
    {
        bool down, up;
        Vector2 at;
        if (Input.touchCount > 0)
        {
            Touch touch = Input.GetTouch(0);
            at = touch.position;
            down = touch.phase == TouchPhase.Began;
            up = touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled;
        }
        else
        {
            at = new Vector2(Input.mousePosition.x, Input.mousePosition.y);
            down = Input.GetMouseButtonDown(0);
            up = Input.GetMouseButtonUp(0);
        }
        if (down)
        {
            pressed = true;
            start = at;
        }
        if (!up || !pressed) return;
        pressed = false;
        float dx = at.x - start.x;
        if (Mathf.Abs(dx) < Screen.width / 4f) return;
        int page = PageAfter(SceneNavigator.LevelPage, dx < 0 ? 1 : -1);
        if (page == SceneNavigator.LevelPage) return;
        SceneNavigator.LevelPage = page;
        SceneNavigator.LoadScene(Application.loadedLevelName);
    }
}
