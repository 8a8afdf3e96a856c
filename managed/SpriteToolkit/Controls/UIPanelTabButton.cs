// A radio button that stands for a panel: checking it (or tapping it) brings the panel in
// through its switcher, or through the panel itself when there is none; in toggle mode a tap
// on the showing panel's tab dismisses it.
using KorvaEngine;

public class UIPanelTabButton : UIRadioButton
{
    public UIPanelSwitcher switcher;
    public UIPanelBase targetPanel;
    public bool toggleMode;
    public bool panelShownAtStart = true;
    protected bool panelShown = true;
    protected bool handlingInput;

    public bool PanelShown
    {
        get { return panelShown; }
    }

    public override bool Value
    {
        get { return base.Value; }
        set
        {
            base.Value = value;
            if (!toggleMode && panelShown == value) return;
            if (toggleMode && handlingInput) return;
            if (switcher != null)
            {
                if (value)
                    switcher.Present(targetPanel, NavigationDirection.Onward);
                else if (switcher.ActivePanel == targetPanel)
                    switcher.Withdraw(NavigationDirection.ByOrder);
            }
            else if (targetPanel != null)
            {
                if (value)
                    targetPanel.Present();
                else
                    targetPanel.Withdraw();
            }
            panelShown = value;
        }
    }

    public override void Start()
    {
        if (started) return;
        base.Start();
        if (Application.isPlaying)
        {
            // Only a switcher may hold a tab's panel.
            if (switcher == null && targetPanel != null && targetPanel.Container != null)
                switcher = (UIPanelSwitcher)targetPanel.Container;
            panelShown = panelShownAtStart;
            Value = panelShownAtStart;
        }
        if (managed && meshImpl != null && IsHidden()) meshImpl.SetHidden(true);
    }

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (destroyed) return;
        handlingInput = true;
        try
        {
            base.ReceivePointer(ref ptr);
            if (isEnabled && !IsHidden() && targetPanel != null && ptr.eventKind == fireOn) TapAction();
        }
        finally
        {
            handlingInput = false;
        }
    }

    void TapAction()
    {
        if (!toggleMode)
        {
            if (switcher != null)
                switcher.Present(targetPanel, NavigationDirection.Onward);
            else
                targetPanel.Present();
        }
        else if (switcher != null)
        {
            if (switcher.ActivePanel == targetPanel)
            {
                switcher.Withdraw(NavigationDirection.Onward);
                panelShown = false;
            }
            else
            {
                switcher.Present(targetPanel, NavigationDirection.ByOrder);
                panelShown = true;
            }
        }
        else
        {
            if (panelShown)
                targetPanel.Withdraw();
            else
                targetPanel.Present();
            panelShown = !panelShown;
        }
        base.Value = panelShown;
    }

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UIPanelTabButton b = s as UIPanelTabButton;
        if (b == null) return;
        if ((flags & CopyReleaseOnDisable) != 0)
        {
            toggleMode = b.toggleMode;
            switcher = b.switcher;
            targetPanel = b.targetPanel;
            panelShownAtStart = b.panelShownAtStart;
        }
        if ((flags & CopyState) != 0) Value = b.Value;
    }

    public static new UIPanelTabButton Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static new UIPanelTabButton Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIPanelTabButton>();
    }
}
