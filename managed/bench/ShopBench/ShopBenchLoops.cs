// Loops of the barracks shop and the swipe carousel on their generated scenes: the list's refill
// for the seven training items (ours) against as many plain Instantiate calls of the row prefabs
// the refill makes, each timed alone and returning its microseconds; and frames of a carousel
// being dragged, or of the same scene with the carousel switched off, each returning the bytes
// the frame allocated.
using System;
using System.Diagnostics;
using Object = KorvaEngine.Object;
using KorvaEngine;
using KorvaTestHost;

public static class ShopBenchLoops
{
    static Func<long> allocated;
    static MenuTouchButton menu;
    static ListPopulator populator;
    static float pointerX;
    static float step = 4f;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                                                            typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    static long Micros(Stopwatch watch)
    {
        return watch.ElapsedTicks * 1000000L / Stopwatch.Frequency;
    }

    public static int OpenShop(int n)
    {
        PlayerPurchasedStuff.Init();
        ItemPriceList.Build();
        PointCostList.Build();
        LevelTable.Fill();
        NoticeFlags.IntroShown = true;
        EngineHost.LoadLevel(GameLiterals.BarracksSceneName);
        EngineHost.StepFrames(3);
        GameObject group = GameObject.Find(GameLiterals.ShopGroupName);
        menu = group.GetComponent<MenuTouchButton>();
        populator = group.GetComponent<ListPopulator>();
        return menu != null && populator != null ? 0 : 1;
    }

    // n refills of the training list; the rows the last one dropped go with a frame, untimed.
    public static long Refill(int n)
    {
        long micros = 0;
        for (int i = 0; i < n; i++)
        {
            Stopwatch watch = Stopwatch.StartNew();
            menu.SetMode(MenuTouchButton.TrainingMode);
            micros += Micros(watch);
            EngineHost.StepFrames(1);
        }
        return micros;
    }

    // The row copies one training refill makes (three of two slots, one of one), n times.
    public static long PlainInstantiate(int n)
    {
        long micros = 0;
        GameObject[] made = new GameObject[4];
        for (int i = 0; i < n; i++)
        {
            Stopwatch watch = Stopwatch.StartNew();
            for (int r = 0; r < made.Length; r++)
                made[r] = (GameObject)Object.Instantiate(populator.RowPrefabs[r == made.Length - 1 ? 1 : 0].gameObject);
            micros += Micros(watch);
            for (int r = 0; r < made.Length; r++) Object.Destroy(made[r]);
            EngineHost.StepFrames(1);
        }
        return micros;
    }

    // The carousel of eight pages pressed at mid screen; with on false it is switched off.
    public static int StartDrag(int on)
    {
        EngineHost.LoadLevel("Carousel8");
        EngineHost.StepFrames(2);
        GameObject.Find("Carousel").GetComponent<SwipeCarousel>().enabled = on != 0;
        pointerX = Screen.width / 2f;
        EngineHost.Touch(0, TouchPhase.Began, new Vector2(pointerX, Screen.height / 2f), 1);
        EngineHost.StepFrames(2);
        return 0;
    }

    // One frame of the drag: the finger moves 4 pixels, turning at the screen's quarters.
    public static long Frames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            if (pointerX + step > Screen.width * 0.75f || pointerX + step < Screen.width * 0.25f) step = -step;
            pointerX += step;
            EngineHost.Touch(0, TouchPhase.Moved, new Vector2(pointerX, Screen.height / 2f), 1);
            EngineHost.StepFrames(1);
        }
        return Allocated() - before;
    }

    public static int EndDrag(int n)
    {
        EngineHost.Touch(0, TouchPhase.Ended, new Vector2(pointerX, Screen.height / 2f), 1);
        EngineHost.StepFrames(1);
        return 0;
    }
}
