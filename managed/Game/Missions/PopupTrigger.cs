// Asks once for a numbered information pop-up: when the mission starts, or when the first squad
// soldier walks into this object's trigger volume.
using KorvaEngine;

public class PopupTrigger : MonoBehaviour
{
    public bool Triggered;
    public int PopupIndex;
    public bool OnMissionStart;

    void Update()
    {
        if (!OnMissionStart || Triggered || !LevelStats.MissionRunning) return;
        Triggered = true;
        Fire(GameSettings.PopupStartDelay);
    }

    void OnTriggerEnter(Collider other)
    {
        if (OnMissionStart || Triggered || other.transform.tag != GameLiterals.SquadTag) return;
        Triggered = true;
        Fire(GameSettings.PopupTriggerDelay);
    }

    public void Fire(float delay)
    {
        if (!PopupRegistry.IsShown(PopupIndex)) PopupRegistry.Show(PopupIndex, true, true, delay);
    }
}
