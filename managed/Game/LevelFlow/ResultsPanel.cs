// The survival level's results panel: off screen while the level is played, brought on with the
// score, the best score, a rank or the new-record text, the round reached and the time played;
// from it the player quits to the menu or retries the level in place.
using System.Collections;
using KorvaEngine;

public class ResultsPanel : MonoBehaviour
{
    public static readonly Vector3 ParkedPosition = new Vector3(99999, 99999, 99999);
    public const float SecondMarkGrowTime = 1.2f;
    public const float FirstMarkGrowTime = 1.4f;
    public const Tween.EasingKind SecondMarkEasing = (Tween.EasingKind)22;
    public const Tween.EasingKind FirstMarkEasing = (Tween.EasingKind)24;

    public Transform scoreText;
    public Transform bestText;
    public Transform newBestMarkA;
    public Transform newBestMarkB;
    public Transform rankText;
    public Transform roundText;
    public Transform timeText;
    public Transform content;
    public float startTime;
    public bool parked;

    // The panel frame: what moves on and off screen.
    Transform Frame()
    {
        return transform.parent != null ? transform.parent : transform;
    }

    void Start()
    {
        SetBadgeRenderers(false);
        startTime = Time.time;
    }

    void Update()
    {
        if (parked) return;
        Frame().localPosition = ParkedPosition;
        parked = true;
    }

    void SetBadgeRenderers(bool on)
    {
        if (content == null) return;
        foreach (string badgeName in new[] { GameLiterals.FirstBadgeName, GameLiterals.SecondBadgeName })
        {
            Transform badge = content.Find(badgeName);
            if (badge == null || badge.childCount == 0) continue;
            Renderer shown = badge.GetChild(0).renderer;
            if (shown != null) shown.enabled = on;
        }
    }

    MenuController Menu()
    {
        return content != null && content.parent != null ? content.parent.GetComponent<MenuController>() : null;
    }

    static void SetText(Transform textObject, string text)
    {
        SpriteText sprite = textObject != null ? textObject.GetComponent<SpriteText>() : null;
        if (sprite != null) sprite.SetText(text);
    }

    static void SetRenderer(Transform part, bool on)
    {
        if (part != null && part.renderer != null) part.renderer.enabled = on;
    }

    // The rank of a score that is no new best: 1 below 100000, 2 below 200000, 3 below 300000,
    // else 4.
    public static int RankOf(int score)
    {
        if (score < 100000) return 1;
        if (score < 200000) return 2;
        if (score < 300000) return 3;
        return 4;
    }

    // The time played as the panel shows it: whole seconds as minutes and two-digit seconds.
    public static string TimeText(float seconds)
    {
        int t = Mathf.FloorToInt(seconds);
        return GameLiterals.TimePrefix + string.Format(GameLiterals.TimeFormat, t / 60, t % 60);
    }

    public void Show()
    {
        Frame().localPosition = Vector3.zero;
        MenuController menu = Menu();
        if (menu != null) menu.OpenMenu();
        if (content != null)
        {
            foreach (Transform child in content)
                SetRenderer(child, true);
        }
        SetBadgeRenderers(true);

        if (LevelScore.UpdateBestScore())
        {
            SetRenderer(newBestMarkA, true);
            SetRenderer(newBestMarkB, true);
            if (newBestMarkB != null)
                Tween.LocalScaleFromArgs(newBestMarkB.gameObject,
                                         Tween.MakeArgs(Tween.Keys.X, 0f, Tween.Keys.Y, 0f, Tween.Keys.Duration,
                                                        SecondMarkGrowTime, Tween.Keys.Easing, SecondMarkEasing));
            if (newBestMarkA != null)
                Tween.LocalScaleFromArgs(newBestMarkA.gameObject,
                                         Tween.MakeArgs(Tween.Keys.X, 0f, Tween.Keys.Y, 0f, Tween.Keys.Duration,
                                                        FirstMarkGrowTime, Tween.Keys.Easing, FirstMarkEasing));
            SetText(rankText, LocalizedText.Get(GameLiterals.NewRecordKey));
        }
        else
        {
            if (newBestMarkA != null) newBestMarkA.localScale = new Vector3(0, 0, 1);
            if (newBestMarkB != null) newBestMarkB.localScale = new Vector3(0, 0, 1);
            SetText(rankText, LocalizedText.Get(GameLiterals.RankKeyPrefix + RankOf(LevelScore.Score)));
        }

        SetText(scoreText, GameUtility.GroupThousands(LevelScore.Score.ToString()));
        SetText(bestText, GameUtility.GroupThousands(LevelScore.BestScore.ToString()));
        GameObject flowObject = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        GameFlowController flow = flowObject != null ? flowObject.GetComponent<GameFlowController>() : null;
        if (flow != null) SetText(roundText, flow.GetRound().ToString());
        SetText(timeText, TimeText(Time.time - startTime));
    }

    public void Quit()
    {
        SceneNavigator.LoadScene(GameLiterals.MenuSceneName, 0.0f);
    }

    public void Retry()
    {
        MenuController menu = Menu();
        if (menu != null) menu.CloseMenu();
        TapRoute.ConsumeTap();
        parked = false;
        GameObject messageObject = GameObject.FindWithTag(GameLiterals.InGameMessageTag);
        InGameMessageSpawner message =
            messageObject != null ? messageObject.GetComponent<InGameMessageSpawner>() : null;
        if (message != null) message.DismissMessage();
        GameObject flowObject = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        GameFlowController flow = flowObject != null ? flowObject.GetComponent<GameFlowController>() : null;
        if (flow != null) flow.RestartLevel();
        GameObject facing = GameObject.FindWithTag(GameLiterals.CameraFacingTag);
        FaceCamera face = facing != null ? facing.GetComponent<FaceCamera>() : null;
        if (face != null) face.Face();
        startTime = Time.time;
    }
}
