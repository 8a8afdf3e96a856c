// The toolkit's text: a string laid out with a bitmap font into a mesh of textured quads, one per
// displayed character, drawn by the object's mesh renderer with the font's atlas. Every setter
// that changes the layout rebuilds the mesh before it returns; there is no per-frame work. The
// layout of the displayed text is in SpriteTextLayout.cs, the caret queries and the copy in
// SpriteTextQueries.cs.
using System.Collections.Generic;
using System.Text;
using KorvaEngine;

public enum TextMeshAnchor
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8
}

public enum TextMeshAlignment
{
    Left = 0,
    Center = 1,
    Right = 2
}

public partial class SpriteText : MonoBehaviour, ICameraUser, IEditMirrored
{
    // One line break the layout introduced.
    public struct NewlineInsertInfo
    {
        public int index;
        // 0: a white-space character became the line feed; 1: a line feed was inserted
        public int count;

        public NewlineInsertInfo(int index, int count)
        {
            this.index = index;
            this.count = count;
        }
    }

    // An instantiated copy is named with this suffix; its original mesh belongs to the source.
    public const string CopyMarker = "(Clone)";
    public const string DefaultText = "Hello World";
    public const string DefaultMask = "*";
    public const string Ellipsis = "...";
    // The previous text is compared with the new one only below this length.
    const int kShortTextLength = 15;

    // The decimal colour-tag opener (its body "r,g,b,a" ends at ")"), the hexadecimal one (its
    // body "RRGGBB" or "RRGGBBAA" ends at "]"), and the two closers.
    public static readonly string[] ColorTags = { RgbOpener, HexOpener, ")", "]" };
    const string RgbOpener = "#rgb(", HexOpener = "[#";
    public static readonly char[] LineFeedSeparator = { '\n' };
    public static readonly char[] CommaSeparator = { ',' };

    public string text = DefaultText;
    public string tabSpaces = "    ";
    public TextAsset fontDefinition;
    public string maskString = DefaultMask;
    protected ScreenAnchoring anchoring;
    protected object parentControl;
    protected Color[] characterColors = new Color[0];
    public Camera viewCamera;
    protected string previousDisplayText = "";
    protected string plainText = "";
    protected string displayText = "";
    protected List<NewlineInsertInfo> newlineInserts = new List<NewlineInsertInfo>();
    protected BitmapFont font;
    [System.NonSerialized]
    public SpriteTextSnapshot editMirror;
    protected Mesh originalMesh;
    protected Mesh mesh;
    protected MeshRenderer meshRenderer;
    protected MeshFilter meshFilter;
    protected Texture texture;
    protected Vector3[] vertices;
    protected int[] triangles;
    protected Vector2[] uvs;
    protected Color[] vertexColors;
    protected StringBuilder displayBuilder = new StringBuilder();
    protected StringBuilder plainBuilder = new StringBuilder();
    protected List<int> colorRunStarts = new List<int>();
    protected List<int> tagPositions = new List<int>();
    protected List<Color> colorRunColors = new List<Color>();
    protected string[] lines;
    public float depthOffset;
    public float characterSize = 1.0f;
    public float characterSpacing = 1.0f;
    public float lineSpacing = 1.1f;
    protected float lineSpan;
    public TextMeshAnchor anchor = TextMeshAnchor.UpperLeft;
    public TextMeshAlignment alignment = TextMeshAlignment.Left;
    public int tabSize = 4;
    public Color color = Color.white;
    public bool pixelExact;
    public float maxWidth;
    public float maxWidthScreenShare;
    public bool multiline = true;
    public bool copiedFlag;
    public bool dropMissingGlyphs = true;
    public bool colorTagsEnabled = true;
    public bool password;
    protected bool clipped;
    protected bool clipRectChanged;
    protected Rect3D clipArea;
    protected Rect localClipRect;
    protected Vector3 topLeft;
    protected Vector3 bottomRight;
    protected Vector3 unclippedTopLeft;
    protected Vector3 unclippedBottomRight;
    protected bool colorsChanged;
    protected bool isCopy;
    protected bool awakeDone;
    protected bool started;
    protected bool linesChanged = true;
    protected Vector2 screenSize;
    protected Vector2 texturePixelSize;
    protected float worldUnitsPerPixel;
    protected float worldUnitsPerTexel;
    protected float uvToWorldX;
    protected float uvToWorldY;
    public bool startHidden;
    protected bool hidden;
    public bool persistent;
    public bool clipExempt;
    protected int meshCapacity;
    protected float totalWidth;
    protected int lineBreakCount;
    // The mesh that holds this text's triangles, set when they were last uploaded.
    Mesh trianglesUploadedTo;
    // Prefix widths of the single-line clamp, kept between layouts.
    float[] prefixWidths = new float[0];

