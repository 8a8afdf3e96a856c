// A behaviour only the headless campaign run's results scene carries: when the scene starts it
// logs the time, whether the mission's bonus was paid and the analytics events sent so far; in
// its first frame, after the results screen settled the outcome, the campaign position and
// whether both save files were written.
using System.Collections.Generic;
using System.Runtime.InteropServices;
using KorvaEngine;

namespace GameTests.Missions
{
    public class ResultsProbe : MonoBehaviour
    {
        // What the analytics service received, as the plug-in stand-in of the player reports it.
        [DllImport("__Internal")] static extern int _korvaAnalyticsReceivedCount();
        [DllImport("__Internal")] static extern string _korvaAnalyticsReceived(int index);

        void Start()
        {
            List<string> names = new List<string>();
            for (int i = 0; i < _korvaAnalyticsReceivedCount(); i++)
            {
                System.Collections.Hashtable entry =
                    PlatformServices.JsonTextParser.DecodeDictionary(_korvaAnalyticsReceived(i));
                if ((string)entry["kind"] == "event") names.Add((string)entry["name"]);
            }
            Debug.Log(string.Format("results probe: t={0:F3} scene={1} bonus={2} events={3}", Time.time,
                                    Application.loadedLevelName, LevelStats.BonusAwarded,
                                    string.Join(",", names.ToArray())));
        }

        bool settledLogged;

        void Update()
        {
            if (settledLogged) return;
            settledLogged = true;
            Debug.Log(string.Format("results settled: level={0} step={1} highest={2} best={3} history={4} saved={5}",
                                    SceneNavigator.CurrentLevel, SceneNavigator.CampaignStep,
                                    SceneNavigator.HighestLevel, SceneNavigator.GetBestMission(0),
                                    string.Join(",", SceneNavigator.SceneHistory.ToArray()),
                                    System.IO.File.Exists(CloudSaveManager.ProgressPath()) &&
                                        System.IO.File.Exists(CloudSaveManager.RosterPath())));
        }
    }
}
