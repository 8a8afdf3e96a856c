// The scrolling item list: an ordered list of items laid out one after another along one axis
// inside a window, carried by a content root child whose offset is the scroll, with the items
// outside the window hidden and the two at its edges clipped. This half holds the contents, the
// layout passes, the content extent and the clipping; UIItemListScrolling.cs the motion.
using System.Collections.Generic;
using KorvaEngine;

public delegate void ScrollTargetHandler(IUIListObject item);

public partial class UIItemList : MonoBehaviour, IUIObject, IDragDropObject
{
    public enum Orientation
    {
        Horizontal = 0,
        Vertical = 1
    }

    public enum Direction
    {
        Forward = 0,
        Reverse = 1
    }

    public enum Alignment
    {
        TopOrLeft = 0,
        Center = 1,
        BottomOrRight = 2
    }

    // Where an item sits across the list's axis.
    delegate float CrossPlacement(IUIListObject item);

    public UISliderBar slider;
    public Camera viewCamera;
    public GameObject[] initialObjects = new GameObject[0];
    public ItemListPrefabEntry[] initialPrefabs = new ItemListPrefabEntry[0];
    public MonoBehaviour targetScript;
    public string targetMethod;
    public SpriteBatchManager spriteBatcher;
    protected List<EZAnimation> runningEasers = new List<EZAnimation>();
    protected EZAnimation extentEaser;
    protected IUIListObject selectedItem;
    protected IUIObject lastClickedItem;
    protected GameObject contentRoot;
    protected List<IUIListObject> items = new List<IUIListObject>();
    protected List<IUIListObject> shownItems = new List<IUIListObject>();
    protected List<IUIListObject> shownItemsScratch = new List<IUIListObject>();
    protected IControlContainer container;
    protected InputHandler inputHandlers;
    protected ChangeHandler changeHandlers;
    protected ScrollTargetHandler scrollTargetHandlers;
    protected List<IUIListObject> pendingItems = new List<IUIListObject>();
    protected EasingFunction scrollInterpolator;
    protected IUIListObject scrollTargetItem;
    protected DragDropHandler dragDropHandlers;
    public bool dragScrolls = true;
    public float wheelStep = 100.0f;
    public float friction = 0.04f;
    public bool snapToItems;
    public float shortestSnapTime = 1.0f;
    public int scrollEasing = DefaultEasing;
    public Orientation orientation = Orientation.Horizontal;
    public Direction direction = Direction.Forward;
    public Alignment alignment = Alignment.Center;
    public Vector2 windowSize;
    protected Vector2 windowSizeLocal;
    public bool sizesInPixels;
    protected Rect3D clipRect;
    public float itemGap;
    protected float itemGapLocal;
    public bool gapAtEnds = true;
    public float endMargin;
    protected float endMarginLocal;
    public bool activateOnInsert = true;
    public bool hideOutsideWindow = true;
    public bool reclipOnMove;
    public bool layoutOnInsert = true;
    public float dragStartDistance = float.NaN;
    public bool releaseOnDisable;
    public int moveEasing = DefaultEasing;
    public float moveDuration = 0.5f;
    public float moveDelay;
    public bool lockInputWhileMoving = true;
    protected bool animateMoves;
    protected bool animateExtent;
    public bool relayoutOnEnable = true;
    protected float contentLength;
    protected float scrollFraction;
    public bool isEnabled = true;
    protected Vector3 seenPosition;
    protected Quaternion seenRotation;
    protected Vector3 seenScale;
    protected bool started;
    protected bool contentRootMade;
    protected bool fullLayoutNeeded;
    protected bool gliding;
    protected bool notHeld = true;
    protected float sampleWeight;
    protected float sampledSpeed;
    protected float overscrollLimit;
    protected float scrollSpeed;
    protected float logStopSpeed = Mathf.Log(StopSpeed);
    protected float lastUpdateTime;
    protected float frameTime;
    protected float sampleInterval = 0.06f;
    protected float sampleTimer;
    protected float scrollRange;
    protected float seekDuration;
    protected float seekStart;
    protected float seekTarget;
    protected float seekChange;
    protected float seekElapsed;
    protected bool seeking;
    protected bool draggedSinceRelease;
    protected float worldUnitsPerPixel;

