// The reward-code screen: registers the installation with the reward server once and shows the
// own code in its scrambled form, asks whether the own code's bonus or the friend-code
// redemption has come through, and redeems a typed friend's code. The server answers with fixed
// texts only; money is paid only on the answers that grant it, and malformed answers change
// nothing stored. Every request parameter is escaped.
using System;
using System.Collections;
using KorvaEngine;

public class RewardServerClient : MonoBehaviour
{
    public const int RewardNoticeKind = 6;
    public const int Disabled = 3;

    public GameObject CodeLabel;
    public GameObject FriendCodeInput;
    public GameObject SubmitButton;
    public GameObject BusyIndicator;
    public GameObject CaptionLabel;
    public string SavedInputText = GameLiterals.RewardBusyInputText;
    public string OwnCode = GameLiterals.DefaultRewardCode;
    public string DisplayCode = "";
    public string StatusText = "-";
    public bool InputShowedPlaceholder = true;
    public int RewardAmount = GameSettings.GiftMoney;
    public bool OwnBonusReceived;
    public bool FriendCodeRedeemed;
    public bool Registered;
    // Requests under way, for the screen's tests and benchmarks.
    public int RequestsRunning;
    bool redeeming;

    static SpriteText TextOf(GameObject holder)
    {
        return holder != null ? holder.GetComponent<SpriteText>() : null;
    }

    static void Show(GameObject holder, string text)
    {
        SpriteText label = TextOf(holder);
        if (label != null) label.SetText(text);
    }

    void Start()
    {
        Registered = SessionOptions.RewardRegistered;
        OwnBonusReceived = SessionOptions.OwnCodeBonusReceived;
        FriendCodeRedeemed = SessionOptions.FriendCodeRedeemed;
        OwnCode = SessionOptions.RewardCode;
        DisableSubmit();
        StatusText = "";
        ShowStatus();
        if (!Registered)
        {
            StartCoroutine(Register(RewardCodes.NewInstallationId()));
            return;
        }
        DisplayCode = RewardCodes.DisplayCode(OwnCode);
        if (!OwnBonusReceived) StartCoroutine(AskOwnBonus(OwnCode, true));
        else DisplayCode = LocalizedText.Get(GameLiterals.RewardDoneKey);
        ShowOwnCode();
        if (!FriendCodeRedeemed)
        {
            StartCoroutine(AskRedeemed(OwnCode));
        }
        else
        {
            Show(FriendCodeInput, LocalizedText.Get(GameLiterals.RewardDoneKey));
            GameObject named = GameObject.Find(GameLiterals.RewardRedeemButtonName);
            UIPushButton button = named != null ? named.GetComponent<UIPushButton>() : null;
            if (button != null) button.IsEnabled = false;
        }
    }

    void SetSubmitState(int state)
    {
        UIPushButton button = SubmitButton != null ? SubmitButton.GetComponent<UIPushButton>() : null;
        if (button != null) button.SetButtonState((UIPushButton.ButtonState)state);
    }

    public void DisableSubmit()
    {
        SetSubmitState(Disabled);
    }

    public void EnableSubmitIfRegistered()
    {
        if (Registered) SetSubmitState(0);
    }

    public bool IsValidEnteredCode(string text)
    {
        return RewardCodes.IsValidEnteredCode(text);
    }

    public void ShowOwnCode()
    {
        Show(CodeLabel, DisplayCode.ToUpperInvariant());
    }

    public void ShowStatus()
    {
        Show(GameObject.Find(GameLiterals.RewardStatusLineName), StatusText);
    }

    void SetStatus(string key)
    {
        StatusText = LocalizedText.Get(key);
        ShowStatus();
    }

    // The button's text may be stale by the time it is pressed: the typed code is checked again.
    public void SubmitFriendCode()
    {
        SpriteText input = TextOf(FriendCodeInput);
        string typed = input != null ? input.Text.Trim() : "";
        string friend = RewardCodes.FriendCode(typed);
        if (friend == null || !Registered)
        {
            DisableSubmit();
            return;
        }
        // A second tap while the first redeem runs, or any after one was accepted, would be
        // paid again on its own acceptance.
        if (redeeming || FriendCodeRedeemed) return;
        redeeming = true;
        StartCoroutine(Redeem(OwnCode, friend));
    }

    static string Escaped(string parameter)
    {
        return Uri.EscapeDataString(parameter);
    }

    void BeginBusy()
    {
        if (BusyIndicator != null) BusyIndicator.transform.localScale = new Vector3(4f, 4f, 4f);
        Show(CaptionLabel, LocalizedText.Get(GameLiterals.RewardBusyCaptionKey));
        SpriteText input = TextOf(FriendCodeInput);
        string shown = input != null ? input.Text : "";
        InputShowedPlaceholder = shown == LocalizedText.Get(GameLiterals.RewardPlaceholderKey);
        if (!InputShowedPlaceholder) SavedInputText = shown;
        Show(FriendCodeInput, GameLiterals.RewardBusyInputText);
    }

