// The information pop-up's panel: laid out once the HUD's sprite batches are ready, it slides in
// over the paused game on real time while a backdrop dims the scene, and slides out again when
// closed, giving the game and the HUD controls back.
using System.Collections;
using KorvaEngine;

public class PopupAnimator : MonoBehaviour
{
    public const int AlwaysAllowedIndex = 5;
    static readonly Vector3 ParkedPosition = new Vector3(999, 999, 999);

    public Transform Anchor;
    public Transform Dimmer;
    public Transform TitleLabel;
    public Transform BodyLabel;
    public SpriteBatchManager[] Batches;
    public bool Idle;
    public bool Ready;
    public float HiddenX, ShownX, HiddenY, ShownY;
    public bool Opening;
    public float OpenTime = 10f;
    public float PhaseStart;
    public float OpenSpeed = 30f;
    public bool Closing;
    public float CloseTime = 10f;
    public float CloseSpeed = 30f;
    public float Now;
    public Color DimColour;
    public float DimMaxAlpha = 0.75f;

    readonly ReadinessWait readiness = new ReadinessWait();

    void Awake()
    {
        Anchor = transform;
    }

    void Start()
    {
        if (Dimmer != null)
        {
            Camera eye = Camera.main;
            Quaternion turn = eye != null ? eye.transform.rotation : Quaternion.identity;
            Dimmer = ((GameObject)Instantiate(Dimmer.gameObject, ParkedPosition, turn)).transform;
        }
        Transform panel = Panel();
        Batches = panel != null ? panel.GetComponentsInChildren<SpriteBatchManager>()
                                : new SpriteBatchManager[0];
    }

    Transform Panel()
    {
        return transform.parent;
    }

    bool BatchesReady()
    {
        if (Batches == null) return true;
        foreach (SpriteBatchManager batch in Batches)
            if (batch != null && !batch.IsInitialized) return false;
        return true;
    }

    void Update()
    {
        if (!Ready && !LayOut()) return;
        if (Opening)
            SlideIn();
        else if (Closing)
            SlideOut();
    }

    // False while the sprite batches are still getting ready (for at most the timeout).
    bool LayOut()
    {
        if (readiness.KeepWaiting(BatchesReady(), GameLiterals.PopupNotReadyWarning)) return false;
        Ready = true;
        HiddenX = ShownX = transform.localPosition.x;
        Collider bounds = GetComponent<Collider>();
        HiddenY = bounds != null ? -2f * bounds.bounds.size.y : 0f;
        ShownY = transform.localPosition.y;
        Transform panel = Panel();
        if (panel != null)
        {
            Vector3 at = panel.localPosition;
            panel.localPosition = new Vector3(at.x, HiddenY, at.z);
            foreach (Transform child in panel)
                if (child.renderer != null) child.renderer.enabled = true;
        }
        // A slide asked for before the layout starts from the hidden place now.
        if (Opening) PhaseStart = Time.realtimeSinceStartup * OpenSpeed;
        if (Closing) PhaseStart = Time.realtimeSinceStartup * CloseSpeed;
        return true;
    }

    void Place(float t)
    {
        Transform panel = Panel();
        if (panel == null) return;
        Vector3 at = panel.localPosition;
        panel.localPosition = new Vector3(Mathf.Lerp(HiddenX, ShownX, t), Mathf.Lerp(HiddenY, ShownY, t), at.z);
    }

    float DimAlpha()
    {
        return Dimmer != null && Dimmer.renderer != null ? Dimmer.renderer.material.color.a : 0f;
    }

    void SetDimAlpha(float alpha)
    {
        if (Dimmer == null || Dimmer.renderer == null) return;
        DimColour = Dimmer.renderer.material.color;
        DimColour.a = alpha;
        Dimmer.renderer.material.color = DimColour;
    }

    void SlideIn()
    {
        Now = Time.realtimeSinceStartup * OpenSpeed;
        if (Now - PhaseStart <= OpenTime)
        {
            float t = (Now - PhaseStart) / OpenTime;
            Place(t);
            if (DimAlpha() < DimMaxAlpha) SetDimAlpha(Mathf.Min(t, DimMaxAlpha));
            return;
        }
        Place(1f);
        Opening = false;
        Idle = true;
    }

    void SlideOut()
    {
        Now = Time.realtimeSinceStartup * CloseSpeed;
        if (Now - PhaseStart <= CloseTime)
        {
            float t = (CloseTime - (Now - PhaseStart)) / CloseTime;
            Place(t);
            if (t <= DimMaxAlpha && DimAlpha() > 0f) SetDimAlpha(Mathf.Max(t, 0f));
            return;
        }
        Place(0f);
        Closing = false;
        PauseController.Resume();
        MenuController menu = Menu();
        if (menu != null) menu.ShowControls();
        if (Dimmer != null) Dimmer.position = ParkedPosition;
    }

    static MenuController Menu()
    {
        GameObject holder = GameObject.Find(GameLiterals.MenuControllerObjectName);
        return holder != null ? holder.GetComponent<MenuController>() : null;
    }

    static void PlayTagged(string tag)
    {
        GameObject holder = GameObject.FindWithTag(tag);
        if (holder != null && holder.audio != null) holder.audio.Play();
    }

    public void ShowPopup(string title, string body, float delay, bool markShown, int index)
    {
        StartCoroutine(ShowAfter(title, body, delay, markShown, index));
    }

    IEnumerator ShowAfter(string title, string body, float delay, bool markShown, int index)
    {
        yield return new WaitForSeconds(delay);
        // A pop-up opens only while a squad is on the field, except the one that needs none.
        if (GameObject.FindWithTag(GameLiterals.SquadTag) == null && index != AlwaysAllowedIndex) yield break;
        Open(title, body, markShown, index);
    }

    void Open(string title, string body, bool markShown, int index)
    {
        Opening = true;
        Closing = false;
        Idle = false;
        PhaseStart = Time.realtimeSinceStartup * OpenSpeed;
        if (markShown) PopupRegistry.MarkShown(index);
        SetLabel(TitleLabel, title);
        SetLabel(BodyLabel, body);
        Camera eye = Camera.main;
        if (Dimmer != null && eye != null)
        {
            Dimmer.position = eye.transform.position + eye.transform.forward * 3f;
            Dimmer.LookAt(eye.transform);
            Dimmer.Rotate(90f, 0f, 0f);
        }
        MenuController menu = Menu();
        if (menu != null) menu.HideControls();
        PlayTagged(GameLiterals.OpenSoundTag);
        PauseController.Pause();
    }

    static void SetLabel(Transform label, string text)
    {
        SpriteText sprite = label != null ? label.GetComponent<SpriteText>() : null;
        if (sprite != null) sprite.SetText(text);
    }

    public void Close()
    {
        Idle = false;
        Closing = true;
        PhaseStart = Time.realtimeSinceStartup * CloseSpeed;
        PlayTagged(GameLiterals.MenuSoundTag);
        TapRoute.ConsumeTap();
    }
}