    // --- camera ---

    public virtual void RefreshCamera()
    {
        SetCamera(viewCamera);
    }

    public virtual void SetCamera(Camera c)
    {
        if (c == null || !started) return;
        Plane plane = new Plane(c.transform.forward, c.transform.position);
        if (!Application.isPlaying)
        {
            screenSize = new Vector2(c.pixelWidth, c.pixelHeight);
            if (screenSize.x == 0) return;
            viewCamera = c;
            if (anchoring != null) anchoring.SetCamera(c);
            MeasurePixel(c, plane);
            if (!startHidden) UpdateSizes();
            return;
        }
        screenSize = new Vector2(c.pixelWidth, c.pixelHeight);
        viewCamera = c;
        if (anchoring != null) anchoring.SetCamera(c);
        MeasurePixel(c, plane);
        UpdateSizes();
    }

    void MeasurePixel(Camera c, Plane plane)
    {
        float d = plane.GetDistanceToPoint(transform.position);
        worldUnitsPerPixel = Vector3.Distance(c.ScreenToWorldPoint(new Vector3(0, 1, d)),
                                              c.ScreenToWorldPoint(new Vector3(0, 0, d)));
    }

    void MeasureAgain()
    {
        screenSize = new Vector2(viewCamera.pixelWidth, viewCamera.pixelHeight);
        MeasurePixel(viewCamera, new Plane(viewCamera.transform.forward, viewCamera.transform.position));
    }

    public virtual Camera ViewCamera
    {
        get { return viewCamera; }
        set
        {
            viewCamera = value;
            SetCamera(value);
        }
    }

    public virtual void OnDrawGizmos()
    {
        RefreshFromInspector();
    }

    public virtual void OnDrawGizmosSelected()
    {
        RefreshFromInspector();
    }

    public virtual void Hide(bool h)
    {
        hidden = h;
        if (meshRenderer != null) meshRenderer.enabled = !h;
    }

    public virtual void OnDisable()
    {
        if (!Application.isPlaying || !AnimationScheduler.Exists()) return;
        AnimationScheduler.Instance.StopAnimations(gameObject);
        AnimationScheduler.Instance.StopAnimations(this);
    }

    public virtual void OnDestroy()
    {
        if (!Application.isPlaying) return;
        if (mesh != null) Destroy(mesh);
        mesh = null;
    }

    // --- start-up ---

    public virtual void Init()
    {
        anchoring = GetComponent<ScreenAnchoring>();
        if (anchoring != null) anchoring.SetCamera(viewCamera);
        if (fontDefinition == null && UIManager.Exists) fontDefinition = UIManager.Instance.fallbackFont;
        if (meshRenderer != null)
        {
            if (meshRenderer.sharedMaterial == null && UIManager.Exists)
                meshRenderer.sharedMaterial = UIManager.Instance.fallbackFontMaterial;
            if (meshRenderer.sharedMaterial != null) texture = meshRenderer.sharedMaterial.mainTexture;
        }
        bool playing = Application.isPlaying;
        if (playing && texture == null) Debug.LogWarning("The text " + name + " has no texture on its material");
        if (playing && fontDefinition == null) Debug.LogWarning("The text " + name + " has no font definition");
        if (fontDefinition != null)
        {
            font = BitmapFontRegistry.GetFont(fontDefinition);
            if (font == null && playing)
                Debug.LogWarning("The text " + name + " could not load its font " + fontDefinition.name);
        }
        if (mesh == null) CreateMesh();
        if (persistent) SetPersistent(true);
        if (texture != null) SetTexturePixels(texture);
        tabSpaces = new string(' ', System.Math.Max(0, tabSize));
    }

