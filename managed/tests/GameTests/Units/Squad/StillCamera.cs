// The squad's tests aim their taps from where the scene puts the main camera: the camera's follow
// is switched off before any of them runs (its behaviour stays for the tests that read it).
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Squad
{
    [SetUpFixture]
    public class StillCamera
    {
        [SetUp]
        public void HoldTheCamera()
        {
            if (!EngineHost.hasBundle) return;
            BattleCamera follow = Camera.main.GetComponent<BattleCamera>();
            if (follow != null) follow.enabled = false;
        }
    }
}
