// On a low-end device, frees the sounds of its children and removes its object.
using KorvaEngine;

public class LowEndAudioRemover : MonoBehaviour
{
    void Start()
    {
        if (!GameSettings.IsLowEndDevice()) return;
        Transform own = transform;
        for (int i = 0; i < own.childCount; ++i)
        {
            AudioSource source = own.GetChild(i).audio;
            if (source != null && source.clip != null) Object.Destroy(source.clip);
        }
        Object.Destroy(gameObject);
    }
}
