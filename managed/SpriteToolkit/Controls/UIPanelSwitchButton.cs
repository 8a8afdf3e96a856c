// A push button that brings panels in and out through a panel switcher: the action runs on the
// firing event, before the button's own state change, sound, invocation and handlers.
using KorvaEngine;

public class UIPanelSwitchButton : UIPushButton
{
    public enum SwitchAction
    {
        ShowNamed = 0,
        ShowNamedForward = 1,
        ShowNamedBackward = 2,
        HideIfNamedShown = 3,
        HideShown = 4,
        ToggleNamed = 5,
        StepForward = 6,
        StepBack = 7,
        ShowNamedAtOnce = 8,
        HideShownAtOnce = 9
    }

    public UIPanelSwitcher switcher;
    public string panelName;
    public SwitchAction switchAction;
    public bool releaseOtherPointers = true;

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (destroyed) return;
        if (isEnabled && !IsHidden() && ptr.eventKind == fireOn)
        {
            if (switcher == null) switcher = UIPanelSwitcher.instance;
            if (switcher != null)
            {
                if (releaseOtherPointers && UIManager.Exists) UIManager.Instance.CancelOtherPointers(ptr.index);
                RunAction();
            }
        }
        base.ReceivePointer(ref ptr);
    }

    bool NamedIsShown()
    {
        UIPanelBase active = switcher.ActivePanel;
        return active != null && string.Equals(active.name, panelName, System.StringComparison.OrdinalIgnoreCase);
    }

    void RunAction()
    {
        switch (switchAction)
        {
            case SwitchAction.ShowNamed:
                switcher.Present(panelName, NavigationDirection.ByOrder);
                break;
            case SwitchAction.ShowNamedForward:
                switcher.Present(panelName, NavigationDirection.Onward);
                break;
            case SwitchAction.ShowNamedBackward:
                switcher.Present(panelName, NavigationDirection.Homeward);
                break;
            case SwitchAction.HideIfNamedShown:
                if (NamedIsShown()) switcher.Withdraw(NavigationDirection.Onward);
                break;
            case SwitchAction.HideShown:
                switcher.Withdraw(NavigationDirection.Onward);
                break;
            case SwitchAction.ToggleNamed:
                if (NamedIsShown())
                    switcher.Withdraw(NavigationDirection.Onward);
                else
                    switcher.Present(panelName, NavigationDirection.ByOrder);
                break;
            case SwitchAction.StepForward:
                switcher.NavigateForward();
                break;
            case SwitchAction.StepBack:
                switcher.NavigateBack();
                break;
            case SwitchAction.ShowNamedAtOnce:
                switcher.PresentAtOnce(panelName, NavigationDirection.ByOrder);
                break;
            case SwitchAction.HideShownAtOnce:
                switcher.WithdrawAtOnce(NavigationDirection.Onward);
                break;
        }
    }

    // The own release-others choice is kept: it belongs to where the button sits.
    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UIPanelSwitchButton b = s as UIPanelSwitchButton;
        if (b == null || (flags & CopyReleaseOnDisable) == 0) return;
        switcher = b.switcher;
        switchAction = b.switchAction;
        panelName = b.panelName;
    }

    public static new UIPanelSwitchButton Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static new UIPanelSwitchButton Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIPanelSwitchButton>();
    }
}
