// A story scene between parts of the campaign: an animated set piece framed wide-screen by two
// black bars, the camera moved so the piece fills the screen's width, and the scene's numbered
// title and body texts. It ends once the set piece's clip has played, or earlier on a touch or
// key after the first second, with the barracks (or, after the ending, the post-ending scene).
using System.Collections;
using KorvaEngine;

public class StoryScreen : MonoBehaviour
{
    public const float SkipAfter = 1.0f;
    // π / 180 in single precision, as the fit is computed.
    public const float DegreesToRadians = 0.017453292f;

    public GameObject BarPrefab;
    public GUITexture TopBar;
    public GUITexture BottomBar;
    public Collider FitTarget;
    public Animation AnimatedObject;
    public float AspectRatio = 2.39f;
    public int TextNumber = 1;
    public bool TitleApplied;
    public bool BodyApplied;
    public bool Continued;

    string TitleKey
    {
        get {
            return GameLiterals.StoryTitleKeyPrefix +
                   TextNumber.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }
    }

    string BodyKey
    {
        get {
            return GameLiterals.StoryBodyKeyPrefix +
                   TextNumber.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }
    }

    static SpriteText TextChild(string child)
    {
        GameObject root = GameObject.Find(GameLiterals.StoryTextRootName);
        if (root == null) return null;
        Transform found = root.transform.FindChildNamed(child);
        return found != null ? found.GetComponent<SpriteText>() : null;
    }

    // The two bars' pixel insets on a W x H screen: each 20 pixels wider than the screen and as
    // high as leaves a picture of the aspect ratio between them (plus 10 pixels of overlap), the
    // top one reaching 5 pixels past the top edge.
    public static Rect TopBarInset(float width, float height, float aspect)
    {
        float w = width + 20f;
        float h = (height - w / aspect) * 0.5f + 10f;
        return new Rect(-w / 2f, height / 2f - h + 5f, w, h);
    }

    public static Rect BottomBarInset(float width, float height, float aspect)
    {
        Rect top = TopBarInset(width, height, aspect);
        return new Rect(top.x, -height / 2f - 5f, top.width, top.height);
    }

    // How far the camera moves along z so that 0.9 of the target's width fills the screen width
    // (the field of view is vertical, in degrees).
    public static float FitShift(float targetWidth, float fieldOfView, float width, float height, float currentDistance)
    {
        float half = targetWidth * 0.5f * 0.9f;
        float required = half / (float)System.Math.Tan(fieldOfView * DegreesToRadians * 0.5f) * (height / width);
        return required - currentDistance;
    }

    void Start()
    {
        float width = Screen.width, height = Screen.height;
        SpriteText title = TextChild(GameLiterals.StoryTitleChildName);
        if (title != null) title.SetText(LocalizedText.Get(TitleKey));
        SpriteText body = TextChild(GameLiterals.StoryBodyChildName);
        if (body != null) body.SetText(LocalizedText.Get(BodyKey));
        if (BarPrefab != null)
        {
            Vector3 centre = new Vector3(0.5f, 0.5f, 0f);
            TopBar = ((GameObject)Object.Instantiate(BarPrefab, centre, BarPrefab.transform.rotation)).guiTexture;
            BottomBar = ((GameObject)Object.Instantiate(BarPrefab, centre, BarPrefab.transform.rotation)).guiTexture;
            TopBar.pixelInset = TopBarInset(width, height, AspectRatio);
            BottomBar.pixelInset = BottomBarInset(width, height, AspectRatio);
        }
        if (FitTarget != null && Camera.main != null)
        {
            Vector3 own = transform.position;
            float current = Vector3.Distance(own, FitTarget.transform.position);
            float shift = FitShift(FitTarget.bounds.size.x, Camera.main.fieldOfView, width, height, current);
            transform.position = new Vector3(own.x, own.y, own.z - shift);
        }
        AnimationState clip = AnimatedObject != null ? AnimatedObject[GameLiterals.StoryClip] : null;
        StartCoroutine(ContinueAfter(clip != null ? clip.length : 0f));
    }

    public IEnumerator ContinueAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        Continue();
    }

    void Update()
    {
        if (!TitleApplied) TitleApplied = Reapply(GameLiterals.StoryTitleChildName, TitleKey);
        if (!BodyApplied) BodyApplied = Reapply(GameLiterals.StoryBodyChildName, BodyKey);
        if (Time.timeSinceLevelLoad > SkipAfter && (Input.touchCount > 0 || Input.anyKey) && !Continued)
            Continue();
    }

    // The sprite text takes a text only once its font is ready: it is set again until it shows.
    static bool Reapply(string child, string key)
    {
        SpriteText label = TextChild(child);
        if (label == null) return false;
        string text = LocalizedText.Get(key);
        bool seen = label.Text == text;
        label.SetText(text);
        return seen;
    }

    public void Continue()
    {
        if (Continued) return;
        Continued = true;
        if (Application.loadedLevelName == GameLiterals.EndingSceneName)
            SceneNavigator.LoadScene(GameLiterals.PostEndingSceneName);
        else
            SceneNavigator.LoadScene(GameLiterals.BarracksSceneName);
    }
}
