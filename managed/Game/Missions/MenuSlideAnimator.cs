// Slides a menu panel (this object's parent) up from below the screen and back down on real
// time, so it moves while the game is paused, over a backdrop quad that fades in front of the
// camera. The end of the slide down resumes the game and brings the mission controls back.
using System.Collections;
using KorvaEngine;

public class MenuSlideAnimator : MonoBehaviour
{
    public static readonly Vector3 ParkedPosition = new Vector3(999f, 999f, 999f);
    public const float BackdropDistance = 3f;
    public const float HiddenHeightFactor = -1.3f;
    public Transform ownTransform;
    public GameObject backdrop;
    public SpriteBatchManager[] batchManagers = new SpriteBatchManager[0];
    public GameObject controllerObject;
    public int frameCounter;
    public bool open;
    public bool initialized;
    public float hiddenX, shownX, hiddenY, shownY;
    public bool slidingIn;
    public float slideInLength = 10f;
    public float startStamp;
    public float slideInSpeed = 30f;
    public bool slidingOut;
    public float slideOutLength = 10f;
    public float slideOutSpeed = 30f;
    public float currentStamp;
    public Color backdropColour;
    public float backdropMaxAlpha = 0.75f;
    public bool menuNotice;

    // A panel whose batch never builds its mesh would keep the game paused for good.
    readonly ReadinessWait readiness = new ReadinessWait();

    void Awake()
    {
        ownTransform = transform;
    }

    void Start()
    {
        if (backdrop != null)
        {
            Camera main = Camera.main;
            Quaternion turn = main != null ? main.transform.rotation : Quaternion.identity;
            backdrop = (GameObject)Instantiate(backdrop, ParkedPosition, turn);
        }
        Transform panel = Panel();
        if (panel != null)
            batchManagers = (SpriteBatchManager[])panel.GetComponentsInChildren<SpriteBatchManager>();
        controllerObject = GameObject.FindWithTag(GameLiterals.ControllerTag);
    }

    Transform Panel()
    {
        return ownTransform != null ? ownTransform.parent : null;
    }

    public void SlideIn(float delay)
    {
        StartCoroutine(SlideInAfter(delay));
    }

    IEnumerator SlideInAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        slidingIn = true;
        startStamp = Time.realtimeSinceStartup * slideInSpeed;
        Camera main = Camera.main;
        if (backdrop != null && main != null)
        {
            Transform quad = backdrop.transform;
            quad.position = main.transform.position + BackdropDistance * main.transform.forward;
            quad.LookAt(main.transform.position);
            quad.Rotate(90f, 0f, 0f);
        }
    }

    public void SlideOut()
    {
        open = false;
        slidingOut = true;
        startStamp = Time.realtimeSinceStartup * slideOutSpeed;
        TapRoute.ConsumeTap(controllerObject);
    }

    public static void EnableRenderers(Transform t)
    {
        if (t == null) return;
        if (t.renderer != null) t.renderer.enabled = true;
        for (int i = 0; i < t.childCount; i++) EnableRenderers(t.GetChild(i));
    }

    bool BatchesReady()
    {
        foreach (SpriteBatchManager batch in batchManagers)
            if (batch != null && batch.enabled && !batch.IsInitialized) return false;
        return true;
    }

    void Update()
    {
        if (frameCounter < 1)
        {
            frameCounter++;
            return;
        }
        Transform panel = Panel();
        if (panel == null) return;
        if (!initialized)
        {
            if (readiness.KeepWaiting(BatchesReady(), GameLiterals.MenuBatchNotReadyWarning, panel.name)) return;
            initialized = true;
            Vector3 local = panel.localPosition;
            hiddenX = shownX = local.x;
            hiddenY = HiddenHeightFactor * Screen.height;
            shownY = local.y;
            panel.localPosition = new Vector3(local.x, hiddenY, local.z);
            EnableRenderers(panel);
        }
        currentStamp = Time.realtimeSinceStartup;
        if (slidingIn)
        {
            float e = currentStamp * slideInSpeed - startStamp;
            if (e <= slideInLength)
            {
                float p = e / slideInLength;
                Place(panel, p);
                if (BackdropAlpha() < backdropMaxAlpha) SetBackdropAlpha(Mathf.Min(p, backdropMaxAlpha));
            }
            else
            {
                Place(panel, 1f);
                SetBackdropAlpha(backdropMaxAlpha);
                slidingIn = false;
                open = true;
            }
        }
        else if (slidingOut)
        {
            float e = currentStamp * slideOutSpeed - startStamp;
            if (e <= slideOutLength)
            {
                float p = (slideOutLength - e) / slideOutLength;
                Place(panel, p);
                if (p <= backdropMaxAlpha && BackdropAlpha() > 0f) SetBackdropAlpha(Mathf.Max(p, 0f));
            }
            else
            {
                FinishSlideOut(panel);
            }
        }
    }

    void Place(Transform panel, float p)
    {
        float z = panel.localPosition.z;
        panel.localPosition = new Vector3(Mathf.Lerp(hiddenX, shownX, p), Mathf.Lerp(hiddenY, shownY, p), z);
    }

    void FinishSlideOut(Transform panel)
    {
        panel.localPosition = new Vector3(hiddenX, hiddenY, panel.localPosition.z);
        SetBackdropAlpha(0f);
        slidingOut = false;
        PauseController.Resume();
        MenuController controls = Controls();
        if (controls != null) controls.ShowControls();
        if (Application.loadedLevelName == GameLiterals.ScriptedFirstSceneName)
        {
            GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
            LevelSceneScript level = holder != null ? holder.GetComponent<LevelSceneScript>() : null;
            if (level != null) level.ShowText();
        }
        if (backdrop != null) backdrop.transform.position = ParkedPosition;
        if (menuNotice)
        {
            menuNotice = false;
            if (controls != null) controls.OpenBriefing();
        }
    }

    static MenuController Controls()
    {
        GameObject holder = GameObject.Find(GameLiterals.MenuControllerObjectName);
        return holder != null ? holder.GetComponent<MenuController>() : null;
    }

    float BackdropAlpha()
    {
        Renderer quad = backdrop != null ? backdrop.renderer : null;
        return quad != null ? quad.material.color.a : 0f;
    }

    void SetBackdropAlpha(float alpha)
    {
        Renderer quad = backdrop != null ? backdrop.renderer : null;
        if (quad == null) return;
        Color c = quad.material.color;
        c.a = alpha;
        backdropColour = c;
        quad.material.SetColor(GameLiterals.ColourProperty, c);
    }
}
