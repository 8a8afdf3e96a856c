// The item list's motion: a scroll position turned into the content root's offset, drags with
// elastic ends, inertia sampled while held, gliding with spring-back, the wheel, scrolling to an
// item along an easing curve, snapping, and the slider kept in step. Real (unscaled) time.
using KorvaEngine;

public partial class UIItemList
{
    // Gliding slower than this per update counts as stopped; positions this close to 0 are 0.
    public const float StopSpeed = 0.0001f;
    // Seconds of the spring-back's time constant, the highest resting position and its factor.
    public const float SpringTime = 0.166f;
    public const float HighestRest = 1.001f;
    public const float SpringFactor = 1.0f;

    public void JumpTo(float pos)
    {
        sampledSpeed = 0;
        scrollSpeed = 0;
        gliding = false;
        seeking = false;
        ApplyScrollFraction(pos);
    }

    public float ScrollFraction
    {
        get { return scrollFraction; }
        set { JumpTo(value); }
    }

    public IUIListObject ScrollTargetItem
    {
        get { return scrollTargetItem; }
    }

    protected void ApplyScrollFraction(float pos)
    {
        if (float.IsNaN(pos) || contentRoot == null) return;
        float offset = Mathf.Clamp(scrollRange, 0, scrollRange) * pos;
        if (scrollRange <= 0) offset = 0;
        Vector3 at;
        if (orientation == Orientation.Vertical)
            at = direction == Direction.Forward ? Vector3.up * offset : Vector3.down * offset;
        else
            at = direction == Direction.Forward ? Vector3.left * offset : Vector3.right * offset;
        // Moving the root moves every item under it: an unchanged offset is not written again.
        Transform root = contentRoot.transform;
        if (root.localPosition != at) root.localPosition = at;
        scrollFraction = pos;
        UpdateVisibility();
        if (slider != null) slider.Value = scrollFraction;
    }

    // The slider's knob moved: the list follows. The list's own setting of the slider comes back
    // here with the value it set and changes nothing (else an overscrolled list was clamped).
    void SliderMoved(IUIObject moved)
    {
        if (slider.Value != Mathf.Clamp01(scrollFraction)) ApplyScrollFraction(slider.Value);
    }

    void SliderInput(ref POINTER_INFO ptr)
    {
        if (!snapToItems) return;
        PointerEventKind k = ptr.eventKind;
        if (k == PointerEventKind.Release || k == PointerEventKind.Tap || k == PointerEventKind.ReleaseOutside)
            SnapToClosestItem();
    }

    // --- pointer input ---

    public void ReceivePointer(POINTER_INFO ptr)
    {
        if (!isEnabled)
        {
            Relay(ptr);
            return;
        }
        ptr.stillTap = !BeyondTap(ptr);
        if (!ptr.stillTap && ptr.eventKind == PointerEventKind.Tap) ptr.eventKind = PointerEventKind.Release;
        if (inputHandlers != null) inputHandlers(ref ptr);
        switch (ptr.eventKind)
        {
            case PointerEventKind.Idle:
            case PointerEventKind.Drag:
                DragStep(ptr);
                break;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
            case PointerEventKind.ReleaseOutside:
                PressEnded();
                break;
        }
        if (ptr.delta.z != 0 && ptr.device != PointerDevice.Ray) WheelStep(ptr.delta.z);
        Relay(ptr);
    }

    // The pointer travelled farther than a tap may since its press.
    public bool BeyondTap(POINTER_INFO ptr)
    {
        TakeDragMinimum();
        return (ptr.screenPos - ptr.pressPos).sqrMagnitude > dragStartDistance * dragStartDistance;
    }

    void Relay(POINTER_INFO ptr)
    {
        if (container == null) return;
        ptr.relayed = true;
        ((IUIObject)container).ReceivePointer(ptr);
    }

    public void DragStep(POINTER_INFO ptr)
    {
        if (!dragScrolls || !isEnabled) return;
        seeking = false;
        draggedSinceRelease = true;
        if (Mathf.Approximately(ptr.delta.sqrMagnitude, 0))
        {
            scrollSpeed = 0;
            return;
        }
        // While the items fit the window there is nothing to scroll (and no range to divide by).
        if (scrollRange <= 0) return;
        Transform root = contentRoot.transform;
        Plane plane = new Plane(root.forward * -1, root.position);
        float now, before;
        if (!plane.Raycast(ptr.ray, out now) || !plane.Raycast(ptr.prevRay, out before)) return;
        Vector3 d = transform.InverseTransformPoint(ptr.ray.GetPoint(now)) -
                    transform.InverseTransformPoint(ptr.prevRay.GetPoint(before));
        scrollSpeed = orientation == Orientation.Horizontal ? -d.x / scrollRange : d.y / scrollRange;
        if (direction == Direction.Reverse) scrollSpeed = -scrollSpeed;
        float p = scrollFraction + scrollSpeed;
        if (p > 1)
            scrollSpeed *= Mathf.Clamp01(1 - (p - 1) / overscrollLimit);
        else if (p < 0)
            scrollSpeed *= Mathf.Clamp01(p / overscrollLimit + 1);
        ApplyScrollFraction(scrollFraction + scrollSpeed);
        notHeld = false;
        gliding = true;
    }

    public void PressEnded()
    {
        notHeld = true;
        if (sampledSpeed != 0) scrollSpeed = sampledSpeed;
        sampledSpeed = 0;
        if (snapToItems && draggedSinceRelease) SnapToClosestItem();
        draggedSinceRelease = false;
    }

