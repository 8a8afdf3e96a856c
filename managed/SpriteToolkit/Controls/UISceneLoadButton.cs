// A push button that loads a scene when it fires: after a loading panel's bring-in has ended
// when it has one, else after the firing delay; the load comes one frame later.
using System.Collections;
using KorvaEngine;

public class UISceneLoadButton : UIPushButton
{
    public string sceneName;
    public UIPanelBase loadingPanel;

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (destroyed) return;
        base.ReceivePointer(ref ptr);
        if (!isEnabled || IsHidden() || ptr.eventKind != fireOn) return;
        if (loadingPanel != null)
        {
            // A panel in a switcher comes in through it; any other panel runs its own bring-in.
            UIPanelSwitcher owner = loadingPanel.Container as UIPanelSwitcher;
            loadingPanel.AddOneShotEndHandler(LoadSceneAfterPanel);
            if (owner != null)
                owner.Present(loadingPanel);
            else
                loadingPanel.RunTransition(ShowMode.EnterForward);
        }
        else
        {
            Invoke(ToolkitLiterals.ButtonActions.LoadSceneMethod, fireDelay);
        }
    }

    public void LoadSceneSoon()
    {
        StartCoroutine(LoadSceneRoutine());
    }

    public void LoadSceneAfterPanel(UIPanelBase panel, EZTransition transition)
    {
        LoadSceneSoon();
    }

    public IEnumerator LoadSceneRoutine()
    {
        yield return null;
        Application.LoadLevel(sceneName);
    }

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UISceneLoadButton b = s as UISceneLoadButton;
        if (b == null || (flags & CopyReleaseOnDisable) == 0) return;
        sceneName = b.sceneName;
        loadingPanel = b.loadingPanel;
    }

    public static new UISceneLoadButton Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static new UISceneLoadButton Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UISceneLoadButton>();
    }
}
