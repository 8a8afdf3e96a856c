// Frames of the HUD behaviours that run every frame of a level: the money display and the rolling
// counter (with money that changes every frame, their busiest case) and the orientation watcher
// with the touch input's mouse state; the reference is the same frame without them.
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
        AddRollingCounter();
        EngineHost.StepFrames(2);
        // The display's digits and plate are scene objects of their own.
        foreach (Transform digit in display.digits) objects.Add(digit.gameObject);
        objects.Add(display.plateTemplate.gameObject);
        return n;
    }

    // Ten digits, each 6 x 8 texels with an advance of 7, in a 64 x 64 atlas.
    static string DigitFont()
    {
        string text =
            "info face=\"Digits\" size=10\ncommon lineHeight=12 base=8 scaleW=64 scaleH=64 pages=1\nchars count=10\n";
        for (int d = 0; d < 10; d++)
            text += "char id=" + (48 + d) + " x=" + 6 * d + " y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\n";
        return text;
    }

    const string kLabelShader =
        "Shader \"Bench/Label\" {\n  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n  SubShader { Pass {\n" +
        "    BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n" +
        "    SetTexture [_MainTex] { combine texture * primary } } }\n}\n";

    // The counter under a display parent, its eight amount digits and two point digits as texts.
    static void AddRollingCounter()
    {
        BitmapFont font = BitmapFont.FromText(DigitFont(), "digits");
        Material material = new Material(kLabelShader);
        material.mainTexture = new Texture2D(64, 64);
        GameObject display = new GameObject("Counter Display");
        objects.Add(display);
        GameObject holder = new GameObject("Counter");
        holder.transform.parent = display.transform;
        holder.active = false;
        RollingCounter counter = holder.AddComponent<RollingCounter>();
        counter.amountDigits = new SpriteText[8];
        counter.pointDigits = new SpriteText[2];
        for (int i = 0; i < 10; i++)
        {
            GameObject digit = new GameObject("Digit " + i);
            digit.transform.parent = display.transform;
            digit.AddComponent<MeshFilter>();
            digit.AddComponent<MeshRenderer>();
            SpriteText text = digit.AddComponent<SpriteText>();
            text.text = "";
            text.SetFont(font, material);
            if (i < 8) counter.amountDigits[i] = text;
            else counter.pointDigits[i - 8] = text;
        }
        holder.active = true;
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