    public void WheelStep(float amount)
    {
        if (scrollRange <= 0) return;
        float a = direction == Direction.Reverse ? -amount : amount;
        JumpTo(Mathf.Clamp01(scrollFraction - a * wheelStep / scrollRange));
    }

    // --- each frame ---

    void ScrollStep()
    {
        float now = Time.realtimeSinceStartup;
        frameTime = now - lastUpdateTime;
        lastUpdateTime = now;
        sampleTimer += frameTime;
        if (!notHeld && sampleTimer >= sampleInterval)
        {
            sampledSpeed = Mathf.Lerp(sampledSpeed, scrollSpeed, sampleWeight);
            scrollSpeed = 0;
            sampleTimer = sampleTimer % sampleInterval;
        }
        if (gliding && notHeld && !seeking)
        {
            scrollSpeed -= scrollSpeed * friction;
            if (scrollFraction < 0)
            {
                scrollFraction -= scrollFraction * SpringFactor * (frameTime / SpringTime);
                scrollSpeed *= Mathf.Clamp01(scrollFraction / overscrollLimit + 1);
            }
            else if (scrollFraction > 1)
            {
                scrollFraction -= (scrollFraction - 1) * SpringFactor * (frameTime / SpringTime);
                scrollSpeed *= Mathf.Clamp01(1 - (scrollFraction - 1) / overscrollLimit);
            }
            if (Mathf.Abs(scrollSpeed) < StopSpeed)
            {
                scrollSpeed = 0;
                if (-StopSpeed < scrollFraction && scrollFraction < StopSpeed)
                    scrollFraction = Mathf.Clamp01(scrollFraction);
            }
            ApplyScrollFraction(scrollFraction + scrollSpeed);
            if (scrollFraction >= 0 && scrollFraction <= HighestRest && scrollSpeed == 0) gliding = false;
        }
        else if (seeking)
        {
            seekElapsed += frameTime;
            if (seekElapsed < seekDuration)
            {
                scrollFraction = scrollInterpolator(seekElapsed, seekStart, seekChange, seekDuration);
            }
            else
            {
                seeking = false;
                scrollFraction = seekTarget;
            }
            ApplyScrollFraction(scrollFraction);
        }
    }

    // --- scrolling to an item ---

    public void CentreOnItem(IUIListObject item, float scrollTime, int easing)
    {
        scrollTargetItem = item;
        if (pendingItems.Count > 0)
        {
            LayoutNow();
            fullLayoutNeeded = false;
            pendingItems.Clear();
        }
        float target = scrollRange > 0 ? Mathf.Clamp01(OwnPosition(item)) : RestFraction;
        scrollInterpolator = EZAnimation.GetInterpolator((EZAnimation.EASING_KIND)easing);
        seekStart = scrollFraction;
        seekTarget = target;
        seekChange = target - scrollFraction;
        seekDuration = scrollTime;
        seekElapsed = 0;
        seeking = true;
        scrollSpeed = 0;
        gliding = false;
        if (scrollTargetHandlers != null) scrollTargetHandlers(scrollTargetItem);
    }

    public void CentreOnItem(IUIListObject item, float scrollTime)
    {
        CentreOnItem(item, scrollTime, scrollEasing);
    }

    public void CentreOnItem(int index, float scrollTime, int easing)
    {
        if (index < 0 || index >= items.Count) return;
        CentreOnItem(items[index], scrollTime, easing);
    }

    public void CentreOnItem(int index, float scrollTime)
    {
        CentreOnItem(index, scrollTime, scrollEasing);
    }

    // The scroll position that brings the item's origin to the window's centre (unclamped).
    float OwnPosition(IUIListObject item)
    {
        Vector3 p = ObjectOf(item).transform.localPosition;
        bool forward = direction == Direction.Forward;
        if (orientation == Orientation.Vertical) return forward ? -p.y / scrollRange : p.y / scrollRange;
        return forward ? p.x / scrollRange : -p.x / scrollRange;
    }

    public void SnapToClosestItem()
    {
        if (items.Count == 0 || scrollRange <= 0) return;
        float target, duration;
        // A friction outside (0, 1) never brings the glide to rest (or reverses it): there is no
        // stopping point to aim at, so the snap goes from where the list is, in the shortest time.
        if (Mathf.Approximately(scrollSpeed, 0) || friction <= 0 || friction >= 1)
        {
            target = scrollFraction;
            duration = shortestSnapTime;
        }
        else
        {
            target = scrollFraction + scrollSpeed / friction;
            duration =
                Mathf.Max(shortestSnapTime, Time.fixedDeltaTime * (logStopSpeed - Mathf.Log(Mathf.Abs(scrollSpeed))) /
                                                Mathf.Log(1 - friction));
        }
        if (target >= 1)
        {
            CentreOnItem(items.Count - 1, duration);
            return;
        }
        if (target <= 0)
        {
            CentreOnItem(0, duration);
            return;
        }
        int count = items.Count;
        int best = (int)Mathf.Clamp((count - 1) * target, 0, count - 1);
        float bestDistance = Mathf.Abs(target - OwnPosition(items[best]));
        int step = -1;
        if (best + 1 < count && Mathf.Abs(target - OwnPosition(items[best + 1])) < bestDistance)
        {
            ++best;
            bestDistance = Mathf.Abs(target - OwnPosition(items[best]));
            step = 1;
        }
        for (int next = best + step; next >= 0 && next < count; next += step)
        {
            float distance = Mathf.Abs(target - OwnPosition(items[next]));
            if (distance >= bestDistance) break;
            best = next;
            bestDistance = distance;
        }
        CentreOnItem(best, duration, scrollEasing);
    }
}
