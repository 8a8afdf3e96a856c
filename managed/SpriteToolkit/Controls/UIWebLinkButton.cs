// A push button that opens a web address when it fires, after the firing delay, when the
// device has a connection.
using KorvaEngine;

public class UIWebLinkButton : UIPushButton
{
    public string url;

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (destroyed) return;
        base.ReceivePointer(ref ptr);
        if (isEnabled && !IsHidden() && ptr.eventKind == fireOn)
            Invoke(ToolkitLiterals.ButtonActions.OpenLinkMethod, fireDelay);
    }

    public void OpenLink()
    {
        if (Application.internetReachability != NetworkReachability.NotReachable) Application.OpenURL(url);
    }

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UIWebLinkButton b = s as UIWebLinkButton;
        if (b != null && (flags & CopyReleaseOnDisable) != 0) url = b.url;
    }

    public static new UIWebLinkButton Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static new UIWebLinkButton Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIWebLinkButton>();
    }
}
