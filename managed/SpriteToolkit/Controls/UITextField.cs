// A text field: a sprite background with the text in a clipped area inset by margins, a blinking
// caret at the insertion point, and the UI manager's keyboard focus: the manager hands every
// keyboard change to the field, which applies its rules (line breaks end a single-line edit,
// validation, a length limit, sounds) and commits by method name and to its handlers.
using KorvaEngine;

// May replace each incoming text; with several, the last one's answer is kept.
public delegate string TextValidationHandler(UITextField field, string text);

// The field received its focus pointer event.
public delegate void TextFieldFocusHandler(UITextField field);

public partial class UITextField : UISpriteControl, IKeyFocusable
{
    public const int FieldState = 0;
    public const int CaretState = 1;
    const char LineFeed = (char)10;
    const char CarriageReturn = (char)13;
    // A point this close to the text area's edge counts as inside it (the caret's point goes
    // through two transforms on its way into the field's space).
    const float EdgeTolerance = 1e-4f;

    public AtlasAnimationSource[] stateAnimations = {
        new AtlasAnimationSource(ToolkitLiterals.TextField.FieldStateName),
        new AtlasAnimationSource(ToolkitLiterals.TextField.CaretStateName)
    };
    public TransitionSet[] stateTransitions = {
        null, new TransitionSet(new EZTransition[] { new EZTransition(ToolkitLiterals.TextField.CaretTransitionName) })
    };
    public string maskText = SpriteText.DefaultMask;
    public MonoBehaviour targetScript;
    public string targetMethod = "";
    protected FocusCommitHandler commitHandlers;
    protected TextValidationHandler validationHandlers;
    public AudioSource typingSound;
    public AudioSource fullSound;
    public AtlasSprite caretSprite;
    protected TextFieldFocusHandler focusHandlers;
    public Vector2 margins;
    protected Rect3D textAreaRect;
    protected Vector2 textAreaTopLeft;
    protected Vector2 textAreaBottomRight;
    public int maxLength;
    public bool multiline;
    public bool password;
    public Vector2 caretSize;
    public int caretAnchor = (int)QuadAnchor.BottomLeft;
    public Vector3 caretShift = new Vector3(0, 0, -0.1f);
    public bool showCaretOnMobile;
    protected bool lengthExceeded;
    public int keyboardType;
    public bool autoCorrect;
    public bool alert;
    public bool hideInput;
    public bool customFocus;
    public bool commitWhenUnfocused;
    public PointerEventKind focusPointerEvent = PointerEventKind.Press;
    protected int caretIndex;
    protected Vector3 lastPosition;
    protected Quaternion lastRotation;
    protected Vector3 lastScale;
    protected bool hasFocus;
    protected Vector3 textOrigin;

    public bool LengthExceeded
    {
        get { return lengthExceeded; }
    }

    public int CaretIndex
    {
        get { return caretIndex; }
    }

    public bool HasFocus
    {
        get { return hasFocus; }
    }

    public Vector3 TextOrigin
    {
        get { return textOrigin; }
    }

    public Vector2 TextAreaTopLeft
    {
        get { return textAreaTopLeft; }
    }

    public Vector2 TextAreaBottomRight
    {
        get { return textAreaBottomRight; }
    }

    public Rect3D TextAreaRect
    {
        get { return textAreaRect; }
    }

    EZTransition CaretTransition
    {
        get { return stateTransitions[CaretState].list[0]; }
    }

    // --- keyboard focus ---

    public virtual void FocusLost()
    {
        if (commitWhenUnfocused) CommitText();
        hasFocus = false;
        HideCaret();
    }

    public virtual string ApplyTypedText(string typed, ref int caret)
    {
        string incoming = typed ?? "";
        if (!multiline)
        {
            int feed = incoming.IndexOf(LineFeed);
            if (feed >= 0)
            {
                incoming = incoming.Remove(feed, 1);
                if (UIManager.Exists) UIManager.Instance.FocusedControl = null;
            }
            int ret = incoming.IndexOf(CarriageReturn);
            if (ret >= 0)
            {
                incoming = incoming.Remove(ret, 1);
                if (UIManager.Exists) UIManager.Instance.FocusedControl = null;
            }
        }
        if (validationHandlers != null) incoming = validationHandlers(this, incoming);
        ChangeHandler held = changeHandlers;
        changeHandlers = null;
        if (maxLength > 0 && incoming.Length > maxLength)
        {
            int cut = CutWithoutSplittingPairs(incoming, maxLength);
            Text = incoming.Substring(0, cut);
            caretIndex = Mathf.Clamp(caret, 0, cut);
            lengthExceeded = true;
            changeHandlers = held;
            if (changeHandlers != null) changeHandlers(this);
            if (fullSound != null) fullSound.PlayOneShot(fullSound.clip);
        }
        else
        {
            Text = incoming;
            caretIndex = caret;
            if (typingSound != null) typingSound.PlayOneShot(typingSound.clip);
            changeHandlers = held;
            if (changeHandlers != null) changeHandlers(this);
        }
        if (caretSprite != null)
        {
            caretSprite.SetHidden(true);
            if (hasFocus) caretSprite.SetHidden(false);
        }
        UpdateCaret(true);
        if (UIManager.Exists && UIManager.Instance.FocusedControl == null && !commitWhenUnfocused) CommitText();
        return Text;
    }

