// A behaviour only the read-back run's scene carries: a fresh player process loads the two save
// files the campaign run's results screen wrote and logs what they hold.
using KorvaEngine;

namespace GameTests.Missions
{
    public class ReadBackProbe : MonoBehaviour
    {
        void Start()
        {
            bool progress = CloudSaveManager.Load();
            bool roster = CloudSaveManager.LoadRoster();
            Debug.Log(string.Format(
                "read back: progress={0} roster={1} level={2} step={3} highest={4} best={5} reserve={6} squad={7}",
                progress, roster, SceneNavigator.CurrentLevel, SceneNavigator.CampaignStep, SceneNavigator.HighestLevel,
                SceneNavigator.GetBestMission(0), SoldierStorage.Reserve.Count,
                SoldierStorage.Roster != null ? SoldierStorage.Roster.Length : -1));
        }
    }
}
