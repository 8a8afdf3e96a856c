// The controller object's relay of mission events. Only the arrival sound of a bonus unit is
// here yet.
using KorvaEngine;

public class MissionEventRelay : MonoBehaviour
{
    public AudioClip arrivalClip;
    public float arrivalVolume = 1f;
    public int arrivalSoundCount;

    // Plays the arrival clip at the origin with its set volume.
    public void PlayArrivalSound()
    {
        arrivalSoundCount++;
        if (arrivalClip != null) AudioSource.PlayClipAtPosition(arrivalClip, Vector3.zero, arrivalVolume);
    }
}
