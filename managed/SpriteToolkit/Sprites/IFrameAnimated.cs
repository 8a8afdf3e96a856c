// What the frame-animation pump drives: one advance a frame by real seconds, and the two links
// of the pump's list, kept in the item itself so that registering allocates nothing.
public interface IFrameAnimated
{
    bool AdvanceAnimation(float elapsed);
    IFrameAnimated prev { get; set; }
    IFrameAnimated next { get; set; }
}
