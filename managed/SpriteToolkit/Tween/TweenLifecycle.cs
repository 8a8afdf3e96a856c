// The life of a tween component: waking, the delay, beginning a pass, steps in Update or
// FixedUpdate, time keeping, the end of a pass with its repeat, and the messages it sends.
using System.Collections;
using KorvaEngine;

public partial class Tween
{
    void Awake()
    {
        ReadArgs();
        lastRealTime = Time.realtimeSinceStartup;
    }

    IEnumerator Start()
    {
        if (!argsRead) yield break;
        if (delay > 0)
        {
            delayLeft = delay;
            yield return StartCoroutine("DelayRoutine");
            if (isWaiting) yield break;  // a pause stopped the wait; the resume begins the tween
        }
        BeginTween();
    }

    IEnumerator DelayRoutine()
    {
        isWaiting = true;
        delayStartedAt = Time.time;
        yield return new WaitForSeconds(delayLeft);
        isWaiting = false;
        delayLeft = 0;
        if (resumedFromPause)
        {
            resumedFromPause = false;
            BeginTween();
        }
    }

    public void RestartDelay()
    {
        StartCoroutine("DelayRoutine");
    }

    public void BeginTween()
    {
        if (!SendCallback(Keys.OnBegin)) return;
        if (!isRepeatPass)
        {
            ResolveConflicts();
            // A tween with nothing to drive has retired and must not step before it is gone.
            if (!PrepareTargets()) return;
        }
        if (kind == Kinds.PlayClip && audioSource != null) audioSource.PlayOneShot(audioSource.clip);
        isRunning = true;
    }

    void Update()
    {
        if (!isRunning || usesPhysics) return;
        StepOrFinish();
    }

    void FixedUpdate()
    {
        if (!isRunning || !usesPhysics) return;
        StepOrFinish();
    }

    void StepOrFinish()
    {
        bool atEnd = isReversed ? progress <= 0 : progress >= 1;
        if (atEnd)
            FinishPass();
        else
            StepTween();
    }

    public void StepTween()
    {
        applyFunc();
        if (!SendCallback(Keys.OnStep)) return;
        AdvanceTime();
    }

    public void AdvanceTime()
    {
        if (!realTimeDefault)
            elapsed += Time.deltaTime;
        else
            elapsed += Time.realtimeSinceStartup - lastRealTime;
        // A pass of no length is over at its first advance; dividing would give infinity, or
        // not-a-number when no time passed, and a pass that never ends.
        if (duration > 0)
            progress = isReversed ? 1 - elapsed / duration : elapsed / duration;
        else
            progress = isReversed ? 0 : 1;
        lastRealTime = Time.realtimeSinceStartup;
    }

    public void FinishPass()
    {
        isRunning = false;
        progress = progress > 0.5f ? 1 : 0;
        applyFunc();
        if (kind == Kinds.Value && !SendCallback(Keys.OnStep)) return;
        if (repeat == RepeatMode.Once)
            Retire();
        else
            RepeatPass();
        SendCallback(Keys.OnFinish);
    }

    public void RepeatPass()
    {
        switch (repeat)
        {
            case RepeatMode.Restart:
                progress = 0;
                elapsed = 0;
                applyFunc();
                StartCoroutine("RestartRoutine");
                break;
            case RepeatMode.Alternate:
                isReversed = !isReversed;
                elapsed = 0;
                StartCoroutine("RestartRoutine");
                break;
        }
    }

    IEnumerator RestartRoutine()
    {
        isRepeatPass = true;
        if (delay > 0)
        {
            // The configured delay again for every pass, whatever a pause did to an earlier one.
            delayLeft = delay;
            yield return StartCoroutine("DelayRoutine");
            if (isWaiting) yield break;
        }
        BeginTween();
    }

    void LateUpdate()
    {
        // The kind first: most tweens follow no look, and its test is no table look-up.
        if (args == null || !isRunning) return;
        if (kind != Kinds.Move && kind != Kinds.Shake && kind != Kinds.Punch) return;
        if (HasLookAt()) FollowLookTurn(gameObject, args);
    }

    void OnEnable()
    {
        if (!isPaused) return;
        isPaused = false;
        if (isWaiting)
        {
            resumedFromPause = true;
            RestartDelay();
        }
    }