    public const int DefaultEasing = 22;

    // The sample interval the default weight is measured against: 0.06 / 0.045 keeps the newest step.
    public const float SampleWeightBase = 0.045f;

    // --- contents ---

    public void AddItem(GameObject obj)
    {
        IUIListObject item = ItemOf(obj);
        if (item == null)
        {
            Debug.LogWarning(ToolkitLiterals.ItemList.NotAnItemBefore + obj.name +
                             ToolkitLiterals.ItemList.NotAnItemMiddle + name + ToolkitLiterals.ItemList.NotAnItemAfter);
            return;
        }
        AddItem(item, null);
    }

    public void AddItem(IUIListObject item)
    {
        AddItem(item, null);
    }

    public void AddItem(IUIListObject item, string text)
    {
        EnsureStarted();
        InsertItem(item, items.Count, text, false);
    }

    public void InsertItem(IUIListObject item, int position)
    {
        InsertItem(item, position, null, false);
    }

    public void InsertItem(IUIListObject item, int position, bool doEasing)
    {
        InsertItem(item, position, null, doEasing);
    }

    public void InsertItem(IUIListObject item, int position, string text)
    {
        InsertItem(item, position, text, false);
    }

    public void InsertItem(IUIListObject item, int position, string text, bool doEasing)
    {
        animateMoves = position < items.Count && doEasing;
        animateExtent = doEasing;
        EnsureStarted();
        GameObject obj = ObjectOf(item);
        if (activateOnInsert && !obj.active) obj.SetActiveRecursively(true);
        if (!gameObject.active) obj.SetActiveRecursively(false);
        obj.layer = gameObject.layer;
        if (container != null) container.AttachChild(obj);
        Transform t = obj.transform;
        t.parent = contentRoot.transform;
        t.localRotation = Quaternion.identity;
        t.localScale = Vector3.one;
        t.localPosition = Vector3.zero;
        item.List = this;
        if (text != null) item.Text = text;
        position = Mathf.Clamp(position, 0, items.Count);
        if (hideOutsideWindow)
        {
            item.Hide(true);
            if (!item.Managed) obj.SetActiveRecursively(false);
        }
        item.Index = position;
        pendingItems.Add(item);
        if (position == items.Count)
        {
            items.Add(item);
            shownItems.Add(item);
        }
        else
        {
            fullLayoutNeeded = true;
            items.Insert(position, item);
            PlaceAmongShown(item);
        }
        if (layoutOnInsert) LayoutNow();
    }

    // An item inserted before the end joins the shown items next to its predecessor, or at an end.
    void PlaceAmongShown(IUIListObject item)
    {
        if (shownItems.Count == 0)
        {
            shownItems.Add(item);
            return;
        }
        if (item.Index <= 0) return;
        int before = shownItems.IndexOf(items[item.Index - 1]);
        if (before >= 0)
            shownItems.Insert(before + 1, item);
        else if (shownItems[0].Index < item.Index)
            shownItems.Add(item);
        else
            shownItems.Insert(0, item);
    }

    // Positions what waits: a full pass when an insertion went before the end or moves animate.
    void LayoutNow()
    {
        if (fullLayoutNeeded || animateMoves)
            LayoutAllRemeasured();
        else
            LayoutPending();
    }

    public IUIListObject CreateItem(GameObject prefab)
    {
        return CreateItem(prefab, null);
    }

    public IUIListObject CreateItem(GameObject prefab, string text)
    {
        EnsureStarted();
        return CreateItem(prefab, items.Count, text, false);
    }

    public IUIListObject CreateItem(GameObject prefab, int position)
    {
        return CreateItem(prefab, position, null, false);
    }

    public IUIListObject CreateItem(GameObject prefab, int position, bool doEasing)
    {
        return CreateItem(prefab, position, null, doEasing);
    }

    public IUIListObject CreateItem(GameObject prefab, int position, string text)
    {
        return CreateItem(prefab, position, text, false);
    }