    public virtual void Start()
    {
        if (started) return;
        started = true;
        if (Application.isPlaying)
        {
            if (!isCopy && SpriteRoot.IsMadeAtRuntime(originalMesh)) Destroy(originalMesh);
            originalMesh = null;
        }
        if (viewCamera == null)
        {
            UIRayCamera[] cameras = UIManager.Exists ? UIManager.Instance.pointerCameras : null;
            if (cameras != null && cameras.Length > 0 && cameras[0] != null)
                viewCamera = cameras[0].camera;
            else
                viewCamera = Camera.main;
        }
        SetCamera(viewCamera);
        BuildDisplayText(text);
        colorsChanged = true;
        UpdateMesh();
    }

    public virtual void Awake()
    {
        if (awakeDone) return;
        awakeDone = true;
        if (name.EndsWith(CopyMarker)) isCopy = true;
        meshFilter = GetComponent<MeshFilter>();
        meshRenderer = GetComponent<MeshRenderer>();
        if (meshFilter != null)
        {
            originalMesh = meshFilter.sharedMesh;
            meshFilter.sharedMesh = null;
        }
        Init();
    }

    protected void CreateMesh()
    {
        if (meshFilter == null) return;
        meshFilter.sharedMesh = new Mesh();
        mesh = meshFilter.sharedMesh;
        if (persistent) DontDestroyOnLoad(mesh);
    }

    // --- setters ---

    public void SetText(string s)
    {
        if (!awakeDone) Awake();
        if (font == null) return;
        if (!started) Start();
        linesChanged = true;
        if (dropMissingGlyphs && s != null) s = font.DropMissingGlyphs(s);
        BuildDisplayText(s);
        UpdateMesh();
    }

    public string Text
    {
        get { return text; }
    }

    public string PlainText
    {
        get { return plainText; }
    }

    public string DisplayText
    {
        get { return displayText; }
    }

    public void SetColor(Color c)
    {
        color = c;
        colorsChanged = true;
        SetText(text);
    }

    public Color Color
    {
        get { return color; }
        set { SetColor(value); }
    }

    public void Refresh()
    {
        linesChanged = true;
        BuildDisplayText(text);
        UpdateMesh();
    }

    public void SetCharacterSize(float size)
    {
        if (font == null) return;
        pixelExact = false;
        characterSize = size;
        SetTexturePixels(texture);
        lineSpan = lineSpacing * font.LineHeight * worldUnitsPerTexel;
        Refresh();
    }

    public void SetLineSpacing(float v)
    {
        lineSpacing = v;
        if (font == null) return;
        lineSpan = lineSpacing * font.LineHeight * worldUnitsPerTexel;
        Refresh();
    }

    public void SetCharacterSpacing(float v)
    {
        characterSpacing = v;
        Refresh();
    }

    public float CharacterSpacing
    {
        get { return characterSpacing; }
    }

    public void SetAnchor(TextMeshAnchor a)
    {
        anchor = a;
        Refresh();
    }

    public TextMeshAnchor Anchor
    {
        get { return anchor; }
        set { SetAnchor(value); }
    }

    public void SetAlignment(TextMeshAlignment a)
    {
        alignment = a;
        Refresh();
    }

    public void SetFont(TextAsset definition, Material m)
    {
        fontDefinition = definition;
        SetFont(BitmapFontRegistry.GetFont(definition), m);
    }

    // A definition that yields no font leaves the text without one: it then lays out nothing.
    public void SetFont(BitmapFont f, Material m)
    {
        fontDefinition = f != null ? f.definition : fontDefinition;
        font = f;
        if (meshRenderer != null) meshRenderer.sharedMaterial = m;
        texture = m != null ? m.mainTexture : null;
        SetTexturePixels(texture);
        if (font == null) return;
        lineSpan = lineSpacing * font.LineHeight * worldUnitsPerTexel;
        UpdateSizes();
        Refresh();
    }

    public BitmapFont Font
    {
        get { return font; }
    }

    public void SetTexturePixels(Texture t)
    {
        if (t == null) return;
        SetTexturePixels(t.width, t.height);
    }

    public void SetTexturePixels(int w, int h)
    {
        if (font == null) return;
        texturePixelSize = new Vector2(w, h);
        worldUnitsPerTexel = font.FontSize > 0 ? characterSize / font.FontSize : 0;
        uvToWorldX = worldUnitsPerTexel * w;
        uvToWorldY = worldUnitsPerTexel * h;
    }

