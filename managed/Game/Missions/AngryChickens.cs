// The guarded-wave level: forty built-in waves of two creature kinds sent from the scene's wave
// spawn points every ten seconds (the last one repeating) while the guarded object stands; once
// it is destroyed the level gives way to the follow-up scene.
using KorvaEngine;

public class AngryChickens : MonoBehaviour
{
    public struct AngryChickenWave
    {
        public int Delay;  // seconds to the next wave
        public int Count1;
        public int Count2;

        public AngryChickenWave(int delay, int count1, int count2)
        {
            Delay = delay;
            Count1 = count1;
            Count2 = count2;
        }

        public int TotalCount()
        {
            return Count1 + Count2;
        }
    }

    public const int WaveCount = 40;

    public GameObject Guarded;
    public Transform Prefab1;
    public Transform Prefab2;
    public AngryChickenWave[] Waves;
    public SpawnPoint[] SpawnPoints;
    public bool KeepLevelOnLoss;
    public float WaveInterval;
    public float WaveTimer = 5.0f;
    public int WaveIndex;

    bool pointsReported;  // the scene's shortage of spawn points is logged once

    void Start()
    {
        Waves = new AngryChickenWave[WaveCount];
        BuildWaves();
        GameObject[] tagged = GameObject.FindGameObjectsWithTag(GameLiterals.GuardedWaveSpawnPointTag);
        SpawnPoints = new SpawnPoint[tagged.Length];
        for (int i = 0; i < tagged.Length; i++)
            SpawnPoints[i] = tagged[i].GetComponent<SpawnPoint>();
        WaveTimer = 2.0f;
    }

    public void BuildWaves()
    {
        int[] first = { 3, 4, 5, 6, 5, 6, 6, 6, 7, 8 };
        int[] second = { 0, 0, 1, 1, 2, 1, 2, 3, 2, 1 };
        for (int row = 0; row < WaveCount; row++)
        {
            int count1 = row < first.Length ? first[row] : 9;
            int count2 = row < first.Length ? second[row] : 0;
            if (row == 23 || row == 25) count2 = 1;
            if (row == 24) count2 = 2;
            Waves[row] = new AngryChickenWave(10, count1, count2);
        }
    }

    void Update()
    {
        if (Guarded == null)
        {
            OnGuardedLost();
            return;
        }
        if (WaveTimer > 0f)
        {
            WaveTimer -= Time.deltaTime;
            return;
        }
        SpawnWave();
        WaveTimer = WaveInterval;
    }

    public void SpawnWave()
    {
        AngryChickenWave wave = Waves[WaveIndex];
        int total = wave.Count1 + wave.Count2;
        int count = SpawnPoints != null ? SpawnPoints.Length : 0;
        WavePicks.ReportShortage(ref pointsReported, total, count);
        int[] picks = WavePicks.Choose(total, count);
        if (picks != null)
        {
            for (int k = 0; k < wave.Count1; k++) SpawnAt(picks[k], Prefab1);
            for (int k = 0; k < wave.Count2; k++) SpawnAt(picks[wave.Count1 + k], Prefab2);
        }
        WaveInterval = wave.Delay;
        if (WaveIndex < Waves.Length - 1) WaveIndex++;
    }

    public void OnGuardedLost()
    {
        if (!KeepLevelOnLoss) SceneNavigator.LoadScene(GameLiterals.GuardedLostSceneName);
    }

    void SpawnAt(int index, Transform prefab)
    {
        SpawnPoint point = SpawnPoints[index];
        if (point != null) point.Spawn(prefab);
    }
}