    public IUIListObject CreateItem(GameObject prefab, int position, string text, bool doEasing)
    {
        IUIListObject model = ItemOf(prefab);
        if (model == null) return null;
        model.ViewCamera = viewCamera;
        GameObject copy;
        if (spriteBatcher == null)
        {
            copy = (GameObject)Object.Instantiate(prefab);
        }
        else if (!model.IsContainer)
        {
            SpriteRoot sprite = spriteBatcher.SpawnSprite(prefab);
            if (sprite == null) return null;
            copy = sprite.gameObject;
        }
        else
        {
            copy = (GameObject)Object.Instantiate(prefab);
            foreach (Component c in copy.GetComponentsInChildren(typeof(SpriteRoot), true))
                spriteBatcher.AttachSprite((SpriteRoot)c);
        }
        IUIListObject item = ItemOf(copy);
        if (item == null) return null;
        InsertItem(item, position, text, doEasing);
        return item;
    }

    public void RemoveItem(int index, bool destroy)
    {
        RemoveItem(index, destroy, false);
    }

    public void RemoveItem(int index, bool destroy, bool doEasing)
    {
        if (index < 0 || index >= items.Count) return;
        IUIListObject item = items[index];
        animateMoves = index != items.Count - 1 && doEasing;
        animateExtent = doEasing;
        GameObject obj = ObjectOf(item);
        if (container != null) container.DetachChild(obj);
        if (item == selectedItem)
        {
            selectedItem = null;
            item.Selected = false;
        }
        IControlContainer asContainer = item as IControlContainer;
        if (lastClickedItem != null &&
            (lastClickedItem == item as IUIObject || (asContainer != null && lastClickedItem.Container == asContainer)))
            lastClickedItem = null;
        shownItems.Remove(item);
        // A removed item no longer waits for its place (else the next pass places whatever now
        // sits at its old index, or indexes past the end).
        pendingItems.Remove(item);
        if (destroy)
        {
            item.Delete();
            Object.Destroy(obj);
        }
        else
        {
            obj.transform.parent = null;
            obj.SetActiveRecursively(false);
        }
        items.RemoveAt(index);
        LayoutAll();
    }

    public void RemoveItem(IUIListObject item, bool destroy)
    {
        RemoveItem(item, destroy, false);
    }

    public void RemoveItem(IUIListObject item, bool destroy, bool doEasing)
    {
        int index = items.IndexOf(item);
        if (index >= 0) RemoveItem(index, destroy, doEasing);
    }

    public void ClearList(bool destroy)
    {
        if (container != null)
            foreach (IUIListObject item in items) container.DetachChild(ObjectOf(item));
        selectedItem = null;
        lastClickedItem = null;
        foreach (IUIListObject item in items)
        {
            GameObject obj = ObjectOf(item);
            obj.transform.parent = null;
            if (destroy)
                Object.Destroy(obj);
            else
                obj.SetActiveRecursively(false);
        }
        shownItems.Clear();
        items.Clear();
        // Nothing waits any more: the next pass would index the emptied list.
        pendingItems.Clear();
        LayoutAll();
    }

    public IUIListObject GetItem(int index)
    {
        if (index < 0 || index >= items.Count) return null;
        return items[index];
    }

    public int Count
    {
        get { return items.Count; }
    }

    public float ContentLength
    {
        get { return contentLength; }
    }

    public float ScrollRange
    {
        get { return scrollRange; }
    }

    public GameObject ContentRoot
    {
        get { return contentRoot; }
    }

    // --- selection and clicks ---

    public IUIListObject SelectedItem
    {
        get { return selectedItem; }
        set
        {
            IUIListObject old = selectedItem;
            if (selectedItem != null) selectedItem.Selected = false;
            selectedItem = value;
            if (value != null) value.Selected = true;
            if (old != selectedItem && changeHandlers != null) changeHandlers(this);
        }
    }

    public void SelectIndex(int index)
    {
        SelectedItem = GetItem(index);
    }

    public IUIObject LastClickedItem
    {
        get { return lastClickedItem; }
    }

    // An entry was tapped: it becomes the selection and the click is reported.
    public void EntryTapped(IUIListObject item)
    {
        if (selectedItem != null) selectedItem.Selected = false;
        selectedItem = item;
        item.Selected = true;
        ReportClick(item as IUIObject);
    }

    public void ReportClick(IUIObject clicked)
    {
        lastClickedItem = clicked;
        if (targetScript != null) targetScript.Invoke(targetMethod, 0);
        if (changeHandlers != null) changeHandlers(this);
    }