    public void UpdateSizes()
    {
        if (font == null) return;
        if (pixelExact)
        {
            characterSize = font.FontSize * worldUnitsPerPixel;
            worldUnitsPerTexel = worldUnitsPerPixel;
            uvToWorldX = worldUnitsPerTexel * texturePixelSize.x;
            uvToWorldY = worldUnitsPerTexel * texturePixelSize.y;
        }
        lineSpan = lineSpacing * font.LineHeight * worldUnitsPerTexel;
        UpdateMesh();
    }

    public bool IsHidden
    {
        get { return hidden; }
    }

    public void SetPersistent(bool p)
    {
        if (!p) return;
        DontDestroyOnLoad(this);
        if (mesh != null) DontDestroyOnLoad(mesh);
        persistent = true;
    }

    public bool Persistent
    {
        get { return persistent; }
    }

    // --- clipping ---

    public Rect3D ClipArea
    {
        get { return clipArea; }
        set
        {
            if (clipExempt) return;
            clipArea = value;
            clipped = true;
            clipRectChanged = true;
            UpdateMesh();
        }
    }

    public bool Clipped
    {
        get { return clipped; }
        set
        {
            if (clipExempt) return;
            if (value && !clipped)
            {
                clipped = true;
                clipRectChanged = true;
                UpdateMesh();
            }
            else if (!value && clipped)
            {
                Unclip();
            }
        }
    }

    public void Unclip()
    {
        if (clipExempt) return;
        clipped = false;
        clipRectChanged = true;
        UpdateMesh();
    }

    // --- the owning control and the extents ---

    public object Parent
    {
        get { return parentControl; }
        set { parentControl = value; }
    }

    public void MatchParentHidden()
    {
        UISpriteControl control = parentControl as UISpriteControl;
        if (control != null) Hide(control.IsHidden());
    }

    public Vector3 TopLeft
    {
        get { return topLeft; }
    }

    public Vector3 BottomRight
    {
        get { return bottomRight; }
    }

    public Vector3 FullTopLeft
    {
        get
        {
            if (!started) Start();
            return unclippedTopLeft;
        }
    }

    public Vector3 FullBottomRight
    {
        get
        {
            if (!started) Start();
            return unclippedBottomRight;
        }
    }

    public Vector3 GetCenterPoint()
    {
        return new Vector3(topLeft.x + (bottomRight.x - topLeft.x) * 0.5f,
                           topLeft.y - (topLeft.y - bottomRight.y) * 0.5f, depthOffset);
    }

    public float TotalWidth
    {
        get { return totalWidth; }
    }

    public float TotalWidthInPixels
    {
        get
        {
            if (viewCamera == null) return 0;
            MeasureAgain();
            return totalWidth / worldUnitsPerPixel;
        }
    }

    // The laid-out text's extent in screen pixels: local lengths divided by the length of a pixel.
    public Vector2 GetScreenSize()
    {
        if (worldUnitsPerPixel == 0) return Vector2.zero;
        return new Vector2((bottomRight.x - topLeft.x) / worldUnitsPerPixel,
                           (topLeft.y - bottomRight.y) / worldUnitsPerPixel);
    }

    public float GetWidth(string s)
    {
        if (font == null) return 0;
        return font.GetWidth(s) * worldUnitsPerTexel * characterSpacing;
    }

    public float GetScreenWidth(string s)
    {
        if (font == null || viewCamera == null) return 0;
        MeasureAgain();
        return GetWidth(s) / worldUnitsPerPixel;
    }

    public float BaselineHeight
    {
        get { return font == null ? 0 : font.Baseline * worldUnitsPerTexel; }
    }

    public float LineSpan
    {
        get { return lineSpan; }
    }

    public Vector3[] GetVertices()
    {
        return mesh != null ? mesh.vertices : null;
    }

    public int GetLineCount()
    {
        int count = 1;
        for (int i = 0; i < displayText.Length; ++i)
            if (displayText[i] == '\n') ++count;
        return count;
    }

    public Vector2 PixelSizeToUV(Vector2 p)
    {
        if (texturePixelSize.x == 0 || texturePixelSize.y == 0) return Vector2.zero;
        return new Vector2(p.x / texturePixelSize.x, p.y / texturePixelSize.y);
    }

    public Vector2 PixelSizeToUV(int x, int y)
    {
        return PixelSizeToUV(new Vector2(x, y));
    }

