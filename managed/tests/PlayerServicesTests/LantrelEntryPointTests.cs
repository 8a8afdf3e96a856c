// A game script's calls of the player-services SDK by name, as the squad game makes them: the
// native entry points are found in the process through [DllImport("__Internal")] and reach the
// SDK's public session API.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using NUnit.Framework;

namespace PlayerServicesTests
{
    // What korva-testhost shows of the SDK: recorded calls, waiting usage events, the log.
    public static class Probe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string Calls();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearCalls();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string UsageEvents();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetDebugLog(bool on);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LogText();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearLog();
    }

    // The script side: the game's pull-tab button.
    public static class LantrelButton
    {
        [DllImport("__Internal")] static extern void activateLantrelUI();
        [DllImport("__Internal")] static extern void deactivateLantrelUI();
        [DllImport("__Internal")] static extern int isLantrelUIActive();
        [DllImport("__Internal")] static extern void closeLantrelSession();

        public static void Open() { activateLantrelUI(); }
        public static void Close() { deactivateLantrelUI(); }
        public static bool IsOpen() { return isLantrelUIActive() != 0; }
        public static int IsOpenRaw() { return isLantrelUIActive(); }
        public static void EndSession() { closeLantrelSession(); }
    }

    [TestFixture]
    public class LantrelEntryPointTests
    {
        // The core's pull-tab operations among the recorded calls.
        static string PullTabCalls()
        {
            string calls = "";
            foreach (string line in Probe.Calls().Split('\n'))
                if (line.StartsWith("session.activateLantrelPullTab") ||
                    line.StartsWith("session.deactivateLantrelPullTab"))
                    calls += line + "\n";
            return calls;
        }

        [SetUp]
        public void Clear()
        {
            Probe.SetDebugLog(true);
            Probe.ClearCalls();
            Probe.ClearLog();
        }

        [Test]
        public void ThePullTabIsClosedBeforeAnyActivation()
        {
            Assert.AreEqual(0, LantrelButton.IsOpenRaw());
        }

        [Test]
        public void ActivationsReachThePullTabAndRecordUsage()
        {
            string before = Probe.UsageEvents();
            LantrelButton.Open();
            LantrelButton.Open();
            LantrelButton.Close();
            LantrelButton.EndSession();
            LantrelButton.Open();
            Assert.IsFalse(LantrelButton.IsOpen());
            string pullTab = "session.activateLantrelPullTabOn lantrelzorbane edge 0 closed 0\n";
            Assert.AreEqual(pullTab + pullTab + "session.deactivateLantrelPullTab\n" + pullTab,
                            PullTabCalls());
            Assert.AreEqual(before + "UI_START LANTRELZORBANE_PULLTAB\nUI_START LANTRELZORBANE_PULLTAB\n" +
                            "UI_START DEACTIVATED_PULLTAB\nUI_START LANTRELZORBANE_PULLTAB\n",
                            Probe.UsageEvents());
        }

        [Test]
        public void TraceLinesOnlyWithTheDebugLogOn()
        {
            LantrelButton.Open();
            LantrelButton.Close();
            LantrelButton.IsOpen();
            LantrelButton.EndSession();
            string log = Probe.LogText();
            StringAssert.Contains("--> activateLantrelZorbaneUI [screenEdge 0][closed 0]", log);
            StringAssert.Contains("--> deactivateLantrelUI", log);
            StringAssert.Contains("--> isLantrelUIActive", log);
            StringAssert.Contains("--> closeLantrelSession", log);

            Probe.SetDebugLog(false);
            Probe.ClearLog();
            LantrelButton.Open();
            LantrelButton.Close();
            LantrelButton.IsOpen();
            LantrelButton.EndSession();
            StringAssert.DoesNotContain("-->", Probe.LogText());
            StringAssert.Contains("session.deactivateLantrelPullTab", Probe.Calls());
        }
    }
}