    // --- set-up ---

    void EnsureStarted()
    {
        if (!contentRootMade) MakeContentRoot();
        if (!started) Start();
    }

    public void MakeContentRoot()
    {
        if (contentRootMade) return;
        contentRootMade = true;
        contentRoot = new GameObject(ToolkitLiterals.ItemList.ContentRootName);
        Transform t = contentRoot.transform;
        t.parent = transform;
        t.localPosition = Vector3.zero;
        t.localRotation = Quaternion.identity;
        t.localScale = Vector3.one;
        if (direction == Direction.Reverse) scrollFraction = 1.0f;
        scrollInterpolator = EZAnimation.GetInterpolator((EZAnimation.EASING_KIND)scrollEasing);
        sampleWeight = sampleInterval / SampleWeightBase;
    }

    public virtual void Start()
    {
        if (started) return;
        started = true;
        if (!contentRootMade) MakeContentRoot();
        MeasureWindow();
        lastUpdateTime = Time.realtimeSinceStartup;
        seenPosition = transform.position;
        seenRotation = transform.rotation;
        seenScale = transform.lossyScale;
        ComputeWindowRect();
        if (slider != null)
        {
            slider.AddChangeHandler(SliderMoved);
            slider.AddInputHandler(SliderInput);
        }
        if (collider == null && dragScrolls)
        {
            BoxCollider box = gameObject.AddComponent<BoxCollider>();
            box.size = new Vector3(windowSizeLocal.x, windowSizeLocal.y, 0.001f);
            box.center = new Vector3(0, 0, 0.01f);
            box.isTrigger = true;
        }
        foreach (GameObject obj in initialObjects)
            if (obj != null) AddItem(obj);
        foreach (ItemListPrefabEntry entry in initialPrefabs)
        {
            if (entry == null) continue;
            GameObject prefab = entry.prefab;
            if (prefab == null && initialPrefabs[0] != null) prefab = initialPrefabs[0].prefab;
            if (prefab == null) continue;
            CreateItem(prefab, string.IsNullOrEmpty(entry.text) ? null : entry.text);
        }
        TakeDragMinimum();
    }

    // An unset drag threshold is the UI manager's; a list made before its scene's manager takes
    // it once the manager is there.
    void TakeDragMinimum()
    {
        if (float.IsNaN(dragStartDistance) && UIManager.Exists) dragStartDistance = UIManager.Instance.dragMinimum;
    }

    // The camera the list is seen through, and the sizes in local units.
    void MeasureWindow()
    {
        if (viewCamera == null)
        {
            if (UIManager.Exists && UIManager.Instance.pointerCameras != null &&
                UIManager.Instance.pointerCameras.Length > 0 && UIManager.Instance.pointerCameras[0] != null &&
                UIManager.Instance.pointerCameras[0].camera != null)
                viewCamera = UIManager.Instance.pointerCameras[0].camera;
            else
                viewCamera = Camera.main;
        }
        if (sizesInPixels && viewCamera != null)
        {
            worldUnitsPerPixel = PixelSize(viewCamera);
            windowSizeLocal = windowSize * worldUnitsPerPixel;
            itemGapLocal = itemGap * worldUnitsPerPixel;
            endMarginLocal = endMargin * worldUnitsPerPixel;
        }
        else
        {
            windowSizeLocal = windowSize;
            itemGapLocal = itemGap;
            endMarginLocal = endMargin;
        }
    }

    // One screen pixel at the list's depth, seen through the camera.
    float PixelSize(Camera cam)
    {
        Transform eye = cam.transform;
        float depth = new Plane(eye.forward, eye.position).GetDistanceToPoint(transform.position);
        return Vector3.Distance(cam.ScreenToWorldPoint(new Vector3(0, 1, depth)),
                                cam.ScreenToWorldPoint(new Vector3(0, 0, depth)));
    }

    public void SetWindowPixels(Camera cam, int width, int height)
    {
        worldUnitsPerPixel = PixelSize(cam);
        windowSizeLocal = new Vector2(width, height) * worldUnitsPerPixel;
        ComputeWindowRect();
        LayoutAllRemeasured();
    }

    public void RefreshCamera()
    {
        MeasureWindow();
        ComputeWindowRect();
        LayoutAllRemeasured();
    }

