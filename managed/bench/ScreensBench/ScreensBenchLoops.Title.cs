// Loops of the screens around the campaign: the title's one-time start-up (the first in the
// process, then repeated) against the save manager's load alone; a later visit of the title
// against a plain screen's; the bytes of story scene frames once its texts are seen; and a
// registration and a redemption round trip through the reward screen against a bare request
// to the same loopback server (started here, as the tests start it).
using System;
using System.Collections;
using System.Diagnostics;
using System.IO;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;

public static partial class ScreensBenchLoops
{
    static long Micros(Stopwatch watch)
    {
        return watch.ElapsedTicks * 1000000L / Stopwatch.Frequency;
    }

    // Microseconds of the process's first start-up, before anything else has loaded its parts.
    public static long FirstStartUp(int n)
    {
        Stopwatch watch = Stopwatch.StartNew();
        StartupScreen.StartUpOnce();
        return Micros(watch);
    }

    public static long StartUpAgain(int n)
    {
        for (int i = 0; i < n; i++)
            StartupScreen.StartUpOnce();
        return 0;
    }

    public static long SaveLoadAlone(int n)
    {
        for (int i = 0; i < n; i++)
        {
            CloudSaveManager.Load();
            CloudSaveManager.LoadRoster();
        }
        return 0;
    }

    // One visit: the scene loaded and its first frame.
    public static long TitleVisit(int n)
    {
        SceneNavigator.AnalyticsStarted = true;
        for (int i = 0; i < n; i++)
        {
            EngineHost.LoadLevel(GameLiterals.MainMenuSceneName);
            EngineHost.StepFrames(1);
        }
        return 0;
    }

    public static long PlainScreenVisit(int n)
    {
        for (int i = 0; i < n; i++)
        {
            EngineHost.LoadLevel(GameLiterals.OptionsSceneName);
            EngineHost.StepFrames(1);
        }
        return 0;
    }

    // Bytes of n frames of the opening story once two frames have shown its texts.
    public static long StoryFrames(int n)
    {
        EngineHost.LoadLevel(GameLiterals.StoryOpeningSceneName);
        EngineHost.StepFrames(3);
        long before = Allocated();
        EngineHost.StepFrames(n);
        return Allocated() - before;
    }

    static Process rewardServer;
    static string rewardRoot;
    static RewardServerClient rewardClient;

    // The loopback reward server with fixed answers, and the reward screen on it.
    public static long StartRewardServer(int n)
    {
        if (rewardServer != null) return 0;
        string folder = Path.Combine(Path.GetTempPath(), "korva-reward-bench-" + Guid.NewGuid().ToString("N"));
        Directory.CreateDirectory(folder);
        string answers = Path.Combine(folder, "answers.json");
        File.WriteAllText(
            answers,
            "{\"/register\": \"KVREG1a2b3c4x\", \"/redeem\": \"REFUSED\", \"/bonus\": \"NO\", \"/redeemed\": \"NO\", \"/static\": \"KVREG1a2b3c4x\"}");
        string script = Path.Combine(Environment.GetEnvironmentVariable("KORVA_REWARD_SERVER_DIR"), "reward_server.py");
        ProcessStartInfo start = new ProcessStartInfo("/usr/bin/python3", "\"" + script + "\" \"" + answers + "\" \"" +
                                                                              Path.Combine(folder, "log.txt") + "\"");
        start.UseShellExecute = false;
        start.RedirectStandardInput = true;
        start.RedirectStandardOutput = true;
        rewardServer = Process.Start(start);
        rewardRoot = "http://127.0.0.1:" + rewardServer.StandardOutput.ReadLine();
        RewardCodes.RegisterAddress = rewardRoot + "/register?id=";
        RewardCodes.BonusAddress = rewardRoot + "/bonus?code=";
        RewardCodes.RedeemedAddress = rewardRoot + "/redeemed?code=";
        RewardCodes.RedeemAddress = rewardRoot + "/redeem?code=";
        SessionOptions.Reset();
        SessionOptions.RewardRegistered = true;
        SessionOptions.RewardCode = "0abcdef";
        SessionOptions.OwnCodeBonusReceived = SessionOptions.FriendCodeRedeemed = true;
        EngineHost.LoadLevel(GameLiterals.RewardCodeSceneName);
        EngineHost.StepFrames(1);
        rewardClient = UnityFind();
        return 0;
    }

    static RewardServerClient UnityFind()
    {
        return KorvaEngine.Object.FindObjectOfType(typeof(RewardServerClient)) as RewardServerClient;
    }

    public static long StopRewardServer(int n)
    {
        if (rewardServer == null) return 0;
        rewardServer.StandardInput.Close();
        if (!rewardServer.WaitForExit(10000)) rewardServer.Kill();
        rewardServer = null;
        return 0;
    }

    static void RunUntilAnswered()
    {
        while (rewardClient.RequestsRunning > 0)
            EngineHost.StepFrames(1);
    }

    // n registrations through the screen's own request and answer handling.
    public static long RegisterRoundTrips(int n)
    {
        MethodInfo register =
            typeof(RewardServerClient).GetMethod("Register", BindingFlags.Instance | BindingFlags.NonPublic);
        for (int i = 0; i < n; i++)
        {
            rewardClient.StartCoroutine(
                (IEnumerator) register.Invoke(rewardClient, new object[] { "0123456789abcdef0123456789abcdef" }));
            EngineHost.StepFrames(1);
            RunUntilAnswered();
        }
        return 0;
    }

    public static long RedeemRoundTrips(int n)
    {
        GameObject input = GameObject.Find("Friend Code");
        string typed = RewardCodes.DisplayCode("7777777");
        for (int i = 0; i < n; i++)
        {
            input.GetComponent<SpriteText>().SetText(typed);
            rewardClient.SubmitFriendCode();
            EngineHost.StepFrames(1);
            RunUntilAnswered();
        }
        return 0;
    }

    // The same GET of a fixed answer, waited for the same way.
    public static long BareRequests(int n)
    {
        for (int i = 0; i < n; i++)
        {
            WWW request = new WWW(rewardRoot + "/static");
            EngineHost.StepFrames(1);
            while (!request.isDone)
                EngineHost.StepFrames(1);
            if (request.text.Length != 13) throw new InvalidOperationException("the bare request got " + request.text);
        }
        return 0;
    }
}
