// Kept across scene loads: on its start and whenever one of the two menu scenes loads it asks
// the reward server whether the own code's bonus has come through, and leaves it pending for the
// barracks to pay.
using System.Collections;
using KorvaEngine;

public class RewardBonusWatcher : MonoBehaviour
{
    public string OwnCode = GameLiterals.DefaultRewardCode;
    public bool Registered;
    public bool OwnBonusReceived;
    bool duplicate;

    // Every visit of the title brings its own copy: only the first one is kept, or each copy
    // would ask again on every menu load.
    void Awake()
    {
        foreach (Object other in Object.FindObjectsOfType(typeof(RewardBonusWatcher)))
            if (other != this)
            {
                duplicate = true;
                Object.Destroy(gameObject);
                return;
            }
        Object.DontDestroyOnLoad(gameObject);
    }

    void Start()
    {
        if (!duplicate) Check();
    }

    void OnLevelWasLoaded(int level)
    {
        string scene = Application.loadedLevelName;
        if (!duplicate && (scene == GameLiterals.MainMenuSceneName || scene == GameLiterals.MenuSceneName)) Check();
    }

    public void Check()
    {
        Registered = SessionOptions.RewardRegistered;
        if (Registered)
        {
            OwnBonusReceived = SessionOptions.OwnCodeBonusReceived;
            OwnCode = SessionOptions.RewardCode;
        }
        if (Registered && !OwnBonusReceived) StartCoroutine(AskOwnBonus(OwnCode));
    }

    IEnumerator AskOwnBonus(string code)
    {
        WWW request = new WWW(RewardCodes.BonusAddress + System.Uri.EscapeDataString(code));
        yield return request;
        if (!RewardCodes.TakeOwnBonusAnswer(request)) yield break;
        OwnBonusReceived = true;
        SessionOptions.PendingRewardBonus = true;
        CloudSaveManager.Save();
    }
}