    void ComputeWindowRect()
    {
        float w = windowSizeLocal.x, h = windowSizeLocal.y;
        clipRect =
            new Rect3D(new Vector3(-w / 2, h / 2, 0), new Vector3(w / 2, h / 2, 0), new Vector3(-w / 2, -h / 2, 0));
        clipRect = Rect3D.Multiply(clipRect, transform.localToWorldMatrix);
        foreach (IUIListObject item in items)
            if (item.TextObject != null) item.TextObject.ClipArea = clipRect;
    }

    public Rect3D ClipRect
    {
        get { return clipRect; }
    }

    public Vector2 WindowSizeLocal
    {
        get { return windowSizeLocal; }
    }

    // --- the layout passes ---

    float Gap
    {
        get { return gapAtEnds ? itemGapLocal : 0; }
    }

    static Vector2 TL(IUIListObject item)
    {
        return item.UpperLeftExtent;
    }

    static Vector2 BR(IUIListObject item)
    {
        return item.LowerRightExtent;
    }

    float Extent(IUIListObject item)
    {
        if (orientation == Orientation.Horizontal) return BR(item).x - TL(item).x;
        return TL(item).y - BR(item).y;
    }

    float Cross(IUIListObject item)
    {
        float w = windowSizeLocal.x, h = windowSizeLocal.y;
        if (orientation == Orientation.Horizontal)
        {
            switch (alignment)
            {
                case Alignment.TopOrLeft: return h / 2 - TL(item).y;
                case Alignment.BottomOrRight: return -h / 2 - BR(item).y;
                case Alignment.Center: return 0;
            }
            return 0;
        }
        switch (alignment)
        {
            case Alignment.TopOrLeft: return -w / 2 - TL(item).x;
            case Alignment.BottomOrRight: return w / 2 - BR(item).x;
            case Alignment.Center: return 0;
        }
        return 0;
    }

    // Places the inserted items after their predecessors, measuring only them.
    public void LayoutPending()
    {
        float w = windowSizeLocal.x, h = windowSizeLocal.y, s = itemGapLocal, e = endMarginLocal, g = Gap;
        bool horizontal = orientation == Orientation.Horizontal, forward = direction == Direction.Forward;
        float sum = 0;
        foreach (IUIListObject entry in pendingItems)
        {
            if (entry == null) continue;
            int at = entry.Index;
            if (at < 0 || at >= items.Count) continue;
            IUIListObject item = items[at];
            item.ComputeOuterEdges();
            item.RefitCollider();
            Vector2 tl = TL(item), br = BR(item);
            float main;
            if (at > 0)
            {
                IUIListObject p = items[at - 1];
                Vector3 pos = ObjectOf(p).transform.localPosition;
                // A reverse list puts the item's far edge one gap beyond its predecessor's near
                // edge, mirroring the forward case (so both passes agree for items whose origin
                // is not their centre).
                if (horizontal)
                    main = forward ? pos.x + BR(p).x + s - tl.x : pos.x + TL(p).x - s - br.x;
                else
                    main = forward ? pos.y + BR(p).y - s - tl.y : pos.y + TL(p).y + s - br.y;
            }
            else if (horizontal)
            {
                main = forward ? -w / 2 - tl.x + g + e : w / 2 - br.x - g - e;
            }
            else
            {
                main = forward ? h / 2 - tl.y - g - e : -h / 2 - br.y + g + e;
            }
            float cross = Cross(item);
            sum += Extent(item) + (at > 0 ? s : 0);
            ObjectOf(item).transform.localPosition =
                horizontal ? new Vector3(main, cross, 0) : new Vector3(cross, main, 0);
        }
        UpdateScrollRange(sum);
        UpdateVisibility();
        pendingItems.Clear();
    }

    public void LayoutAll()
    {
        LayoutAllPass(false);
    }

    public void LayoutAllRemeasured()
    {
        LayoutAllPass(true);
    }

    void LayoutAllPass(bool recomputeEdges)
    {
        StopEasers();
        LayoutAlong(recomputeEdges);
        UpdateScrollRange(0);
        UpdateVisibility();
        if (runningEasers.Count > 0 && lockInputWhileMoving) UIManager.Instance.SuspendInput();
        animateMoves = false;
    }

