// The endless survival level: twenty built-in waves of five enemy kinds sent from the scene's
// spawn points on a timer (the last one repeating), and the results scene once no soldier of the
// squad is left.
using KorvaEngine;

public class SurvivalMission : MonoBehaviour
{
    public struct SurvivalEnemyWave
    {
        public int Delay;  // seconds until the wave after the next one
        public int Count1;
        public int Count2;
        public int Count3;
        public int Count4;
        public int Count5;

        public SurvivalEnemyWave(int delay, int count1, int count2, int count3, int count4, int count5)
        {
            Delay = delay;
            Count1 = count1;
            Count2 = count2;
            Count3 = count3;
            Count4 = count4;
            Count5 = count5;
        }

        public int Total()
        {
            return Count1 + Count2 + Count3 + Count4 + Count5;
        }
    }

    public const int WaveCount = 20;

    public Transform EnemyPrefab1;
    public Transform EnemyPrefab2;
    public Transform EnemyPrefab3;
    public Transform EnemyPrefab4;
    public Transform EnemyPrefab5;
    public SurvivalEnemyWave[] Waves;
    public EffectAtPosition[] SpawnPoints;
    public float CheckInterval = 1.0f;
    public float CheckTimer;
    public float WaveInterval;
    public float WaveTimer;
    public int CurrentWave;

    bool pointsReported;  // the scene's shortage of spawn points is logged once

    void Start()
    {
        Waves = new SurvivalEnemyWave[WaveCount];
        BuildWaves();
        GameObject[] tagged = GameObject.FindGameObjectsWithTag(GameLiterals.SurvivalSpawnPointTag);
        SpawnPoints = new EffectAtPosition[tagged.Length];
        for (int i = 0; i < tagged.Length; i++)
            SpawnPoints[i] = tagged[i].GetComponent<EffectAtPosition>();
        CheckTimer = 0.5f;
        WaveTimer = 0f;
    }

    public void BuildWaves()
    {
        Waves[0] = new SurvivalEnemyWave(5, 4, 0, 0, 0, 0);
        Waves[1] = new SurvivalEnemyWave(15, 3, 0, 1, 1, 0);
        Waves[2] = new SurvivalEnemyWave(15, 2, 1, 1, 0, 0);
        Waves[3] = new SurvivalEnemyWave(15, 5, 0, 0, 0, 0);
        Waves[4] = new SurvivalEnemyWave(15, 5, 1, 0, 0, 0);
        Waves[5] = new SurvivalEnemyWave(15, 2, 1, 3, 0, 0);
        Waves[6] = new SurvivalEnemyWave(15, 2, 2, 4, 0, 0);
        Waves[7] = new SurvivalEnemyWave(15, 2, 0, 0, 1, 0);
        Waves[8] = new SurvivalEnemyWave(15, 1, 0, 1, 0, 1);
        Waves[9] = new SurvivalEnemyWave(15, 3, 0, 1, 1, 0);
        Waves[10] = new SurvivalEnemyWave(15, 0, 3, 2, 0, 0);
        Waves[11] = new SurvivalEnemyWave(15, 0, 1, 4, 0, 1);
        Waves[12] = new SurvivalEnemyWave(15, 0, 0, 0, 1, 1);
        Waves[13] = new SurvivalEnemyWave(15, 0, 4, 0, 0, 0);
        Waves[14] = new SurvivalEnemyWave(15, 0, 1, 6, 0, 0);
        Waves[15] = new SurvivalEnemyWave(15, 0, 0, 3, 1, 1);
        Waves[16] = new SurvivalEnemyWave(15, 0, 3, 0, 0, 2);
        Waves[17] = new SurvivalEnemyWave(15, 0, 1, 3, 1, 1);
        Waves[18] = new SurvivalEnemyWave(15, 0, 4, 3, 0, 0);
        Waves[19] = new SurvivalEnemyWave(15, 2, 2, 2, 2, 2);
    }

    void Update()
    {
        if (CheckTimer > 0f)
        {
            CheckTimer -= Time.deltaTime;
        }
        else
        {
            CheckTimer = CheckInterval;
            if (GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length == 0) EndSurvival();
        }
        if (WaveTimer > 0f)
        {
            WaveTimer -= Time.deltaTime;
        }
        else
        {
            WaveTimer = WaveInterval;
            SpawnWave();
        }
    }

    public void SpawnWave()
    {
        SurvivalEnemyWave wave = Waves[CurrentWave];
        int[] picks = PickPoints(wave.Total());
        if (picks != null)
        {
            int next = 0;
            next = Send(EnemyPrefab1, wave.Count1, picks, next);
            next = Send(EnemyPrefab2, wave.Count2, picks, next);
            next = Send(EnemyPrefab3, wave.Count3, picks, next);
            next = Send(EnemyPrefab4, wave.Count4, picks, next);
            Send(EnemyPrefab5, wave.Count5, picks, next);
        }
        WaveInterval = wave.Delay;
        if (CurrentWave < Waves.Length - 1) CurrentWave++;
    }

    public void EndSurvival()
    {
        SceneNavigator.LoadScene(GameLiterals.ResultsSceneName);
    }

    int[] PickPoints(int total)
    {
        int count = SpawnPoints != null ? SpawnPoints.Length : 0;
        WavePicks.ReportShortage(ref pointsReported, total, count);
        return WavePicks.Choose(total, count);
    }

    int Send(Transform prefab, int count, int[] picks, int next)
    {
        for (int k = 0; k < count; k++, next++)
        {
            EffectAtPosition point = SpawnPoints[picks[next]];
            if (point != null) point.SpawnPrefab(prefab);
        }
        return next;
    }
}
