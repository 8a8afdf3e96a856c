// What the pickups share: the collector tests, the level's hint popup and flow controller, and
// the sound and effect of a collection.
using KorvaEngine;

public static class PickupSupport
{
    // A squad soldier by tag (health pickups, collectibles A and D).
    public static bool IsSquadByTag(Collider other)
    {
        return other != null && other.transform.tag == GameLiterals.SquadTag;
    }

    // A squad soldier by its soldier component (bonus pickups, collectibles B and C).
    public static bool IsSquadSoldier(Collider other)
    {
        return other != null && other.transform.GetComponent<SquadSoldier>() != null;
    }

    public static void ShowHint(GameObject hud, int hint, Vector3 at)
    {
        HintPopup popup = hud != null ? hud.GetComponent<HintPopup>() : null;
        if (popup != null) popup.ShowAt(hint, GameSettings.HintDisplayTime, at.x, at.y, at.z, 0, 0);
    }

    public static GameFlowController FlowController()
    {
        GameObject mission = UnitBase.FindTagged(GameLiterals.FlowControllerTag);
        return mission != null ? mission.GetComponent<GameFlowController>() : null;
    }

    public static LevelSceneScript LevelScript()
    {
        GameObject mission = UnitBase.FindTagged(GameLiterals.FlowControllerTag);
        return mission != null ? mission.GetComponent<LevelSceneScript>() : null;
    }

    public static bool InTutorialLevel()
    {
        return Application.loadedLevelName == GameLiterals.ScriptedFirstSceneName;
    }

    // The pickup sound is played where the listener is, the main camera, so it is heard at its
    // full volume wherever in the level the pickup lay.
    public static void PlaySound(AudioClip clip)
    {
        if (clip == null) return;
        Camera main = Camera.main;
        Vector3 at = main != null ? main.transform.position : Vector3.zero;
        AudioSource.PlayClipAtPosition(clip, at, 1.0f);
    }

    public static Transform SpawnEffect(Transform prefab, Vector3 at, Quaternion rotation)
    {
        return prefab != null ? (Transform)Object.Instantiate(prefab, at, rotation) : null;
    }

    // The end of a collectible's collection: its sound and its effect where it lay.
    public static void FinishCollection(MonoBehaviour pickup, AudioClip sound, Transform effectPrefab)
    {
        Transform self = pickup.transform;
        PlaySound(sound);
        SpawnEffect(effectPrefab, self.position, self.rotation);
    }
}
