// Holds its first child's particle system paused from the start; scene controls play and pause
// it by message name.
using KorvaEngine;

public class ParticleSystemToggle : MonoBehaviour
{
    public Transform child;

    void Start()
    {
        child = transform.childCount > 0 ? transform.GetChild(0) : null;
        ParticleSystem system = System();
        if (system != null && !system.isPlaying) system.Pause();
    }

    public void PlayChild()
    {
        ParticleSystem system = System();
        if (system != null && !system.isPlaying) system.Play();
    }

    public void PauseChild()
    {
        ParticleSystem system = System();
        if (system != null && system.isPlaying) system.Pause();
    }

    ParticleSystem System()
    {
        return child != null ? child.GetComponent<ParticleSystem>() : null;
    }
}
