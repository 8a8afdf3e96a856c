// A behaviour only the headless campaign loop runs carry, from the first mission on (it survives
// the scene loads): it gives the first mission a squad of two recruits; with loseMission set it destroys the squad half
// a second after it deployed, so the mission is lost. On the results scene it waits a second and continues; on the
// barracks it logs the squad and the money and starts the mission; on the next mission it logs its arrival.
using System.Linq;
using KorvaEngine;

namespace GameTests.Missions
{
    public class CampaignDriver : MonoBehaviour
    {
        public bool loseMission;
        bool squadKilled;
        float sceneStart;
        bool acted;

        // The squad the barracks would have built for the first mission: two recruits.
        void Awake()
        {
            Object.DontDestroyOnLoad(gameObject);
            SoldierStorage.SoldierData[] squad = new SoldierStorage.SoldierData[2];
            for (int i = 0; i < squad.Length; i++)
            {
                squad[i].id = i + 1;
                squad[i].name = "Recruit " + (i + 1);
                squad[i].look = i + 1;
                SoldierStorage.ApplyRankValues(ref squad[i]);
            }
            SoldierStorage.Roster = squad;
            // What the title screen sets up once a run.
            LevelStats.DirectStart = 0;
            LevelTable.Fill();
            PlayerPurchasedStuff.Init();
            ItemPriceList.Build();
            PointCostList.Build();
            LevelStats.RecordStartRanks();
        }

        void OnLevelWasLoaded(int level)
        {
            sceneStart = Time.time;
            acted = false;
            if (Application.loadedLevelName.StartsWith(GameLiterals.MissionScenePrefix) &&
                Application.loadedLevelName != GameLiterals.MissionScenePrefix + "01")
                Debug.Log(string.Format("campaign driver: next mission {0} at level {1} variant {2}",
                                        Application.loadedLevelName, SceneNavigator.CurrentLevel,
                                        LevelStats.SelectedMission));
        }

        void Update()
        {
            string scene = Application.loadedLevelName;
            if (loseMission && !squadKilled && LevelStats.MissionRunning && Time.time > 7.5f)
            {
                squadKilled = true;
                GameObject[] squad = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
                foreach (GameObject soldier in squad)
                {
                    SoldierIdentity identity = soldier.GetComponent<SoldierIdentity>();
                    if (identity != null) SoldierStorage.MarkDead(identity.soldierId);
                    Object.Destroy(soldier);
                }
                Debug.Log(string.Format("campaign driver: destroyed {0} soldiers at {1:F3}", squad.Length, Time.time));
            }
            if (acted || Time.time - sceneStart < 1.0f) return;
            if (scene == GameLiterals.ResultsSceneName)
            {
                acted = true;
                ResultsScreen results = Object.FindObjectOfType(typeof(ResultsScreen)) as ResultsScreen;
                Debug.Log(string.Format("campaign driver: results fallen={0} reserve={1} level={2}",
                                        SoldierStorage.Fallen.Count, SoldierStorage.Reserve.Count,
                                        SceneNavigator.CurrentLevel));
                Debug.Log("campaign driver: results money=" + PlayerMoney.Money);
                results.OnContinue();
            }
            else if (scene == GameLiterals.BarracksSceneName)
            {
                acted = true;
                SoldierStorage.SoldierData[] roster = SoldierStorage.Roster ?? new SoldierStorage.SoldierData[0];
                Debug.Log(string.Format(
                    "campaign driver: barracks level={0} squad={1} money={2}", SceneNavigator.CurrentLevel,
                    string.Join(",", roster.Select(s => s.id.ToString()).ToArray()), PlayerMoney.Money));
                (Object.FindObjectOfType(typeof(BarracksScreen)) as BarracksScreen).StartMission();
            }
        }
    }
}