    public Vector2 PixelPointToUV(Vector2 p)
    {
        if (texturePixelSize.x == 0 || texturePixelSize.y == 0) return Vector2.zero;
        return new Vector2(p.x / (texturePixelSize.x - 1), 1 - p.y / (texturePixelSize.y - 1));
    }

    public Vector2 PixelPointToUV(int x, int y)
    {
        return PixelPointToUV(new Vector2(x, y));
    }

    public int LineBreakCount
    {
        get { return lineBreakCount; }
    }

    public void ResetLineBreakCount()
    {
        lineBreakCount = 0;
    }

    // The breaks the last layout introduced, in order.
    public IList<NewlineInsertInfo> NewlineInserts
    {
        get { return newlineInserts.AsReadOnly(); }
    }

    // --- anchor and baselines ---

    public Vector3 GetAnchorOffset(float h, float w)
    {
        switch (anchor)
        {
        case TextMeshAnchor.UpperLeft: return new Vector3(0, 0, depthOffset);
        case TextMeshAnchor.UpperCenter: return new Vector3(-0.5f * w, 0, depthOffset);
        case TextMeshAnchor.UpperRight: return new Vector3(-w, 0, depthOffset);
        case TextMeshAnchor.MiddleLeft: return new Vector3(0, 0.5f * h, depthOffset);
        case TextMeshAnchor.MiddleCenter: return new Vector3(-0.5f * w, 0.5f * h, depthOffset);
        case TextMeshAnchor.MiddleRight: return new Vector3(-w, 0.5f * h, depthOffset);
        case TextMeshAnchor.BottomLeft: return new Vector3(0, h, depthOffset);
        case TextMeshAnchor.BottomCenter: return new Vector3(-0.5f * w, h, depthOffset);
        case TextMeshAnchor.BottomRight: return new Vector3(-w, h, depthOffset);
        }
        return new Vector3(0, 0, depthOffset);
    }

    // The height of a block of n lines.
    public float BlockHeight(int n)
    {
        return characterSize * n + (lineSpan - characterSize) * (n - 1);
    }

    // Line l (from 1) of a block of lineCount lines.
    public float LineBaselineY(int lineCount, int line)
    {
        float baseHeight = font != null ? font.Baseline * worldUnitsPerTexel : 0;
        float y = -line * lineSpan + (lineSpan - baseHeight);
        switch (anchor)
        {
        case TextMeshAnchor.MiddleLeft:
        case TextMeshAnchor.MiddleCenter:
        case TextMeshAnchor.MiddleRight: y += 0.5f * BlockHeight(lineCount); break;
        case TextMeshAnchor.BottomLeft:
        case TextMeshAnchor.BottomCenter:
        case TextMeshAnchor.BottomRight: y += BlockHeight(lineCount); break;
        }
        return y;
    }

    // 0 for the left column of anchors, 0.5 for the centre one, 1 for the right one.
    protected float AnchorColumn()
    {
        switch (anchor)
        {
        case TextMeshAnchor.UpperCenter:
        case TextMeshAnchor.MiddleCenter:
        case TextMeshAnchor.BottomCenter: return 0.5f;
        case TextMeshAnchor.UpperRight:
        case TextMeshAnchor.MiddleRight:
        case TextMeshAnchor.BottomRight: return 1;
        }
        return 0;
    }

    // --- the mesh ---

    protected void AllocateMeshArrays(int n)
    {
        vertices = new Vector3[4 * n];
        uvs = new Vector2[4 * n];
        vertexColors = new Color[4 * n];
        triangles = new int[6 * n];
        for (int k = 0; k < n; ++k)
        {
            int v = 4 * k, t = 6 * k;
            triangles[t] = v;
            triangles[t + 1] = v + 3;
            triangles[t + 2] = v + 1;
            triangles[t + 3] = v + 3;
            triangles[t + 4] = v + 2;
            triangles[t + 5] = v + 1;
        }
        meshCapacity = n;
    }

    protected void CollapseSlot(int k)
    {
        int v = 4 * k;
        vertices[v] = vertices[v + 1] = vertices[v + 2] = vertices[v + 3] = Vector3.zero;
    }

    void CollapseSlots(int from)
    {
        for (int k = from; k < meshCapacity; ++k) CollapseSlot(k);
    }