    // Stops the running item and extent animations and gives back the input lock they hold.
    void StopEasers()
    {
        if (runningEasers.Count == 0) return;
        foreach (EZAnimation anim in runningEasers)
        {
            anim.CompletionDelegate = null;
            anim.Stop();
        }
        runningEasers.Clear();
        extentEaser = null;
        if (lockInputWhileMoving && UIManager.Exists) UIManager.Instance.ResumeInput();
    }

    void LayoutAlong(bool recomputeEdges)
    {
        float w = windowSizeLocal.x, h = windowSizeLocal.y, s = itemGapLocal, e = endMarginLocal, g = Gap;
        bool horizontal = orientation == Orientation.Horizontal, forward = direction == Direction.Forward;
        contentLength = 0;
        float cursor;
        if (horizontal)
            cursor = forward ? -w / 2 + g + e : w / 2 - g - e;
        else
            cursor = forward ? h / 2 - g - e : -h / 2 + g + e;
        for (int i = 0; i < items.Count; ++i)
        {
            IUIListObject item = items[i];
            if (recomputeEdges)
            {
                item.ComputeOuterEdges();
                item.RefitCollider();
            }
            Vector2 tl = TL(item), br = BR(item);
            float main;
            if (horizontal)
                main = forward ? cursor - tl.x : cursor - br.x;
            else
                main = forward ? cursor - tl.y : cursor - br.y;
            float cross = Cross(item);
            Vector3 target = horizontal ? new Vector3(main, cross, 0) : new Vector3(cross, main, 0);
            GameObject obj = ObjectOf(item);
            if (!animateMoves || pendingItems.Contains(item))
            {
                obj.transform.localPosition = target;
            }
            else
            {
                EasingFunction ease = EZAnimation.GetInterpolator((EZAnimation.EASING_KIND)moveEasing);
                runningEasers.Add(PositionTween.Do(obj, EZAnimation.VALUE_MODE.To, target, ease, moveDuration,
                                                   moveDelay, null, MoveFinished));
            }
            float step = Extent(item) + s;
            contentLength += step;
            if (horizontal)
                cursor += forward ? step : -step;
            else
                cursor += forward ? -step : step;
            item.Index = i;
        }
        if (items.Count > 0) contentLength -= s;
    }

    void MoveFinished(EZAnimation anim)
    {
        runningEasers.Remove(anim);
        if (anim == extentEaser) extentEaser = null;
        if (runningEasers.Count == 0 && lockInputWhileMoving && UIManager.Exists) UIManager.Instance.ResumeInput();
    }

    // The scroll position an empty or short list rests at.
    float RestFraction
    {
        get { return direction == Direction.Reverse ? 1.0f : 0.0f; }
    }

    // The content grew or shrank by change: the range follows and the offset stays where it was.
    void UpdateScrollRange(float change)
    {
        float old = scrollRange;
        contentLength += change;
        float ends = (gapAtEnds ? 2 * itemGapLocal : 0) + 2 * endMarginLocal;
        float view = orientation == Orientation.Horizontal ? windowSizeLocal.x : windowSizeLocal.y;
        scrollRange = contentLength + ends - view;
        overscrollLimit = view / (contentLength + ends - view) * 0.5f;
        // A range of zero or less has no offset to keep (dividing by it gives infinities): the
        // list rests at its start, and a list that had no range keeps the position it was given.
        float p;
        if (scrollRange <= 0)
            p = RestFraction;
        else if (old <= 0)
            p = scrollFraction;
        else
            p = old * scrollFraction / scrollRange;
        if (animateExtent && p > 1)
        {
            // The content shrank under a position near its end: ease back to the new end.
            ValueStepAnimation ease = ValueStepAnimation.Do(gameObject, EZAnimation.VALUE_MODE.To, Vector3.zero,
                                                            RangeEaseStep, moveDuration, moveDelay, null, MoveFinished);
            ease.Data = new Vector2(p, 1 - p);
            extentEaser = ease;
            runningEasers.Add(ease);
        }
        else
        {
            ApplyScrollFraction(Mathf.Clamp01(p));
        }
        animateExtent = false;
    }

