// Plays a random spoken reaction a moment after a squad soldier dies, while soldiers are left,
// and keeps the list of names new recruits get: they are handed out in list order from the
// number of soldiers the player has ever had, wrapping around.
using System.Collections;
using KorvaEngine;

public class SquadDeathVoice : MonoBehaviour
{
    public Transform voice;
    public AudioClip[] reactionClips = new AudioClip[0];
    public float reactionDelay = 0.5f;

    static string[] recruitNames = new string[0];
    static int recruitNameCounter;

    void Start()
    {
        if (voice == null) return;
        voice = (Transform)Object.Instantiate(voice, transform.position, voice.rotation);
        voice.parent = transform;
        AudioSource source = voice.audio;
        if (source == null) return;
        source.playOnAwake = false;
        source.Pause();
    }

    // A death while the voice speaks starts no second reaction.
    public void OnSquadMemberDied()
    {
        if (voice == null || voice.audio == null || voice.audio.isPlaying) return;
        StartCoroutine(PlayReactionAfter(reactionDelay));
    }

    public IEnumerator PlayReactionAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (UnitBase.FindTagged(GameLiterals.SquadTag) == null || voice == null) yield break;
        AudioSource source = voice.audio;
        if (source == null) yield break;
        if (reactionClips != null && reactionClips.Length > 0) source.clip = GameUtility.PickClip(reactionClips);
        source.Play();
    }

    // The counter starts at the number of soldiers the player has ever had; the names are the
    // localised list split at single spaces.
    public static void InitRecruitNames()
    {
        recruitNameCounter = SoldierStorage.GetTotalSoldierCount();
        recruitNames = LocalizedText.Get(GameLiterals.RecruitNamesKey).Split(' ');
    }

    public static string NextRecruitName()
    {
        string name = RecruitNameAt(recruitNameCounter);
        recruitNameCounter++;
        return name;
    }

    public static string RecruitNameAt(int index)
    {
        int count = recruitNames.Length;
        return count == 0 ? "" : recruitNames[((index % count) + count) % count];
    }

    public static int RecruitNameCounter()
    {
        return recruitNameCounter;
    }
}