    public void UpdateMesh()
    {
        if (mesh == null) CreateMesh();
        if (font == null) return;
        if (previousDisplayText.Length < kShortTextLength && !clipRectChanged && !colorsChanged && linesChanged &&
            previousDisplayText == displayText)
            return;
        bool reallocated = false;
        if (displayText.Length == 0)
        {
            ClearMesh(ref reallocated);
        }
        else
        {
            if (displayText.Length > meshCapacity || vertices == null)
            {
                AllocateMeshArrays(System.Math.Max(displayText.Length, meshCapacity));
                reallocated = true;
            }
            if (clipped)
            {
                clipRectChanged = false;
                localClipRect = Rect3D.Multiply(clipArea, transform.worldToLocalMatrix).GetRect();
            }
            if (linesChanged)
            {
                lines = null;
                if (displayText.IndexOf('\n') >= 0) lines = displayText.Split(LineFeedSeparator);
            }
            if (lines == null || lines.Length == 1)
                LayoutSingleLine();
            else
                LayoutLines(lines);
            unclippedTopLeft = topLeft;
            unclippedBottomRight = bottomRight;
            if (clipped)
            {
                Rect r = localClipRect;
                topLeft.x = Mathf.Max(r.x, topLeft.x);
                topLeft.y = Mathf.Min(r.y + r.height, topLeft.y);
                bottomRight.x = Mathf.Min(r.x + r.width, bottomRight.x);
                bottomRight.y = Mathf.Max(r.y, bottomRight.y);
            }
        }
        linesChanged = false;
        previousDisplayText = displayText;
        if (mesh != null)
        {
            if (reallocated) mesh.Clear();
            mesh.vertices = vertices;
            mesh.uv = uvs;
            mesh.colors = vertexColors;
            // The triangles change only with the arrays' size: setting the same ones again made
            // the mesh check, copy and bound every index of every SetText.
            if (reallocated || trianglesUploadedTo != mesh)
            {
                mesh.triangles = triangles;
                trianglesUploadedTo = mesh;
            }
            if (reallocated) mesh.RecalculateNormals();
            mesh.RecalculateBounds();
        }
        UISpriteControl spriteControl = parentControl as UISpriteControl;
        if (spriteControl != null)
        {
            if (spriteControl.fitColliderToText) spriteControl.RefitCollider();
            spriteControl.ComputeOuterEdges();
        }
        UIMeshControl meshControl = parentControl as UIMeshControl;
        if (meshControl != null && meshControl.fitColliderToText) meshControl.RefitCollider();
    }

    void ClearMesh(ref bool reallocated)
    {
        if (vertices == null)
        {
            AllocateMeshArrays(0);
            reallocated = true;
        }
        for (int i = 0; i < vertices.Length; ++i)
        {
            vertices[i] = Vector3.zero;
            vertexColors[i] = color;
        }
        topLeft = bottomRight = unclippedTopLeft = unclippedBottomRight = Vector3.zero;
    }

    float Scaled(float texels)
    {
        return texels * worldUnitsPerTexel * characterSpacing;
    }

    void LayoutSingleLine()
    {
        float h = font.FontSize * worldUnitsPerTexel;
        float w = Scaled(font.GetWidth(displayText));
        totalWidth = w;
        Vector3 o = GetAnchorOffset(h, w);
        topLeft = o;
        bottomRight = new Vector3(o.x + w, o.y - h, 0);
        BuildLineQuads(o, displayText, 0);
        CollapseSlots(displayText.Length);
    }

    void LayoutLines(string[] block)
    {
        int n = block.Length;
        float widest = 0;
        for (int i = 0; i < n; ++i) widest = Mathf.Max(widest, Scaled(font.GetWidth(block[i])));
        totalWidth = widest;
        float h = BlockHeight(n);
        float fx = AnchorColumn();
        Vector3 s = new Vector3(-fx * widest, 0, depthOffset);
        switch (anchor)
        {
        case TextMeshAnchor.MiddleLeft:
        case TextMeshAnchor.MiddleCenter:
        case TextMeshAnchor.MiddleRight:
            s.y = 0.5f * h;
            bottomRight = new Vector3(s.x + widest, -0.5f * h, depthOffset);
            break;
        case TextMeshAnchor.BottomLeft:
        case TextMeshAnchor.BottomCenter:
        case TextMeshAnchor.BottomRight:
            s.y = h;
            bottomRight = new Vector3(s.x + widest, 0, depthOffset);
            break;
        default:
            bottomRight = new Vector3(s.x + widest, -h, depthOffset);
            break;
        }
        topLeft = s;
        int c = 0;
        if (alignment == TextMeshAlignment.Left || alignment == TextMeshAlignment.Center ||
            alignment == TextMeshAlignment.Right)
        {
            for (int i = 0; i < n; ++i)
            {
                float w = Scaled(font.GetWidth(block[i]));
                float x = s.x;
                if (alignment == TextMeshAlignment.Center)
                    x += 0.5f * (widest - w);
                else if (alignment == TextMeshAlignment.Right)
                    x += widest - w;
                BuildLineQuads(new Vector3(x, s.y - i * lineSpan, depthOffset), block[i], c);
                c += block[i].Length + 1;
                if (c - 1 < meshCapacity) CollapseSlot(c - 1);
            }
        }
        CollapseSlots(c);
    }

