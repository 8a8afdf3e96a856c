// Presses on the screens drawn with the engine's GUI as the player's finger gives them: a mouse
// press and release at a point in GUI pixels (from the top left) queued for the next frame's
// event pass; rectangles in fractions of the screen as the screens lay them out; the scene a
// press leads to; the game state the fixtures start from; and the stand-in journal.
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.ImmediateScreens
{
    public static class ScreenClicks
    {
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaPluginsJournalCount();
        [DllImport("__Internal")] static extern string _korvaPluginsJournalName(int index);

        static Event Mouse(EventType type, Vector2 at)
        {
            // The engine's Event has no setters for these; the host carries what the fields hold.
            Event e = new Event();
            const BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Instance;
            typeof(Event).GetField("m_Type", flags).SetValue(e, (int)type);
            typeof(Event).GetField("m_ClickCount", flags).SetValue(e, 1);
            typeof(Event).GetField("m_MousePosition", flags).SetValue(e, at);
            return e;
        }

        // A press and release at the point, handled within one frame.
        public static void Click(Vector2 at)
        {
            EngineHost.QueueGUIEvent(Mouse(EventType.MouseDown, at));
            EngineHost.QueueGUIEvent(Mouse(EventType.MouseUp, at));
            EngineHost.StepFrames(1);
        }

        public static Rect Fraction(float x, float y, float w, float h)
        {
            return new Rect(x * Screen.width, y * Screen.height, w * Screen.width, h * Screen.height);
        }

        public static Rect Exit(float rightInset)
        {
            return new Rect(Screen.width - rightInset * Screen.width, 0.8f * Screen.height, 0.1f * Screen.width,
                            0.1f * Screen.height);
        }

        public static Vector2 Centre(Rect r)
        {
            return new Vector2(r.x + r.width / 2, r.y + r.height / 2);
        }

        // One pixel left of the rectangle (right of it at the screen's left edge), at mid height.
        public static Vector2 JustOutside(Rect r)
        {
            return r.xMin >= 1 ? new Vector2(r.xMin - 1, r.y + r.height / 2)
                               : new Vector2(r.xMax + 1, r.y + r.height / 2);
        }

        public static void Open(string scene)
        {
            Assert.IsTrue(EngineHost.LoadLevel(scene), scene);
            EngineHost.StepFrames(1);
            Assert.AreEqual(scene, Application.loadedLevelName);
        }

        // The scene loaded within a few frames of a press (the current one when none is).
        public static string SceneAfter(string from)
        {
            for (int i = 0; i < 10 && Application.loadedLevelName == from; i++)
                EngineHost.StepFrames(1);
            return Application.loadedLevelName;
        }

        public static void ResetJournal()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaPluginsReset();
        }

        public static string[] Journal()
        {
            return Enumerable.Range(0, _korvaPluginsJournalCount()).Select(i => _korvaPluginsJournalName(i)).ToArray();
        }

        // "format width height" of an image file as ImageMagick reads it; "" when it cannot.
        public static string Identify(string path)
        {
            if (!File.Exists(path)) return "";
            ProcessStartInfo identify = new ProcessStartInfo("identify", "-format \"%m %w %h\" \"" + path + "\"");
            identify.UseShellExecute = false;
            identify.RedirectStandardOutput = true;
            identify.RedirectStandardError = true;
            Process run = Process.Start(identify);
            string answer = run.StandardOutput.ReadToEnd();
            run.StandardError.ReadToEnd();
            run.WaitForExit();
            return run.ExitCode == 0 ? answer.Trim() : "";
        }

        public static SoldierStorage.SoldierData Soldier(int id, float experience, int kills, bool dead)
        {
            SoldierStorage.SoldierData s = new SoldierStorage.SoldierData();
            s.id = id;
            s.name = "Soldier " + id;
            s.experience = experience;
            s.kills = kills;
            s.dead = dead;
            s.look = 1;
            return s;
        }

        // A fresh process's game data, so that the tests of one host process start alike.
        public static void FreshState()
        {
            PlayerPurchasedStuff.Init();
            foreach (PlayerPurchasedStuff.ItemType type in PlayerPurchasedStuff.RegisteredTypes)
                PlayerPurchasedStuff.Counts[type] = 0;
            PlayerPurchasedStuff.SpecialsHeld = 0;
            ItemPriceList.Build();
            PointCostList.Build();
            LevelTable.Fill();
            SoldierStorage.Roster = null;
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            PlayerMoney.Money = 0;
            CampaignProgress.Points = 0;
            SceneNavigator.CurrentLevel = 1;
            SceneNavigator.CampaignStep = 1;
            SceneNavigator.HighestLevel = 1;
            SceneNavigator.ReplayMode = false;
            SceneNavigator.SyncFromStartScreen = false;
            SceneNavigator.OverlayShown = false;
            SceneNavigator.ClearBestMissions();
            SceneNavigator.ClearHistory();
            NoticeFlags.Reset();
            LevelStats.Reset();
            LocalizedText.Load("en");
        }
    }
}
