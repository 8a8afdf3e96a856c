// Loops of the mission briefing on the generated mission template: the frames and the host
// clock's milliseconds from the tap that opens it to the panel at rest (and to the tactical map
// open over it, the frame after), and from the tap that closes it to the resumed game; the same
// number of frames with the briefing closed is the reference.
using KorvaEngine;
using KorvaTestHost;

public static partial class MissionsBenchLoops
{
    static MenuController briefingMenu;
    static OverlayPanel briefing;
    static long lastSlideMicroseconds;

    public static long SetUpBriefing(int n)
    {
        SetUpSupportMenu(0);
        if (supportMenu.open) CloseToResumeFrames(0);
        briefingMenu = GameObject.Find(GameLiterals.MenuControllerObjectName).GetComponent<MenuController>();
        briefing = briefingMenu.briefingOverlay;
        Settle();
        if (briefing.IsShown) BriefingCloseToResumeFrames(0);
        return 0;
    }

    // Lets a slide the last measure left running finish.
    static void Settle()
    {
        StepUntil(() => !briefing.Opening && !briefing.Closing);
    }

    static long Slide(System.Action start, System.Func<bool> done)
    {
        float started = Time.realtimeSinceStartup;
        start();
        int frames = StepUntil(done);
        lastSlideMicroseconds = (long)((Time.realtimeSinceStartup - started) * 1e6f);
        return frames;
    }

    // Frames from the opening tap's handler until the panel rests at its place.
    public static long BriefingOpenToRestFrames(int n)
    {
        Settle();
        if (briefing.IsShown) BriefingCloseToResumeFrames(0);
        Transform root = briefing.transform.parent;
        return Slide(briefingMenu.OpenBriefing,
                     () => briefing.Initialized && Mathf.Abs(root.localPosition.y - briefing.ShownY) < 1e-3f);
    }

    // Frames from the opening tap's handler until the tactical map is open over the panel.
    public static long BriefingOpenToMapFrames(int n)
    {
        Settle();
        if (briefing.IsShown) BriefingCloseToResumeFrames(0);
        return Slide(briefingMenu.OpenBriefing, () => briefing.IsShown);
    }

    // Frames from the closing tap's handler until the game runs again.
    public static long BriefingCloseToResumeFrames(int n)
    {
        Settle();
        if (!briefing.IsShown) BriefingOpenToMapFrames(0);
        return Slide(briefingMenu.CloseBriefing, () => !PauseController.IsPaused());
    }

    // The host clock's microseconds of the last slide.
    public static long LastSlideMicroseconds(int n)
    {
        return lastSlideMicroseconds;
    }

    // n frames of the running mission with the briefing closed.
    public static long BriefingClosedFrames(int n)
    {
        Settle();
        if (briefing.IsShown) BriefingCloseToResumeFrames(0);
        for (int i = 0; i < n; i++) EngineHost.StepFrames(1);
        return n;
    }
}