    // In scalars: this runs for every character of every SetText.
    protected void BuildLineQuads(Vector3 start, string line, int firstSlot)
    {
        if (string.IsNullOrEmpty(line)) return;
        // A text that draws its glyphs as SpriteText does writes them in this one loop: the
        // virtual quad call, the vector constructors and the colour call per glyph (the JIT
        // inlines none of them) were most of SetText's managed time.
        if (GetType() == typeof(SpriteText))
        {
            BuildGlyphQuads(start, line, firstSlot);
            return;
        }
        float penX = start.x;
        float unit = worldUnitsPerTexel;
        float advanceScale = unit * characterSpacing;
        BitmapFontChar previous = null;
        for (int j = 0; j < line.Length; ++j)
        {
            if (previous != null) penX += previous.xAdvance * advanceScale;
            BitmapFontChar g = font.GetChar(line[j]);
            if (g == null)
            {
                CollapseSlot(firstSlot + j);  // no stale geometry of an earlier text in a glyph-less slot
                previous = null;
                continue;
            }
            if (j > 0) penX += g.GetKerning(line[j - 1]) * advanceScale;
            BuildCharQuad(firstSlot + j, new Vector3(penX + g.offset.x * unit, start.y + g.offset.y * unit, start.z),
                          g);
            previous = g;
        }
    }

    // BuildCharQuad and SetQuadColorsAndClip written out for each glyph of the line, with the
    // same arithmetic in the same order, so that the vertices, UVs and colours are the same bits.
    void BuildGlyphQuads(Vector3 start, string line, int firstSlot)
    {
        float penX = start.x;
        float unit = worldUnitsPerTexel;
        float advanceScale = unit * characterSpacing;
        float toWorldX = uvToWorldX, toWorldY = uvToWorldY;
        float z = start.z;
        Vector3[] corners = vertices;
        Vector2[] coordinates = uvs;
        Color[] colours = vertexColors;
        Color[] perCharacter = characterColors;
        Color baseColor = color;
        bool clip = clipped;
        BitmapFont f = font;
        BitmapFontChar previous = null;
        for (int j = 0; j < line.Length; ++j)
        {
            if (previous != null) penX += previous.xAdvance * advanceScale;
            BitmapFontChar g = f.GetChar(line[j]);
            int k = firstSlot + j;
            if (g == null)
            {
                CollapseSlot(k);  // no stale geometry of an earlier text in a glyph-less slot
                previous = null;
                continue;
            }
            // the zero of a glyph without pairs is still added: it turns a -0 pen into +0
            if (j > 0) penX += (g.kerning != null ? g.GetKerning(line[j - 1]) : 0) * advanceScale;
            float x = penX + g.offset.x * unit;
            float y = start.y + g.offset.y * unit;
            Rect u = g.uvRect;
            float uw = u.width, uh = u.height;
            float bottom = y - uh * toWorldY;
            float right = x + uw * toWorldX;
            int v = 4 * k;
            corners[v].x = x;
            corners[v].y = y;
            corners[v].z = z;
            corners[v + 1].x = x;
            corners[v + 1].y = bottom;
            corners[v + 1].z = z;
            corners[v + 2].x = right;
            corners[v + 2].y = bottom;
            corners[v + 2].z = z;
            corners[v + 3].x = right;
            corners[v + 3].y = y;
            corners[v + 3].z = z;
            float left = u.x, low = u.y, uvRight = left + uw, top = low + uh;
            coordinates[v].x = left;
            coordinates[v].y = top;
            coordinates[v + 1].x = left;
            coordinates[v + 1].y = low;
            coordinates[v + 2].x = uvRight;
            coordinates[v + 2].y = low;
            coordinates[v + 3].x = uvRight;
            coordinates[v + 3].y = top;
            Color c = k < perCharacter.Length ? perCharacter[k] : baseColor;
            colours[v] = c;
            colours[v + 1] = c;
            colours[v + 2] = c;
            colours[v + 3] = c;
            if (clip) ClipQuad(k);
            previous = g;
        }
    }

