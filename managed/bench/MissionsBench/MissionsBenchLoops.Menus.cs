// Loops of the in-mission menus on the generated mission template: frames with the support menu
// open over the paused game (its six list entries refreshing) against frames with it closed;
// running frames with the game's behaviours switched off, and the collections of 600 running
// frames; the frames from opening to the panel at rest and from closing to the resume; and the currency
// panel's and the menu controller's updates when nothing changed, against empty updates.
using System;
using KorvaEngine;
using KorvaTestHost;

public static partial class MissionsBenchLoops
{
    static InGameMenu supportMenu;
    static Action currencyUpdate;
    static Action controlsUpdate;
    static Action idleUpdate;
    static Action[] entryUpdates;
    static readonly System.Collections.Generic.List<MonoBehaviour> switchedOff =
        new System.Collections.Generic.List<MonoBehaviour>();

    // Runs last: it loads the first mission in place of the scene the other loops grew.
    public static long SetUpSupportMenu(int n)
    {
        SwitchBehavioursBackOn();
        if (supportMenu != null) return 0;
        PauseController.Resume();
        ItemPriceList.Build();
        EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex);
        LevelStats.MissionRunning = true;
        EngineHost.StepFrames(3);
        for (int i = 0; i < 2; i++) new GameObject("Squad Member").tag = GameLiterals.SquadTag;
        supportMenu = GameObject.Find(GameLiterals.SupportMenuObjectName).GetComponent<InGameMenu>();
        currencyUpdate = Message((CurrencyPanel)UnityObjectOf(typeof(CurrencyPanel)), "Update");
        controlsUpdate = Message((MenuController)UnityObjectOf(typeof(MenuController)), "Update");
        idleUpdate = Message(new GameObject("Idle").AddComponent<IdleBehaviour>(), "Update");
        KorvaEngine.Object[] entries = KorvaEngine.Object.FindObjectsOfType(typeof(SupportListEntry));
        entryUpdates = new Action[entries.Length];
        for (int i = 0; i < entries.Length; i++) entryUpdates[i] = Message((SupportListEntry)entries[i], "Update");
        EngineHost.StepFrames(2);
        return 0;
    }

    static KorvaEngine.Object UnityObjectOf(Type type)
    {
        return KorvaEngine.Object.FindObjectOfType(type);
    }

    static int StepUntil(Func<bool> done)
    {
        int frames = 0;
        while (!done() && frames < 300)
        {
            EngineHost.StepFrames(1);
            frames++;
        }
        return frames;
    }

    // Frames from opening the menu until the panel rests at its shown place (within a thousandth
    // of its travel: the slide's last step can land a rounding short of it); the animator marks
    // itself open on the frame after, once the slide's time is past its length.
    public static long OpenToRestFrames(int n)
    {
        if (supportMenu.open) CloseToResumeFrames(0);
        MenuSlideAnimator slide = supportMenu.slideAnimator;
        Transform panel = slide.transform.parent;
        float tolerance = 0.001f * Mathf.Abs(slide.shownY - slide.hiddenY);
        supportMenu.Open();
        long frames = StepUntil(() => slide.open || Mathf.Abs(panel.localPosition.y - slide.shownY) <= tolerance);
        StepUntil(() => slide.open);
        return frames;
    }

    // Frames from closing the menu until the game runs again.
    public static long CloseToResumeFrames(int n)
    {
        if (!supportMenu.open) OpenToRestFrames(0);
        supportMenu.Close();
        return StepUntil(() => !PauseController.IsPaused());
    }

    public static long MenuOpenFrames(int n)
    {
        if (!supportMenu.open) OpenToRestFrames(0);
        long before = Allocated();
        for (int i = 0; i < n; i++) EngineHost.StepFrames(1);
        return Allocated() - before;
    }

    public static long MenuClosedFrames(int n)
    {
        if (supportMenu.open) CloseToResumeFrames(0);
        long before = Allocated();
        for (int i = 0; i < n; i++) EngineHost.StepFrames(1);
        return Allocated() - before;
    }

    // The same running frames with every game behaviour of the mission switched off (the engine's
    // own work and the rendering alone). The switch happens in the set-up, outside the measured
    // frames; the next set-up of the support menu switches them on again.
    public static long SetUpBehaviourlessFrames(int n)
    {
        SetUpSupportMenu(0);
        if (supportMenu.open) CloseToResumeFrames(0);
        foreach (KorvaEngine.Object o in KorvaEngine.Object.FindObjectsOfType(typeof(MonoBehaviour)))
        {
            MonoBehaviour behaviour = o as MonoBehaviour;
            if (behaviour == null || !behaviour.enabled) continue;
            behaviour.enabled = false;
            switchedOff.Add(behaviour);
        }
        return 0;
    }

    public static long BehaviourlessFrames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++) EngineHost.StepFrames(1);
        return Allocated() - before;
    }

    static void SwitchBehavioursBackOn()
    {
        // What destroyed itself meanwhile (a finished effect) stays gone.
        foreach (MonoBehaviour behaviour in switchedOff)
            if (behaviour != null) behaviour.enabled = true;
        switchedOff.Clear();
    }

    // Collections of the youngest generation during n running frames.
    public static long RunningFrameCollections(int n)
    {
        if (supportMenu.open) CloseToResumeFrames(0);
        int collections = GC.CollectionCount(0);
        for (int i = 0; i < n; i++) EngineHost.StepFrames(1);
        return GC.CollectionCount(0) - collections;
    }

    public static long IdleCurrencyAndCharges(int n)
    {
        if (supportMenu.open) CloseToResumeFrames(0);
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            currencyUpdate();
            controlsUpdate();
        }
        return Allocated() - before;
    }

    // The six list entries' updates of a paused frame with the menu open, against as many empty
    // updates.
    public static long EntryUpdates(int n)
    {
        if (!supportMenu.open) OpenToRestFrames(0);
        long before = Allocated();
        for (int i = 0; i < n; i++)
            for (int k = 0; k < entryUpdates.Length; k++) entryUpdates[k]();
        return Allocated() - before;
    }

    public static long SixEmptyUpdates(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            for (int k = 0; k < 6; k++) idleUpdate();
        return Allocated() - before;
    }

    public static long TwoEmptyUpdates(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            idleUpdate();
            idleUpdate();
        }
        return Allocated() - before;
    }
}
