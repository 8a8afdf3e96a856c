// Keeps its audio source in step with its particle emitter: stopped when the emitter stops,
// playing while it emits, and paused while the game is paused.
using KorvaEngine;

public class EmitterSound : MonoBehaviour
{
    void Update()
    {
        AudioSource source = audio;
        if (source == null) return;
        if (PauseController.paused)
        {
            source.Pause();
            return;
        }
        ParticleEmitter emitter = particleEmitter;
        if (source.isPlaying)
        {
            if (emitter != null && !emitter.emit) source.Stop();
        }
        else if (emitter != null && emitter.emit)
        {
            source.Play();
        }
    }
}
