// A behaviour only the headless campaign run's results scene carries: when the scene starts it
// logs the time, whether the mission's bonus was paid and the analytics events sent so far.
using System.Linq;
using KorvaEngine;

namespace GameTests.Missions
{
    public class ResultsProbe : MonoBehaviour
    {
        void Start()
        {
            Debug.Log(string.Format("results probe: t={0:F3} scene={1} bonus={2} events={3}", Time.time,
                                    Application.loadedLevelName, LevelStats.BonusAwarded,
                                    string.Join(",", AnalyticsRecorder.events.Select(e => e.name).ToArray())));
        }
    }
}
