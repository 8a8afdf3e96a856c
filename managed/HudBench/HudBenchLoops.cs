// Frames of the HUD behaviours that run every frame of a level: the money display (with money
// that changes every frame, its busiest case) and the orientation watcher with the touch
// input's mouse state; the reference is the same frame without them.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

public static class HudBenchLoops
{
    static readonly List<GameObject> objects = new List<GameObject>();
    static Func<long> allocated;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    static void Clear()
    {
        foreach (GameObject o in objects) KorvaEngine.Object.Destroy(o);
        objects.Clear();
        EngineHost.StepFrames(1);
    }

    public static int SetupHud(int n)
    {
        Clear();
        GameObject plate = new GameObject("Money Plate");
        GUITexture template = plate.AddComponent<GUITexture>();
        template.enabled = false;
        objects.Add(plate);
        GameObject money = new GameObject("Money");
        MoneyDisplay display = money.AddComponent<MoneyDisplay>();
        display.plateTemplate = template;
        display.anchorX = 0.5f;
        objects.Add(money);
        objects.Add(new GameObject("Watcher"));
        objects[2].AddComponent<OrientationWatcher>();
        EngineHost.StepFrames(2);
        // The display's digits and plate are scene objects of their own.
        foreach (Transform digit in display.digits) objects.Add(digit.gameObject);
        objects.Add(display.plateTemplate.gameObject);
        return n;
    }

    public static int SetupEmpty(int n)
    {
        Clear();
        return 0;
    }

    // One frame, the money changed before it; the bytes the scripts allocated.
    public static long Frames(int count)
    {
        long before = Allocated();
        for (int i = 0; i < count; i++)
        {
            PlayerMoney.Money = (PlayerMoney.Money + 1234567) % 100000000;
            EngineHost.StepFrames(1);
        }
        return Allocated() - before;
    }
}
