// The unit tests draw from Random (aim spread, loot, spawn picks): one seed for the whole run, so a
// failure replays the same way.
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [SetUpFixture]
    public class UnitsSeed
    {
        public const int Seed = 126;

        [SetUp]
        public void SeedTheRun()
        {
            EngineHost.Seed(Seed);
        }
    }
}