    void EndBusy()
    {
        if (BusyIndicator != null) BusyIndicator.transform.localScale = Vector3.zero;
        Show(CaptionLabel, LocalizedText.Get(GameLiterals.RewardIdleCaptionKey));
        Show(FriendCodeInput,
             InputShowedPlaceholder ? LocalizedText.Get(GameLiterals.RewardPlaceholderKey) : SavedInputText);
    }

    IEnumerator Get(string address, Action<WWW> answered)
    {
        RequestsRunning++;
        WWW request = new WWW(address);
        yield return request;
        RequestsRunning--;
        answered(request);
    }

    // The own code of a 13-character registration answer (prefix, seven digits, one more), or
    // null for any other answer.
    public static string RegisteredCode(string answer)
    {
        if (answer == null || answer.Length != 13 ||
            !answer.StartsWith(GameLiterals.RewardRegisterPrefix, StringComparison.Ordinal))
            return null;
        string code = answer.Substring(5, 7);
        return RewardCodes.CodePattern.IsMatch(code) ? code : null;
    }

    bool TakeRegistration(string answer)
    {
        string code = RegisteredCode(answer);
        if (code == null) return false;
        OwnCode = code;
        DisplayCode = RewardCodes.DisplayCode(code);
        ShowOwnCode();
        Registered = true;
        SessionOptions.RewardRegistered = true;
        SessionOptions.RewardCode = code;
        CloudSaveManager.Save();
        return true;
    }

    IEnumerator Register(string installation)
    {
        BeginBusy();
        yield return StartCoroutine(Get(RewardCodes.RegisterAddress + Escaped(installation), request => {
            EndBusy();
            if (request.error != null)
            {
                SetStatus(GameLiterals.RewardRegisterConnectionKey);
                return;
            }
            string answer = request.text;
            if (answer == GameLiterals.RewardSecondStepAnswer)
                StartCoroutine(RegisterAgain(installation));
            else if (!TakeRegistration(answer))
                SetStatus(GameLiterals.RewardRegisterFailedKey);
        }));
    }

    IEnumerator RegisterAgain(string installation)
    {
        yield return StartCoroutine(Get(RewardCodes.RegisterAgainAddress + Escaped(installation), request => {
            if (request.error != null) return;
            if (!TakeRegistration(request.text))
            {
                SetStatus(GameLiterals.RewardRegisterFailedKey);
                return;
            }
            StartCoroutine(AskOwnBonus(OwnCode, false));
            StartCoroutine(AskRedeemed(OwnCode));
        }));
    }

    IEnumerator AskOwnBonus(string code, bool granting)
    {
        yield return StartCoroutine(Get(RewardCodes.BonusAddress + Escaped(code), request => {
            if (!RewardCodes.TakeOwnBonusAnswer(request)) return;
            OwnBonusReceived = true;
            if (granting) PlayerMoney.Add(RewardAmount);
            CloudSaveManager.Save();
            IconLoader.Show(LocalizedText.Get(GameLiterals.RewardOwnBonusKey), RewardNoticeKind);
        }));
    }

    IEnumerator AskRedeemed(string code)
    {
        yield return StartCoroutine(Get(RewardCodes.RedeemedAddress + Escaped(code), request => {
            if (request.error != null || request.text != GameLiterals.RewardYesAnswer) return;
            FriendCodeRedeemed = true;
            SessionOptions.FriendCodeRedeemed = true;
            CloudSaveManager.Save();
        }));
    }

    IEnumerator Redeem(string own, string friend)
    {
        BeginBusy();
        string address =
            RewardCodes.RedeemAddress + Escaped(own) + GameLiterals.RewardRedeemSeparator + Escaped(friend);
        yield return StartCoroutine(Get(address, request => {
            redeeming = false;
            EndBusy();
            if (request.error != null)
            {
                SetStatus(GameLiterals.RewardRedeemConnectionKey);
                return;
            }
            string answer = request.text;
            if (answer == GameLiterals.RewardAcceptedAnswer)
            {
                FriendCodeRedeemed = true;
                SessionOptions.FriendCodeRedeemed = true;
                SetStatus(GameLiterals.RewardAcceptedKey);
                PlayerMoney.Add(RewardAmount);
                CloudSaveManager.Save();
                IconLoader.Show(LocalizedText.Get(GameLiterals.RewardFriendBonusKey), RewardNoticeKind);
                DisableSubmit();
            }
            else if (answer == GameLiterals.RewardYesAnswer) SetStatus(GameLiterals.RewardRefusal1Key);
            else if (answer == GameLiterals.RewardRefusalAnswer) SetStatus(GameLiterals.RewardRefusal2Key);
            else if (answer != GameLiterals.RewardSilentAnswer) SetStatus(GameLiterals.RewardRefusal3Key);
        }));
    }
}