    // Sends one of the begin, step and finish messages. False when the table held no method
    // name there: the tween is then gone (table and component), and the caller stops.
    public bool SendCallback(string callbackKey)
    {
        // The step message from the reads kept of the table while it stands unchanged; a
        // missing method name takes the full path below, which reports it.
        ArgumentTable table = args as ArgumentTable;
        if (table != null && (object)callbackKey == (object)Keys.OnStep)
        {
            ReadKeptKeys(table);
            if (!stepSends) return true;
            string stepName = stepMethod as string;
            if (stepName != null)
            {
                GameObject stepReceiver = stepHasHost ? (GameObject)stepHost : gameObject;
                stepReceiver.SendMessage(stepName, stepArg, MessageReceiverOption.DontRequireReceiver);
                return true;
            }
        }
        if (!args.Contains(callbackKey) || args.Contains(Keys.ChildCopy)) return true;
        string method = args[callbackKey] as string;
        if (method == null)
        {
            Debug.LogError(Messages.CallbackNotText);
            isRunning = false;
            RemoveFromRegistry();
            DestroyImmediate(this);
            return false;
        }
        string hostKey = HostKey(callbackKey);
        GameObject receiver = args.Contains(hostKey) ? (GameObject)args[hostKey] : gameObject;
        receiver.SendMessage(method, args[ArgKey(callbackKey)], MessageReceiverOption.DontRequireReceiver);
        return true;
    }

    // Reads again what a step and the look follow read of the table, unless the reads kept are of
    // this table and it has not changed since.
    void ReadKeptKeys(ArgumentTable table)
    {
        if (table == keysReadFrom && table.changes == keysReadAt) return;
        stepSends = table.Contains(Keys.OnStep) && !table.Contains(Keys.ChildCopy);
        stepMethod = table[Keys.OnStep];
        stepHasHost = table.Contains(Keys.OnStepHost);
        stepHost = table[Keys.OnStepHost];
        stepArg = table[Keys.OnStepArg];
        hasLookAt = table.Contains(Keys.LookAt);
        keysReadFrom = table;
        keysReadAt = table.changes;
    }

    // True when the reads kept are those of the table as it stands.
    bool KeptReadsHold(ArgumentTable table)
    {
        return table != null && table == keysReadFrom && table.changes == keysReadAt;
    }

    bool HasLookAt()
    {
        ArgumentTable table = args as ArgumentTable;
        if (table == null) return args.Contains(Keys.LookAt);
        ReadKeptKeys(table);
        return hasLookAt;
    }

    // The drives' writes of the step argument and the look target: the kept reads then hold the
    // written value and stay valid, where any other change makes the next step read again.
    void SetStepArgument(object value)
    {
        if (WriteKeptKey(Keys.OnStepArg, value)) stepArg = value;
    }

    void SetLookAt(object value)
    {
        if (WriteKeptKey(Keys.LookAt, value)) hasLookAt = true;
    }

    // Writes one of the kept keys; true when the kept reads held before the write and, once the
    // caller keeps the written value, hold after it.
    bool WriteKeptKey(string key, object value)
    {
        ArgumentTable table = args as ArgumentTable;
        bool held = KeptReadsHold(table);
        args[key] = value;
        if (!held) return false;
        keysReadAt = table.changes;
        return true;
    }

    // The host and argument keys of a message key: the stored texts for the three messages, so a
    // step builds no text (two joined texts a step were most of a value tween's garbage).
    static string HostKey(string callbackKey)
    {
        if (callbackKey == Keys.OnStep)
            return Keys.OnStepHost;
        if (callbackKey == Keys.OnBegin)
            return Keys.OnBeginHost;
        if (callbackKey == Keys.OnFinish)
            return Keys.OnFinishHost;
        return callbackKey + Keys.Host;
    }

    static string ArgKey(string callbackKey)
    {
        if (callbackKey == Keys.OnStep)
            return Keys.OnStepArg;
        if (callbackKey == Keys.OnBegin)
            return Keys.OnBeginArg;
        if (callbackKey == Keys.OnFinish)
            return Keys.OnFinishArg;
        return callbackKey + Keys.Arg;
    }
}
