// A waypoint marker of the scripted first level: a trigger volume whose glow emits while the
// marker is on; the first thing entering it while it is on moves the tutorial on and opens the
// marker's barrier.
using KorvaEngine;

public class EmitterToggle : MonoBehaviour
{
    public GameObject BarrierHolder;
    public GameObject Glow;
    public bool On;
    public bool Used;
    public bool Enabled = true;  // a scene setting the marker does not read

    public void TurnOn()
    {
        if (On) return;
        On = true;
        SetEmit(true);
    }

    public void TurnOff()
    {
        if (!On) return;
        On = false;
        SetEmit(false);
    }

    void OnTriggerEnter(Collider other)
    {
        if (!On || Used) return;
        Used = true;
        GameObject mission = GameObject.FindGameObjectWithTag(GameLiterals.FlowControllerTag);
        LevelSceneScript level = mission != null ? mission.GetComponent<LevelSceneScript>() : null;
        if (level != null) level.NextStep();
        if (BarrierHolder != null)
        {
            AnimatedBarrier barrier = BarrierHolder.GetComponent<AnimatedBarrier>();
            if (barrier != null) barrier.Open();
        }
    }

    void SetEmit(bool emit)
    {
        if (Glow == null) return;
        ParticleEmitter emitter = Glow.particleEmitter;
        if (emitter != null) emitter.emit = emit;
    }
}