    protected virtual void BuildCharQuad(int k, Vector3 p, BitmapFontChar g)
    {
        Rect u = g.uvRect;
        int v = 4 * k;
        float bottom = p.y - u.height * uvToWorldY;
        float right = p.x + u.width * uvToWorldX;
        Vector3[] corners = vertices;
        corners[v] = p;
        corners[v + 1] = new Vector3(p.x, bottom, p.z);
        corners[v + 2] = new Vector3(right, bottom, p.z);
        corners[v + 3] = new Vector3(right, p.y, p.z);
        SetQuadColorsAndClip(k, u);
    }

    // UVs of the rectangle u at the slot's corners, its colour, and the clip when clipped.
    protected void SetQuadColorsAndClip(int k, Rect u)
    {
        int v = 4 * k;
        float left = u.x, bottom = u.y, right = left + u.width, top = bottom + u.height;
        Vector2[] coordinates = uvs;
        coordinates[v] = new Vector2(left, top);
        coordinates[v + 1] = new Vector2(left, bottom);
        coordinates[v + 2] = new Vector2(right, bottom);
        coordinates[v + 3] = new Vector2(right, top);
        Color c = k < characterColors.Length ? characterColors[k] : color;
        Color[] colours = vertexColors;
        colours[v] = c;
        colours[v + 1] = c;
        colours[v + 2] = c;
        colours[v + 3] = c;
        if (clipped) ClipQuad(k);
    }

    static float Lerp(float a, float b, float t)
    {
        return a + (b - a) * Mathf.Clamp01(t);
    }

    // At most one horizontal and one vertical edge per quad; a quad wholly outside collapses.
    protected void ClipQuad(int k)
    {
        int tl = 4 * k, bl = tl + 1, br = tl + 2, tr = tl + 3;
        float left = localClipRect.x, right = localClipRect.x + localClipRect.width;
        float bottom = localClipRect.y, top = localClipRect.y + localClipRect.height;
        if (vertices[tl].x < left)
        {
            if (vertices[br].x < left)
            {
                vertices[tl].x = vertices[bl].x = vertices[br].x;
                return;
            }
            float t = (left - vertices[tl].x) / (vertices[br].x - vertices[tl].x);
            vertices[tl].x = vertices[bl].x = left;
            float u = Lerp(uvs[tl].x, uvs[br].x, t);
            uvs[tl].x = uvs[bl].x = u;
        }
        else if (vertices[br].x > right)
        {
            if (vertices[tl].x > right)
            {
                vertices[br].x = vertices[tr].x = vertices[tl].x;
                return;
            }
            float t = (right - vertices[tl].x) / (vertices[br].x - vertices[tl].x);
            vertices[br].x = vertices[tr].x = right;
            float u = Lerp(uvs[tl].x, uvs[br].x, t);
            uvs[br].x = uvs[tr].x = u;
        }
        if (vertices[tl].y > top)
        {
            if (vertices[br].y > top)
            {
                vertices[tl].y = vertices[tr].y = vertices[br].y;
                return;
            }
            float t = (vertices[tl].y - top) / (vertices[tl].y - vertices[bl].y);
            vertices[tl].y = vertices[tr].y = top;
            float v = Lerp(uvs[tl].y, uvs[bl].y, t);
            uvs[tl].y = uvs[tr].y = v;
        }
        else if (vertices[br].y < bottom)
        {
            if (vertices[tl].y < bottom)
            {
                vertices[bl].y = vertices[br].y = vertices[tl].y;
                return;
            }
            float t = (vertices[tl].y - bottom) / (vertices[tl].y - vertices[bl].y);
            vertices[bl].y = vertices[br].y = bottom;
            float v = Lerp(uvs[tl].y, uvs[bl].y, t);
            uvs[bl].y = uvs[br].y = v;
        }
    }
}
