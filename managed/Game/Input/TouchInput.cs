// Touch count and positions that answer alike for a device's touches and for the mouse where
// there is no multi-touch input.
using KorvaEngine;

public static class TouchInput
{
    public static bool mouseHeld;  // the primary button is down since its last press

    // Once per frame, from the orientation watcher.
    public static void UpdateMouse()
    {
        if (Input.GetMouseButtonDown(0)) mouseHeld = true;
        if (Input.GetMouseButtonUp(0)) mouseHeld = false;
    }

    public static int GetTouchCount()
    {
        if (Input.multiTouchEnabled) return Input.touchCount;
        return mouseHeld ? 1 : 0;
    }

    public static Vector2 GetTouchPosition(int index)
    {
        if (Input.multiTouchEnabled) return Input.GetTouch(index).position;
        Vector3 mouse = Input.mousePosition;
        return new Vector2(mouse.x, mouse.y);
    }

    // The mean of the touches; the mouse position without multi-touch input, and also while no
    // touch exists (a mean of none would be no number).
    public static Vector2 GetAveragePosition()
    {
        int count = Input.multiTouchEnabled ? Input.touchCount : 0;
        if (count == 0)
        {
            Vector3 mouse = Input.mousePosition;
            return new Vector2(mouse.x, mouse.y);
        }
        Vector2 sum = Vector2.zero;
        for (int i = 0; i < count; i++)
            sum += Input.GetTouch(i).position;
        return sum / count;
    }
}