    // The limit counts UTF-16 units, one fewer when the cut would leave half a surrogate pair.
    public static int CutWithoutSplittingPairs(string s, int limit)
    {
        if (limit <= 0 || limit >= s.Length) return Mathf.Max(0, Mathf.Min(limit, s.Length));
        return char.IsHighSurrogate(s[limit - 1]) && char.IsLowSurrogate(s[limit]) ? limit - 1 : limit;
    }

    public virtual string FillKeyboardRequest(ref KEYBOARD_INFO info)
    {
        info.keyboardType = keyboardType;
        info.autoCorrect = autoCorrect;
        info.multiline = multiline;
        info.secure = password;
        info.alert = alert;
        info.hideInput = hideInput;
        info.caret = caretIndex;
        ShowCaret();
        return Text;
    }

    public virtual void CommitText()
    {
        if (targetScript != null && !string.IsNullOrEmpty(targetMethod)) targetScript.Invoke(targetMethod, 0);
        if (commitHandlers != null) commitHandlers(this);
    }

    public virtual void SetCommitHandler(FocusCommitHandler handler)
    {
        commitHandlers = handler;
    }

    public void AddCommitHandler(FocusCommitHandler handler)
    {
        commitHandlers += handler;
    }

    public void RemoveCommitHandler(FocusCommitHandler handler)
    {
        commitHandlers -= handler;
    }

    public void SetValidationHandler(TextValidationHandler handler)
    {
        validationHandlers = handler;
    }

    public void AddValidationHandler(TextValidationHandler handler)
    {
        validationHandlers += handler;
    }

    public void RemoveValidationHandler(TextValidationHandler handler)
    {
        validationHandlers -= handler;
    }

    public void SetFocusHandler(TextFieldFocusHandler handler)
    {
        focusHandlers = handler;
    }

    public void AddFocusHandler(TextFieldFocusHandler handler)
    {
        focusHandlers += handler;
    }

    public void RemoveFocusHandler(TextFieldFocusHandler handler)
    {
        focusHandlers -= handler;
    }

    public virtual string CurrentText
    {
        get { return Text; }
    }

    public virtual void CaretUp()
    {
        MoveCaretByLine(1);
    }

    public virtual void CaretDown()
    {
        MoveCaretByLine(-1);
    }

    void MoveCaretByLine(float direction)
    {
        if (textMesh == null) return;
        Vector3 q = textMesh.CaretPosition(textMesh.PlainToShownIndex(caretIndex)) +
                    textMesh.transform.up * textMesh.LineSpan * textMesh.transform.lossyScale.y * direction;
        caretIndex = textMesh.ShownToPlainIndex(textMesh.NearestCaretIndex(q));
        if (UIManager.Exists) UIManager.Instance.Caret = caretIndex;
        UpdateCaret(true);
    }

    public void PlaceCaretAt(Vector3 worldPoint)
    {
        if (caretSprite == null || textMesh == null) return;
        caretIndex = textMesh.ShownToPlainIndex(textMesh.NearestCaretIndex(worldPoint));
        if (UIManager.Exists) UIManager.Instance.Caret = caretIndex;
        UpdateCaret(true);
    }

    // --- pointers ---