    // A step of the extent easing: the position eased from the data's start by its change.
    float RangeEaseStep(float time, float value, float change, float duration)
    {
        ValueStepAnimation ease = extentEaser as ValueStepAnimation;
        if (ease == null) return value;
        Vector2 run = (Vector2)ease.Data;
        ApplyScrollFraction(
            EZAnimation.GetInterpolator((EZAnimation.EASING_KIND)moveEasing)(time, run.x, run.y, duration));
        if (time >= duration) extentEaser = null;
        return value;
    }

    // --- showing and clipping the items in the window ---

    public void UpdateVisibility()
    {
        if (contentRoot == null || items.Count == 0 || !hideOutsideWindow || !gameObject.active) return;
        Vector3 m = contentRoot.transform.localPosition;
        bool horizontal = orientation == Orientation.Horizontal, forward = direction == Direction.Forward;
        float near, far;
        if (horizontal)
        {
            float l = -windowSizeLocal.x / 2 - m.x, r = windowSizeLocal.x / 2 - m.x;
            near = forward ? l : r;
            far = forward ? r : l;
        }
        else
        {
            float b = -windowSizeLocal.y / 2 - m.y, t = windowSizeLocal.y / 2 - m.y;
            near = forward ? t : b;
            far = forward ? b : t;
        }
        // The leading edge grows with the index along +x (horizontal forward, vertical reverse)
        // or along -x; "reaching" a side means being past it in that sense.
        bool rising = horizontal == forward;
        int count = items.Count;
        int g = (int)((count - 1) * Mathf.Clamp01(scrollFraction));
        int first = -1;
        if (!Reaches(items[g], near, rising))
        {
            for (int i = g + 1; i < count; ++i)
            {
                if (!Reaches(items[i], near, rising)) continue;
                first = i;
                break;
            }
        }
        else
        {
            first = g;
            while (first > 0 && Reaches(items[first - 1], near, rising)) --first;
        }
        if (first < 0) return;
        Show(items[first], true);
        int last = first;
        if (!Reaches(items[first], far, rising))
        {
            for (int i = first + 1; i < count; ++i)
            {
                last = i;
                if (Reaches(items[i], far, rising))
                {
                    Show(items[i], true);
                    break;
                }
                Show(items[i], false);
            }
        }
        int firstIndex = items[first].Index, lastIndex = items[last].Index;
        bool overlap = shownItems.Count > 0 && shownItems[0].Index <= lastIndex &&
                       shownItems[shownItems.Count - 1].Index >= firstIndex;
        foreach (IUIListObject item in shownItems)
        {
            if (overlap && item.Index >= firstIndex && item.Index <= lastIndex) continue;
            Conceal(item);
        }
        List<IUIListObject> swap = shownItems;
        shownItems = shownItemsScratch;
        shownItemsScratch = swap;
        shownItemsScratch.Clear();
    }

    bool Reaches(IUIListObject item, float side, bool rising)
    {
        Vector3 pos = ObjectOf(item).transform.localPosition;
        bool horizontal = orientation == Orientation.Horizontal;
        float edge;
        if (horizontal)
            edge = rising ? pos.x + BR(item).x : pos.x + TL(item).x;
        else
            edge = rising ? pos.y + TL(item).y : pos.y + BR(item).y;
        return rising ? edge >= side : edge <= side;
    }

    void Show(IUIListObject item, bool clip)
    {
        GameObject obj = ObjectOf(item);
        if (!obj.active) obj.SetActiveRecursively(true);
        item.Hide(false);
        if (clip)
            item.ClipRect = clipRect;
        else
            item.IsClipped = false;
        shownItemsScratch.Add(item);
    }

    static void Conceal(IUIListObject item)
    {
        item.Hide(true);
        if (!item.Managed) ObjectOf(item).SetActiveRecursively(false);
    }

    // --- the per-frame duties ---

    public virtual void LateUpdate()
    {
        if (pendingItems.Count > 0)
        {
            LayoutNow();
            fullLayoutNeeded = false;
            pendingItems.Clear();
        }
        if (transform.position != seenPosition || transform.rotation != seenRotation ||
            transform.lossyScale != seenScale)
        {
            seenPosition = transform.position;
            seenRotation = transform.rotation;
            seenScale = transform.lossyScale;
            ComputeWindowRect();
            if (reclipOnMove) UpdateVisibility();
        }
        if (runningEasers.Count > 0) UpdateVisibility();
        ScrollStep();
    }

