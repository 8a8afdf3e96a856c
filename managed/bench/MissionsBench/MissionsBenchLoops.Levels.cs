// Loops of the level scripts' per-frame checks and picks: a frame of the scripted first level's
// script while the mission runs (its squad-lost check) and a survival frame with its squad check
// due, against the squad tag lookup alone, in scenes of a given size; the random draws of the
// waves' distinct spawn points; the pulse chains of a followed HUD button toggled 1000 times.
using System;
using KorvaEngine;
using KorvaTestHost;

public static partial class MissionsBenchLoops
{
    static Action levelFrame;
    static Action survivalFrame;
    static SurvivalMission survival;
    static GameObject levelHolder;

    // The scene grown to n objects as for the tag searches, a squad of five, a level script
    // whose mission runs (in a step without a group check) and a survival mission with no wave due.
    public static long SetUpLevelChecks(int n)
    {
        Populate(n);
        if (levelHolder != null) return 0;
        for (int i = 0; i < 5; i++) new GameObject("Squad Member").tag = GameLiterals.SquadTag;
        levelHolder = new GameObject("Level Script");
        LevelSceneScript level = levelHolder.AddComponent<LevelSceneScript>();
        survival = levelHolder.AddComponent<SurvivalMission>();
        EngineHost.StepFrames(1);
        LevelStats.MissionRunning = true;
        level.Step = 0;
        survival.WaveTimer = 1e9f;
        levelFrame = Message(level, "Update");
        survivalFrame = Message(survival, "Update");
        return 0;
    }

    public static long LevelFrames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++) levelFrame();
        return Allocated() - before;
    }

    public static long SurvivalCheckFrames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            survival.CheckTimer = 0f;
            survivalFrame();
        }
        return Allocated() - before;
    }

    public static long SquadLookups(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++) sink += GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length;
        return Allocated() - before;
    }

    // Draws for n waves of 11 over 11 points (size 11) or of 10 over 12 points (size 12).
    public static long WaveDraws(int n)
    {
        int total = n >= 0 ? 11 : 10;
        int points = n >= 0 ? 11 : 12;
        int waves = Math.Abs(n);
        long draws = 0;
        for (int i = 0; i < waves; i++)
        {
            int d;
            WavePicks.Choose(total, points, out d);
            draws += d;
        }
        return draws;
    }

    // A followed HUD button disabled and enabled again n times, a frame for each change; then the
    // pulse phases started in the next 1.8 s of frames: two while one chain runs.
    public static long PulseTogglePhases(int n)
    {
        GameObject button = new GameObject("Followed Button");
        UIPushButton push = button.AddComponent<UIPushButton>();
        GameObject glow = GameObject.CreatePrimitive(PrimitiveShape.Plane);
        glow.renderer.material.mainTexture = (Texture)Resources.Load("korva-testhost/White");
        FadingLabel label = button.AddComponent<FadingLabel>();
        label.Glow = glow.transform;
        label.FollowButtonState = true;
        EngineHost.StepFrames(1);
        for (int i = 0; i < n; i++)
        {
            push.IsEnabled = false;
            EngineHost.StepFrames(1);
            push.IsEnabled = true;
            EngineHost.StepFrames(1);
        }
        long phases = 0;
        float last = label.FadeTimer;
        for (int frame = 0; frame < 54; frame++)
        {
            EngineHost.StepFrames(1);
            if (label.FadeTimer < last) phases++;
            last = label.FadeTimer;
        }
        UnityDestroy(button);
        UnityDestroy(glow);
        return phases;
    }

    static void UnityDestroy(GameObject o)
    {
        KorvaEngine.Object.Destroy(o);
    }
}