    public override bool TakesFocus()
    {
        if (customFocus) return false;
        hasFocus = IsEnabled;
        return IsEnabled;
    }

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (destroyed) return;
        if (isEnabled && !IsHidden())
        {
            if (inputHandlers != null) inputHandlers(ref ptr);
            if (isEnabled && !IsHidden() && ptr.eventKind == focusPointerEvent && focusHandlers != null)
                focusHandlers(this);
        }
        base.ReceivePointer(ref ptr);
    }

    public override bool IsEnabled
    {
        get { return isEnabled; }
        set { isEnabled = value; }
    }

    // --- the text ---

    public override string Text
    {
        get { return base.Text; }
        set
        {
            bool hadMesh = textMesh != null;
            if (Application.isPlaying && !started) Start();
            bool atEnd = text == null || caretIndex == text.Length;
            SetLabel(value);
            if (maxLength > 0) lengthExceeded = value != null && value.Length > maxLength;
            if (!hadMesh && textMesh != null)
            {
                textMesh.transform.localPosition = new Vector3(-width * 0.5f + margins.x, height * 0.5f - margins.y, 0);
                textMesh.dropMissingGlyphs = true;
                textMesh.colorTagsEnabled = false;
                textMesh.multiline = multiline;
            }
            if (transform.position != lastPosition || transform.rotation != lastRotation ||
                transform.lossyScale != lastScale)
            {
                lastPosition = transform.position;
                lastRotation = transform.rotation;
                lastScale = transform.lossyScale;
                UpdateTextClipping();
            }
            if (atEnd) caretIndex = text != null ? text.Length : 0;
            UpdateCaret(true);
            if (changeHandlers != null) changeHandlers(this);
        }
    }

    // --- the text area ---

    // The centre of the field's sprite in its local space.
    Vector3 SpriteCentre()
    {
        if (meshImpl == null) return localOffset;
        Vector3[] v = meshImpl.VertexArray;
        return (v[0] + v[2]) * 0.5f;
    }

    public void SetMargins(Vector2 m)
    {
        margins = m;
        Vector3 c = SpriteCentre();
        float w = width, h = height;
        textAreaTopLeft = new Vector2(c.x + m.x - w * 0.5f, c.y - m.y + h * 0.5f);
        textAreaBottomRight = new Vector2(c.x - m.x + w * 0.5f, c.y + m.y - h * 0.5f);
        if (textMesh == null) return;
        if (!multiline)
        {
            textMesh.maxWidth = 0;
            return;
        }
        float left = textAreaTopLeft.x, right = textAreaBottomRight.x, o = textOrigin.x, wrap = 0;
        switch ((int)textMesh.anchor)
        {
            case 0:
            case 3:
            case 6:
                wrap = right - o;
                break;
            case 1:
            case 4:
            case 7:
                // As the layout has always had it: twice the area's width less twice the offset.
                wrap = (right - left) * 2.0f - 2.0f * Mathf.Abs(o);
                break;
            case 2:
            case 5:
            case 8:
                wrap = o - left;
                break;
        }
        textMesh.maxWidth = wrap / textMesh.transform.localScale.x;
    }

    public void UpdateTextClipping()
    {
        if (textMesh == null) return;
        float left = textAreaTopLeft.x, top = textAreaTopLeft.y, right = textAreaBottomRight.x,
              bottom = textAreaBottomRight.y;
        if (clipped)
        {
            Rect r = localClipRect;
            float l = Mathf.Clamp(r.x, left, right), rr = Mathf.Clamp(r.x + r.width, left, right);
            float t = Mathf.Clamp(r.y + r.height, bottom, top), b = Mathf.Clamp(r.y, bottom, top);
            left = l;
            right = rr;
            top = t;
            bottom = b;
        }
        textAreaRect =
            Rect3D.Multiply(new Rect3D(Rect.FromMinMax(left, bottom, right, top)), transform.localToWorldMatrix);
        textMesh.ClipArea = textAreaRect;
        if (caretSprite != null) caretSprite.ClipArea = textAreaRect;
    }

    // Places the caret at the insertion point; with keepInView the text first scrolls by at most
    // one step to keep that point inside the area.
    public void UpdateCaret(bool keepInView)
    {
        if (textMesh == null) return;
        Vector3 p = transform.InverseTransformPoint(textMesh.CaretPosition(textMesh.PlainToShownIndex(caretIndex)));
        Vector3 top = p + new Vector3(0, 1, 0) * textMesh.BaselineHeight * textMesh.transform.localScale.y;
        if (keepInView)
        {
            Transform mesh = textMesh.transform;
            Vector3 at = mesh.localPosition;
            bool moved = false;
            if (multiline)
            {
                if (top.y > textAreaTopLeft.y + EdgeTolerance)
                {
                    at.y -= textMesh.LineSpan;
                    moved = true;
                }
                else if (p.y < textAreaBottomRight.y - EdgeTolerance)
                {
                    at.y += textMesh.LineSpan;
                    moved = true;
                }
            }
            else
            {
                Vector3 c = SpriteCentre();
                if (p.x < textAreaTopLeft.x - EdgeTolerance)
                {
                    at.x = Mathf.Min(at.x + Mathf.Abs(c.x - p.x), textOrigin.x);
                    moved = true;
                }
                else if (p.x > textAreaBottomRight.x + EdgeTolerance)
                {
                    at.x -= Mathf.Abs(c.x - p.x);
                    moved = true;
                }
            }
            if (moved)
            {
                mesh.localPosition = at;
                UpdateCaret(false);
                textMesh.ClipArea = textAreaRect;
                return;
            }
        }
        if (caretSprite == null) return;
        CaretTransition.StopRunning();
        caretSprite.transform.localPosition = p;
        CaretTransition.Start();
        if (caretSprite.Animations != null && caretSprite.Animations.Length > 0) caretSprite.PlayAnimation(0);
        caretSprite.ClipArea = textAreaRect;
    }

    public void ShowCaret()
    {
        if (caretSprite == null) return;
        UpdateTextClipping();
        caretSprite.SetHidden(false);
        UpdateCaret(true);
        if (caretSprite.IsHidden()) return;
        CaretTransition.Start();
        if (caretSprite.Animations != null && caretSprite.Animations.Length > 0) caretSprite.PlayAnimation(0);
    }

    public void HideCaret()
    {
        if (caretSprite == null) return;
        CaretTransition.StopRunning();
        caretSprite.SetHidden(true);
    }

    public void CreateCaret()
    {
        GameObject holder = ChildSprite.MakeHolder(this, ToolkitLiterals.TextField.CaretSuffix, Vector3.zero);
        caretSprite = (AtlasSprite)holder.AddComponent(typeof(AtlasSprite));
        caretSprite.plane = plane;
        caretSprite.persistent = persistent;
        caretSprite.localOffset = caretShift;
        caretSprite.anchor = (QuadAnchor)caretAnchor;
        ChildSprite.JoinManager(this, caretSprite, drawLayer + 1);
        caretSprite.resizeWithFrame = resizeWithFrame;
        caretSprite.pixelExact = pixelExact;
        if (!pixelExact)
        {
            caretSprite.width = caretSize.x;
            caretSprite.height = caretSize.y;
        }
        AtlasAnimationSource[] state = ChildSprite.OneState(stateAnimations[CaretState]);
        if (state != null) caretSprite.states = state;
        holder.active = true;
        ChildSprite.ShareMaterial(this, caretSprite);
        if (state != null) caretSprite.PlayAnimation(0, 0);
        caretSprite.SetCamera(viewCamera);
        caretSprite.SetHidden(true);
        CaretTransition.MainSubject = holder;
        UpdateCaret(true);
        if (container != null) container.AttachChild(holder);
        if (resizeWithFrame)
        {
            caretSprite.Start();
            caretSprite.Resize(caretSize.x, caretSize.y);
        }
    }

    // --- hiding and clipping ---

    public override void SetHidden(bool hide)
    {
        base.SetHidden(hide);
        if (caretSprite != null) caretSprite.SetHidden(hide || !hasFocus);
        if (!hide) UpdateTextClipping();
    }

    public override bool ClipEnabled
    {
        get { return base.ClipEnabled; }
        set
        {
            if (clipExempt) return;
            base.ClipEnabled = value;
            UpdateTextClipping();
        }
    }

    public override Rect3D ClipArea
    {
        get { return base.ClipArea; }
        set
        {
            if (clipExempt) return;
            base.ClipArea = value;
            UpdateTextClipping();
        }
    }

    public override void RemoveClipping()
    {
        if (clipExempt) return;
        base.RemoveClipping();
        UpdateTextClipping();
    }

    public override IControlContainer Container
    {
        get { return base.Container; }
        set
        {
            if (value != container && caretSprite != null)
            {
                if (container != null) container.DetachChild(caretSprite.gameObject);
                if (value != null) value.AttachChild(caretSprite.gameObject);
            }
            base.Container = value;
        }
    }

    // --- states ---

    public override TransitionSet[] TransitionSets
    {
        get { return stateTransitions; }
        set { stateTransitions = value; }
    }

    public override TransitionSet TransitionsOf(int index)
    {
        if (stateTransitions == null || index < 0 || index >= stateTransitions.Length) return null;
        return stateTransitions[index];
    }

    public override StoredFrame DefaultFrame
    {
        get
        {
            AtlasAnimationSource field =
                stateAnimations != null && stateAnimations.Length > 0? stateAnimations[FieldState] : null;
            if (field != null && field.frames != null && field.frames.Length > 0) return field.frames[0];
            return base.DefaultFrame;
        }
    }

    // --- life cycle ---

    public override void Awake()
    {
        base.Awake();
        textAnchor = (int)TextMeshAnchor.UpperLeft;
        textAlignment = (int)TextMeshAlignment.Left;
    }

    public override void Start()
    {
        if (started) return;
        base.Start();
        // The area first: placing the caret of the texts below scrolls against it.
        SetMargins(margins);
        if (textMesh == null)
        {
            // Makes the text mesh (placed by the setter) and leaves the field empty.
            Text = ToolkitLiterals.TextField.Placeholder;
            Text = "";
        }
        if (textMesh != null)
        {
            textMesh.password = password;
            textMesh.maskString = maskText;
            textMesh.multiline = multiline;
            textOrigin = textMesh.transform.localPosition;
            SetMargins(margins);
        }
        caretIndex = text != null ? text.Length : 0;
        if (Application.isPlaying)
        {
            if (collider == null) AddCollider();
            RuntimePlatform platform = Application.platform;
            bool phone = platform == RuntimePlatform.IPhonePlayer || (int)platform == 11;
            if (!phone || showCaretOnMobile) CreateCaret();
        }
        lastPosition = transform.position;
        lastRotation = transform.rotation;
        lastScale = transform.lossyScale;
        UpdateTextClipping();
        if (managed && meshImpl != null && IsHidden()) meshImpl.SetHidden(true);
    }

    // --- copying ---

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UITextField f = s as UITextField;
        if (f == null) return;
        if ((flags & CopyReleaseOnDisable) != 0)
        {
            maxLength = f.maxLength;
            multiline = f.multiline;
            password = f.password;
            maskText = f.maskText;
            customFocus = f.customFocus;
            focusPointerEvent = f.focusPointerEvent;
            margins = f.margins;
            keyboardType = f.keyboardType;
            autoCorrect = f.autoCorrect;
            alert = f.alert;
            hideInput = f.hideInput;
            typingSound = f.typingSound;
            fullSound = f.fullSound;
        }
        if ((flags & CopyHandlers) != 0)
        {
            targetScript = f.targetScript;
            targetMethod = f.targetMethod;
        }
        if ((flags & CopySprite) != 0)
        {
            if (caretSprite != null && f.caretSprite != null) caretSprite.CopyAll(f.caretSprite);
            caretSize = f.caretSize;
            caretShift = f.caretShift;
            caretAnchor = f.caretAnchor;
            showCaretOnMobile = f.showCaretOnMobile;
        }
        if ((flags & CopyState) != 0)
        {
            caretIndex = f.caretIndex;
            Text = f.Text;
        }
        SetMargins(margins);
    }

    // --- editing tools ---

    // The text field also remembers its margins and line mode between edit-time refreshes.
    public class FieldSnapshot : ControlSnapshot
    {
        public Vector2 margins;
        public bool multiline;

        public override void TakeSnapshot(SpriteRoot s)
        {
            base.TakeSnapshot(s);
            UITextField field = (UITextField)s;
            margins = field.margins;
            multiline = field.multiline;
        }
    }

    protected override ControlSnapshot NewControlSnapshot()
    {
        return new FieldSnapshot();
    }

    protected override bool EditChanged()
    {
        FieldSnapshot seen = (FieldSnapshot)controlMirror;
        if (margins != seen.margins || width != seen.width || height != seen.height)
        {
            SetMargins(margins);
            UpdateTextClipping();
            seen.margins = margins;
        }
        if (multiline != seen.multiline)
        {
            if (textMesh != null) textMesh.multiline = multiline;
            return true;
        }
        return base.EditChanged();
    }

    public override void OnDrawGizmos()
    {
        base.OnDrawGizmos();
        Gizmos.color = new Color(1, 0, 0.5f, 1);
        Gizmos.DrawLine(textAreaRect.TopLeft, textAreaRect.TopRight);
        Gizmos.DrawLine(textAreaRect.TopRight, textAreaRect.BottomRight);
        Gizmos.DrawLine(textAreaRect.BottomRight, textAreaRect.BottomLeft);
        Gizmos.DrawLine(textAreaRect.BottomLeft, textAreaRect.TopLeft);
    }

    public static UITextField Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static UITextField Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return (UITextField)holder.AddComponent(typeof(UITextField));
    }

    // Stamped in by the build (see ../CMakeLists.txt): AtlasStateList.cs.in.
}