    public virtual void OnEnable()
    {
        gameObject.SetActiveRecursively(true);
        if (relayoutOnEnable) LayoutAllRemeasured();
        UpdateVisibility();
    }

    public virtual void OnDisable()
    {
        if (!Application.isPlaying) return;
        // The running moves hold the manager's input lock until they finish; stopped here they
        // never would, and every input stayed locked.
        StopEasers();
        if (AnimationScheduler.Exists())
        {
            AnimationScheduler.Instance.StopAnimations(gameObject);
            AnimationScheduler.Instance.StopAnimations(this);
        }
        if (releaseOnDisable && UIManager.Exists) UIManager.Instance.ClearPointerTarget(this);
    }

    public virtual void OnDestroy()
    {
        StopEasers();
    }

    // The viewable area's outline.
    public virtual void OnDrawGizmos()
    {
        MeasureWindow();
        Vector3 c = transform.position;
        Vector3 right = transform.right * windowSizeLocal.x * 0.5f * transform.lossyScale.x;
        Vector3 up = transform.up * windowSizeLocal.y * 0.5f * transform.lossyScale.y;
        Gizmos.color = new Color(1, 0, 0.5f, 1);
        Gizmos.DrawLine(c - right + up, c + right + up);
        Gizmos.DrawLine(c + right + up, c + right - up);
        Gizmos.DrawLine(c + right - up, c - right - up);
        Gizmos.DrawLine(c - right - up, c - right + up);
    }

    // --- items as scene objects ---

    static IUIListObject ItemOf(GameObject obj)
    {
        return obj.GetComponent(typeof(IUIListObject)) as IUIListObject;
    }

    static GameObject ObjectOf(IUIListObject item)
    {
        return ((Component)item).gameObject;
    }

    public static UIItemList Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static UIItemList Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIItemList>();
    }

    public void AddScrollTargetHandler(ScrollTargetHandler handler)
    {
        scrollTargetHandlers += handler;
    }

    public void RemoveScrollTargetHandler(ScrollTargetHandler handler)
    {
        scrollTargetHandlers -= handler;
    }

    // --- as a UI object ---

    public bool IsEnabled
    {
        get { return isEnabled; }
        set
        {
            isEnabled = value;
            foreach (IUIListObject item in items)
            {
                IUIObject control = item as IUIObject;
                if (control != null) control.IsEnabled = value;
            }
        }
    }

    public bool ReleaseOnDisable
    {
        get { return releaseOnDisable; }
        set { releaseOnDisable = value; }
    }

    public IUIObject ControlFor(ref POINTER_INFO ptr)
    {
        return this;
    }

    public IControlContainer Container
    {
        get { return container; }
        set
        {
            if (value != container)
            {
                if (container != null)
                    foreach (IUIListObject item in items) container.DetachChild(ObjectOf(item));
                if (value != null)
                    foreach (IUIListObject item in items) value.AttachChild(ObjectOf(item));
            }
            container = value;
        }
    }

    // Accepted when the container's object is the nearest ancestor that is a container.
    public bool AcceptContainer(IControlContainer candidate)
    {
        System.Type containerType = System.Type.GetType(ToolkitLiterals.ItemList.ContainerTypeName);
        if (!ControlPlumbing.IsNearestContainer(transform, candidate, containerType)) return false;
        container = candidate;
        return true;
    }

    public bool TakesFocus()
    {
        return false;
    }

    public void SetInputHandler(InputHandler handler) { inputHandlers = handler; }
    public void AddInputHandler(InputHandler handler) { inputHandlers += handler; }
    public void RemoveInputHandler(InputHandler handler) { inputHandlers -= handler; }
    public void SetChangeHandler(ChangeHandler handler) { changeHandlers = handler; }
    public void AddChangeHandler(ChangeHandler handler) { changeHandlers += handler; }
    public void RemoveChangeHandler(ChangeHandler handler) { changeHandlers -= handler; }

    public void DrawInvokeTargetEditor() {}

    // Stamped in by the build (see ../CMakeLists.txt): NeverDragged.cs.in.
}
