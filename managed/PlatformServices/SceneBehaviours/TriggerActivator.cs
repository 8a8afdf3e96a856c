// Counts the bodies entering its trigger and, at the entry it waits for (and after it, when set
// to repeat), acts once on its target: a message, a replacement, activation, enabling, the
// target's animation, or deactivation.
using KorvaEngine;

public enum TriggerAction
{
    BroadcastToTarget = 0,
    ReplaceTarget = 1,
    ActivateTarget = 2,
    EnableTarget = 3,
    PlayTargetAnimation = 4,
    DeactivateTarget = 5,
}

public class TriggerActivator : MonoBehaviour
{
    public const string FiredMessage = "OnActivatorFired";

    public Object activationTarget;
    public Object replacementSource;
    public TriggerAction triggerAction = TriggerAction.ActivateTarget;
    public int triggersNeeded = 1;
    public bool fireRepeatedly;
    bool reported;

    void OnTriggerEnter(Collider other)
    {
        Fire();
    }

    public void Fire()
    {
        triggersNeeded -= 1;
        // The entry that brings the count to 0 acts, and when repeating every later one: an
        // activator waiting for its second entry does not act on its first.
        if (triggersNeeded > 0 || (triggersNeeded < 0 && !fireRepeatedly)) return;
        Object target = activationTarget != null ? activationTarget : gameObject;
        Behaviour behaviour = target as Behaviour;
        GameObject targetObject = behaviour != null ? behaviour.gameObject : target as GameObject;
        // A target that is neither an object nor a behaviour, or an animation that is not there,
        // is reported and skipped: the entry is spent all the same.
        if (targetObject == null)
        {
            Report("act on");
            return;
        }
        switch (triggerAction)
        {
            case TriggerAction.BroadcastToTarget:
                targetObject.BroadcastMessage(FiredMessage, MessageReceiverOption.RequireReceiver);
                break;
            case TriggerAction.ReplaceTarget:
                if (replacementSource == null) break;
                Transform place = targetObject.transform;
                Object.Instantiate(replacementSource, place.position, place.rotation);
                Object.DestroyObject(targetObject);
                break;
            case TriggerAction.ActivateTarget:
                targetObject.active = true;
                break;
            case TriggerAction.EnableTarget:
                if (behaviour != null) behaviour.enabled = true;
                break;
            case TriggerAction.PlayTargetAnimation:
                Animation clips = targetObject.animation;
                if (clips != null) clips.Play();
                else Report("play");
                break;
            case TriggerAction.DeactivateTarget:
                targetObject.active = false;
                break;
        }
    }

    void Report(string what)
    {
        if (reported) return;
        reported = true;
        Debug.LogWarning(string.Format(GameLiterals.MissingTriggerTargetLine, what));
    }
}
