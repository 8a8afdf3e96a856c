// The loading scene's behaviour: a random loading tip on the tip label, then, 1.5 s of game time
// after the scene's first frame, the pending level loads in the background.
using System.Collections;
using System.Globalization;
using KorvaEngine;

public class LevelLoadingScreen : MonoBehaviour
{
    public const float LoadDelay = 1.5f;
    public const int FirstTip = 1;
    public const int TipCount = 9;
    public const int ShortestShownTip = 6;  // characters; shorter tips leave the label's own text

    public AsyncOperation Load;
    public string TipText = "";
    public GameObject TipLabel;
    public bool Started;

    void Start()
    {
        PickTip();
        TipLabel = GameObject.Find(GameLiterals.TipLabelObjectName);
        if (TipText.Length < ShortestShownTip) return;
        TextHolder holder = TipLabel != null ? TipLabel.GetComponent<TextHolder>() : null;
        if (holder == null)
        {
            Debug.LogWarning(GameLiterals.MissingTipLabelWarning);
            return;
        }
        holder.text = TipText;
        holder.applied = false;
    }

    void Update()
    {
        if (Started) return;
        Started = true;
        StartCoroutine(LoadAfterDelay());
    }

    public void PickTip()
    {
        int tip = Random.Range(FirstTip, FirstTip + TipCount);
        TipText = LocalizedText.Get(GameLiterals.LoadingTipKeyPrefix + tip.ToString(CultureInfo.InvariantCulture));
        if (SceneNavigator.TutorialActive) TipText = LocalizedText.Get(GameLiterals.TutorialTipKey);
    }

    public IEnumerator LoadAfterDelay()
    {
        yield return new WaitForSeconds(LoadDelay);
        Load = Application.LoadLevelAsync(PendingLevel.Index);
        while (Load != null && !Load.isDone)
            yield return null;
    }
}
