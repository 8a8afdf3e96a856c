// Sits on the reward screen's friend-code field: every change of the typed text checks the code
// and switches the submit button, and the text is shown in upper case.
using KorvaEngine;

public class RewardServerPanel : MonoBehaviour
{
    public GameObject ClientObject;
    public RewardServerClient Client;
    UITextField field;
    bool writing;

    void Start()
    {
        field = GetComponent<UITextField>();
        if (field != null) field.SetChangeHandler(OnCodeChanged);
        if (ClientObject != null) Client = ClientObject.GetComponent<RewardServerClient>();
    }

    void OnDestroy()
    {
        StopWatching();
    }

    // Writing the upper-case text back fires the field's change handler again: that nested call
    // and a write of an unchanged text are skipped.
    public void OnCodeChanged(IUIObject control)
    {
        if (writing) return;
        UITextField changed = control as UITextField;
        if (changed == null || Client == null) return;
        string typed = changed.Text.Trim();
        if (Client.IsValidEnteredCode(typed)) Client.EnableSubmitIfRegistered();
        else Client.DisableSubmit();
        string upper = changed.Text.ToUpperInvariant();
        if (upper == changed.Text) return;
        writing = true;
        try
        {
            changed.Text = upper;
        }
        finally
        {
            writing = false;
        }
    }

    public void StopWatching()
    {
        if (field != null) field.RemoveChangeHandler(OnCodeChanged);
    }
}
