// The message panel between waves: it pauses the game and shows the level's two counters and the
// wave number; its two buttons spawn a prefab at the effect marker, and closing it gives the
// controls and the game back.
using System.Globalization;
using KorvaEngine;

public class InGameMessageSpawner : MonoBehaviour
{
    public GameObject prefabA;
    public GameObject prefabB;
    public GameObject firstText;
    public GameObject secondText;
    public GameObject waveText;

    void Start()
    {
        PauseController.Pause();
        SetText(firstText, LevelSessionFlags.FirstCounter.ToString(CultureInfo.InvariantCulture));
        SetText(secondText, LevelSessionFlags.SecondCounter.ToString(CultureInfo.InvariantCulture));
        GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        GameFlowController flow = holder != null ? holder.GetComponent<GameFlowController>() : null;
        int wave = flow != null ? flow.round : 0;
        // A campaign mission's waves have no flow controller: the wave about to come is its own.
        MissionController mission =
            flow == null ? (MissionController)Object.FindObjectOfType(typeof(MissionController)) : null;
        if (mission != null) wave = mission.WaveMessageShown;
        SetText(waveText, LocalizedText.Get(GameLiterals.WaveLabelKey) + GameLiterals.WaveLabelSeparator +
                              wave.ToString(CultureInfo.InvariantCulture));
    }

    public void Close()
    {
        GameObject marker = GameObject.FindWithTag(GameLiterals.EffectMarkerTag);
        MenuController controls = marker != null ? marker.GetComponent<MenuController>() : null;
        if (controls != null) controls.ShowControls();
        TapRoute.ConsumeTap();
        PauseController.Resume();
        Destroy(gameObject);
    }

    // The results panel's retry takes the message away the same way.
    public void DismissMessage()
    {
        Close();
    }

    public void SpawnA()
    {
        SpawnAtMarker(prefabA);
    }

    public void SpawnB()
    {
        SpawnAtMarker(prefabB);
    }

    static void SpawnAtMarker(GameObject prefab)
    {
        GameObject marker = GameObject.FindWithTag(GameLiterals.EffectMarkerTag);
        if (marker != null && prefab != null) Instantiate(prefab, marker.transform.position, marker.transform.rotation);
    }

    static void SetText(GameObject holder, string text)
    {
        SpriteText label = holder != null ? holder.GetComponent<SpriteText>() : null;
        if (label != null) label.SetText(text);
    }
}
