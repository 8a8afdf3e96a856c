// The screen before every mission: the level's briefing (number, name, description with its
// highlighted last line, picture, collectibles found), the squad lined up as animated soldiers
// with rank badges followed by one model per owned kind of specialist, the promotion show after
// a purchase, the pending server reward, the one-time notices, the rating prompt, and the
// buttons that start the mission, show the shop, open a side screen and leave.
using System.Collections;
using System.Globalization;
using System.Collections.Generic;
using KorvaEngine;
using PlatformServices;

public class BarracksScreen : MonoBehaviour
{
    public const int RankSlots = 10;
    public const float ModelZ = 70f;
    public const float BackdropDepth = 20f;
    public const float HiddenPanelX = 300f;

    // The campaign steps at which the rating prompt is shown.
    public static readonly int[] RatingSteps = { 13, 21, 29 };

    // The specialists in line-up order, and the notices' order with their kinds.
    static readonly PlayerPurchasedStuff.ItemType[] LineUpTypes = {
        PlayerPurchasedStuff.ItemType.SpecialUnitA, PlayerPurchasedStuff.ItemType.SpecialUnitD,
        PlayerPurchasedStuff.ItemType.SpecialUnitC, PlayerPurchasedStuff.ItemType.SpecialUnitE,
        PlayerPurchasedStuff.ItemType.SpecialUnitB,
    };
    static readonly PlayerPurchasedStuff.ItemType[] NoticeTypes = {
        PlayerPurchasedStuff.ItemType.SpecialUnitE, PlayerPurchasedStuff.ItemType.SpecialUnitA,
        PlayerPurchasedStuff.ItemType.SpecialUnitB, PlayerPurchasedStuff.ItemType.SpecialUnitC,
        PlayerPurchasedStuff.ItemType.SpecialUnitD,
    };
    static readonly int[] NoticeKinds = { 5, 3, 4, 2, 1 };
    public const int IntroNoticeKind = 7;
    public const int RewardNoticeKind = 6;

    public string LevelTitle = "";
    public string LevelDescription = "";
    public GameObject SoldierPrefab;
    public GameObject SpecialistPrefabType1;
    public GameObject SpecialistPrefabType4;
    public GameObject SpecialistPrefabType3;
    public GameObject SpecialistPrefabType20;
    public GameObject SpecialistPrefabType2;
    public GameObject BadgePrefab;
    public GameObject UnitListHolder;
    public ResourceLoader UnitList;
    public SoldierRank[] PreviousRanks = new SoldierRank[RankSlots];
    public GameObject PromotionEffectPrefab;
    public AudioClip PromotionSound;
    public AudioClip BadgeSound;
    public float PromotionDelay = 0.5f;
    public float BadgeSwapDelay = 0.5f;
    public bool PromotionSoundStarted;
    public float BadgeSoundDelay = 0.25f;
    public int SelectedMission;
    public int AnnouncedItemType;
    public bool RewardGranted;
    public bool TitleApplied;
    public bool DescriptionApplied;

    SpriteText titleText;
    SpriteText descriptionText;

    void OnEnable()
    {
        EtceteraManager.AddAlertButtonHandler(OnAlertButton);
    }

    void OnDisable()
    {
        EtceteraManager.RemoveAlertButtonHandler(OnAlertButton);
    }

    // A child of the barracks root, one to three levels below it; null when there is none.
    public Transform FindPart(string name)
    {
        Transform root = transform.parent != null ? transform.parent : transform;
        return FindBelow(root, name, 3);
    }

    public static Transform FindBelow(Transform root, string name, int depth)
    {
        if (root == null || depth <= 0) return null;
        Transform direct = root.FindChildNamed(name);
        if (direct != null) return direct;
        for (int i = 0; i < root.childCount; i++)
        {
            Transform found = FindBelow(root.GetChild(i), name, depth - 1);
            if (found != null) return found;
        }
        return null;
    }

    SpriteText TextOf(string name)
    {
        Transform part = FindPart(name);
        return part != null ? part.GetComponent<SpriteText>() : null;
    }

    static string Number(int value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    // The level's description with its last line (itself a text key) replaced by the highlighted
    // label followed by that line's text; a description without a line break is replaced whole.
    public static string HighlightedDescription(string description)
    {
        int i = description.LastIndexOf(GameLiterals.LineSeparator, System.StringComparison.Ordinal);
        string rest = i < 0 ? description : description.Substring(i + GameLiterals.LineSeparator.Length);
        if (rest.Length == 0) return description;
        string highlighted = GameLiterals.HighlightPrefix + LocalizedText.Get(GameLiterals.HighlightLabelKey) +
                             GameLiterals.LineSeparator + LocalizedText.Get(rest);
        return description.Replace(rest, highlighted);
    }

    void Start()
    {
        int level = SceneNavigator.CurrentLevel;
        SpriteText collectibles = TextOf(GameLiterals.CollectiblesTextName);
        if (collectibles != null)
        {
            int total = CampaignProgress.GetCollectibleCount(level);
            int found = total - CampaignProgress.CountMissing(level);
            // The count says what it counts: a bare "0/1" reads as nothing in particular.
            collectibles.SetText(string.Format(LocalizedText.Get(GameLiterals.CollectiblesLabelKey),
                                               Number(found) + GameLiterals.CountSeparator + Number(total)));
        }
        Transform backdrop = FindPart(GameLiterals.BackdropName);
        if (backdrop != null)
            backdrop.localScale = new Vector3(BackdropDepth * Screen.width / Screen.height, 1f, BackdropDepth);
        string levelKey = GameLiterals.LevelKeyPrefix + Number(level);
        LevelTitle =
            Number(level) + GameLiterals.TitleSeparator + LocalizedText.Get(levelKey + GameLiterals.LevelNameKeySuffix);
        LevelDescription = HighlightedDescription(LocalizedText.Get(levelKey + GameLiterals.LevelDescriptionKeySuffix));
        titleText = TextOf(GameLiterals.LevelTitleTextName);
        descriptionText = TextOf(GameLiterals.LevelDescriptionTextName);
        if (titleText != null) titleText.SetText(LevelTitle);
        if (descriptionText != null) descriptionText.SetText(LevelDescription);
        Transform picture = FindPart(GameLiterals.LevelPictureName);
        if (picture != null && picture.renderer != null)
        {
            Texture2D texture =
                Resources.Load(GameLiterals.LevelPicturePrefix + Number(level), typeof(Texture2D)) as Texture2D;
            picture.renderer.material.SetTexture(GameLiterals.MainTextureProperty, texture);
        }
        PreviousRanks = new SoldierRank[RankSlots];
        RebuildRoster(true);
        ShowNotices();
        if (!SceneNavigator.ExternalLinkOpened && System.Array.IndexOf(RatingSteps, SceneNavigator.CampaignStep) >= 0)
            EtceteraBinding.ShowAlertWithTitleMessageAndButtons(
                LocalizedText.Get(GameLiterals.RatingTitleKey), LocalizedText.Get(GameLiterals.RatingMessageKey),
                LocalizedText.Get(GameLiterals.RatingDismissKey), LocalizedText.Get(GameLiterals.RatingRateKey));
    }

    static bool NoticeShown(int index)
    {
        switch (index)
        {
            case 0: return NoticeFlags.Type20Shown;
            case 1: return NoticeFlags.Type1Shown;
            case 2: return NoticeFlags.Type2Shown;
            case 3: return NoticeFlags.Type3Shown;
            default: return NoticeFlags.Type4Shown;
        }
    }

    static void MarkNoticeShown(int index)
    {
        switch (index)
        {
            case 0: NoticeFlags.Type20Shown = true; break;
            case 1: NoticeFlags.Type1Shown = true; break;
            case 2: NoticeFlags.Type2Shown = true; break;
            case 3: NoticeFlags.Type3Shown = true; break;
            default: NoticeFlags.Type4Shown = true; break;
        }
    }

    // The introduction once, the pending server reward once, and of the specialists that became
    // available the first not yet announced (the others follow on later visits).
    void ShowNotices()
    {
        if (!NoticeFlags.IntroShown)
        {
            IconLoader.Show(LocalizedText.Get(GameLiterals.IntroNoticeKey), IntroNoticeKind);
            NoticeFlags.IntroShown = true;
            CloudSaveManager.Save();
        }
        if (SessionOptions.PendingRewardBonus)
        {
            RewardGranted = true;
            SessionOptions.PendingRewardBonus = false;
            IconLoader.Show(LocalizedText.Get(GameLiterals.RewardNoticeKey), RewardNoticeKind);
            PlayerMoney.Add(GameSettings.GiftMoney);
            CloudSaveManager.Save();
        }
        for (int i = 0; i < NoticeTypes.Length; i++)
        {
            PlayerPurchasedStuff.ItemType type = NoticeTypes[i];
            if (!PlayerPurchasedStuff.CanAddSpecial(type) || NoticeShown(i)) continue;
            IconLoader.Show(LocalizedText.Get(GameLiterals.SpecialistNoticeKeyPrefix + Number((int)type)),
                            NoticeKinds[i]);
            MarkNoticeShown(i);
            AnnouncedItemType = (int)type;
            InventoryPanel shop = Shop();
            if (shop != null) shop.PulseSpecialists = true;
            CloudSaveManager.Save();
            break;
        }
    }

    // Recruits that take places in a squad that had soldiers before (the fallen's, or a place the
    // level or an extra soldier adds) are named in a notice; the first squad of a game is not.
    public const int RecruitsNoticeKind = IntroNoticeKind;

    public static string RecruitsText(List<string> names)
    {
        string joined = names[names.Count - 1];
        if (names.Count > 1)
            joined = string.Format(LocalizedText.Get(GameLiterals.RecruitsAndKey),
                                   string.Join(", ", names.GetRange(0, names.Count - 1).ToArray()), joined);
        return string.Format(
            LocalizedText.Get(names.Count > 1 ? GameLiterals.RecruitsPluralKey : GameLiterals.RecruitsNoticeKey),
            joined);
    }

    static void ShowRecruits(RecruitLogic recruiting)
    {
        if (recruiting.Recruited.Count == 0 || !recruiting.RecruitedIntoSquad || SceneNavigator.ReplayMode) return;
        // The notice fills its own line breaks into the text: braces in a name are doubled.
        IconLoader.Show(RecruitsText(recruiting.Recruited).Replace("{", "{{").Replace("}", "}}"), RecruitsNoticeKind);
    }

    InventoryPanel Shop()
    {
        Transform group = FindPart(GameLiterals.ShopGroupName);
        Transform shop = group != null ? FindBelow(group, GameLiterals.ShopObjectName, 3) : null;
        return shop != null ? shop.GetComponent<InventoryPanel>() : null;
    }

    // The money line, on the briefing and in the shop alike: set again whenever the money changes
    // (a purchase, a gift). A change while the screen is open is said on the line for a few
    // seconds beside the new sum: what was spent ("-3,000") or earned ("+500").
    public const float MoneyChangeSeconds = 4f;
    SpriteText moneyText, shopMoneyText;
    int shownMoney = int.MinValue, moneyChange;
    float moneyChangeUntil = -1f;

    public static string SignedAmount(int change)
    {
        string amount = GameUtility.GroupThousands(Number(change < 0 ? -change : change));
        return (change < 0 ? GameLiterals.MoneySpentSign : GameLiterals.MoneyEarnedSign) + amount;
    }

    void ShowMoney()
    {
        if (moneyText == null) moneyText = TextOf(GameLiterals.BarracksMoneyTextName);
        if (shopMoneyText == null)
        {
            Transform group = FindPart(GameLiterals.ShopGroupName);
            Transform line = group != null ? FindBelow(group, GameLiterals.ShopMoneyTextName, 3) : null;
            shopMoneyText = line != null ? line.GetComponent<SpriteText>() : null;
        }
        int money = PlayerMoney.Get();
        float now = Time.realtimeSinceStartup;
        bool changeOver = moneyChangeUntil >= 0f && now >= moneyChangeUntil;
        if (money == shownMoney && !changeOver) return;
        if (changeOver) moneyChangeUntil = -1f;
        if (money != shownMoney && shownMoney != int.MinValue)
        {
            moneyChange = money - shownMoney;
            moneyChangeUntil = now + MoneyChangeSeconds;
        }
        string sum = GameUtility.GroupThousands(Number(money));
        string shown =
            moneyChangeUntil >= 0f
                ? string.Format(LocalizedText.Get(GameLiterals.MoneyChangeKey), sum, SignedAmount(moneyChange))
                : string.Format(LocalizedText.Get(GameLiterals.MoneyLabelKey), sum);
        if (moneyText != null) moneyText.SetText(shown);
        if (shopMoneyText != null) shopMoneyText.SetText(shown);
        shownMoney = money;
    }

    // The chosen mission's line: what the choice changes, so that a tap on a mission button shows.
    SpriteText variantText;
    int shownVariant = -1;

    void ShowVariant()
    {
        if (variantText == null) variantText = TextOf(GameLiterals.VariantTextName);
        if (variantText == null || SelectedMission == shownVariant) return;
        variantText.SetText(LocalizedText.Get(GameLiterals.VariantKeyPrefix + Number(SelectedMission + 1)));
        shownVariant = SelectedMission;
    }

    void Update()
    {
        ShowMoney();
        ShowVariant();
        if (!TitleApplied && titleText != null)
        {
            titleText.SetText(LevelTitle);
            if (titleText.text == LevelTitle) TitleApplied = true;
        }
        if (!DescriptionApplied && descriptionText != null)
        {
            descriptionText.SetText(LevelDescription);
            if (descriptionText.text == LevelDescription) DescriptionApplied = true;
        }
    }

    public void SnapshotRanks()
    {
        PromotionSoundStarted = false;
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster;
        if (roster == null) return;
        if (PreviousRanks == null || PreviousRanks.Length < roster.Length)
            PreviousRanks = new SoldierRank[System.Math.Max(RankSlots, roster.Length)];
        for (int i = 0; i < roster.Length; i++)
            PreviousRanks[i] = (SoldierRank)SoldierStorage.RankFromExperience(roster[i].experience);
    }

    GameObject SpecialistPrefab(PlayerPurchasedStuff.ItemType type)
    {
        switch (type)
        {
            case PlayerPurchasedStuff.ItemType.SpecialUnitA: return SpecialistPrefabType1;
            case PlayerPurchasedStuff.ItemType.SpecialUnitD: return SpecialistPrefabType4;
            case PlayerPurchasedStuff.ItemType.SpecialUnitC: return SpecialistPrefabType3;
            case PlayerPurchasedStuff.ItemType.SpecialUnitE: return SpecialistPrefabType20;
            default: return SpecialistPrefabType2;
        }
    }

    void SetFaces(Transform model, int look)
    {
        Transform body = model.Find(GameLiterals.SoldierBodyChildName);
        if (body == null || body.renderer == null) return;
        Material[] materials = body.renderer.materials;
        Texture2D face = null;
        bool loaded = false;
        for (int m = 0; m < materials.Length; m++)
        {
            if (materials[m].name.IndexOf(GameLiterals.FaceMaterialMarker, System.StringComparison.Ordinal) < 0)
                continue;
            if (!loaded)
            {
                face = Resources.Load(GameLiterals.FacePathPrefix + Number(look), typeof(Texture2D)) as Texture2D;
                loaded = true;
            }
            materials[m].SetTexture(GameLiterals.MainTextureProperty, face);
        }
    }

    public void RebuildRoster(bool initial)
    {
        RecruitLogic recruiting = GetComponent<RecruitLogic>();
        if (recruiting != null)
        {
            recruiting.BuildSquad(initial);
            ShowRecruits(recruiting);
        }
        Transform container = FindPart(GameLiterals.RosterContainerName);
        if (container == null) container = transform;
        for (int c = container.childCount - 1; c >= 0; c--)
        {
            GameObject child = container.GetChild(c).gameObject;
            child.transform.parent = null;
            Object.Destroy(child);
        }
        UnitList = UnitListHolder != null ? UnitListHolder.GetComponent<ResourceLoader>() : null;
        if (UnitList != null) UnitList.Clear();
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster ?? new SoldierStorage.SoldierData[0];
        int count = SoldierStorage.GetSquadSize();
        int k = 0;
        if (SoldierPrefab != null)
        {
            for (int i = 0; i < roster.Length; i++)
            {
                if (roster[i].dead) continue;
                float x = SquadLineUp.SlotX(k, count);
                k++;
                Transform model = SquadLineUp.PlaceFigure(SoldierPrefab, x, ModelZ, 1.0f, container).transform;
                SetFaces(model, roster[i].look);
                if (UnitList != null) UnitList.AddUnit(model);
                if (BadgePrefab == null) continue;
                int rank = SoldierStorage.RankFromExperience(roster[i].experience);
                int previous = i < PreviousRanks.Length ? (int)PreviousRanks[i] : rank;
                Transform badge = SquadLineUp.PlaceBadge(BadgePrefab, x, 0f, initial ? rank : previous).transform;
                badge.parent = container;
                if (!initial)
                {
                    StartCoroutine(RankUpSequence(PromotionDelay, model, badge, previous, rank));
                    if (!PromotionSoundStarted && previous != rank)
                    {
                        PromotionSoundStarted = true;
                        StartCoroutine(PromotionSoundAfter(PromotionDelay > 0.5f ? PromotionDelay - 0.5f : 0f));
                    }
                }
                Vector3 local = badge.localPosition;
                badge.localPosition = new Vector3(local.x, local.y, 0f);
                SpriteText label = badge.GetComponentInChildren<SpriteText>();
                if (label != null) SquadLineUp.ShowName(label, SceneNavigator.ReplayMode ? "" : roster[i].name);
            }
        }
        else
        {
            for (int i = 0; i < roster.Length; i++)
                if (!roster[i].dead) k++;
        }
        for (int s = 0; s < LineUpTypes.Length; s++)
        {
            PlayerPurchasedStuff.ItemType type = LineUpTypes[s];
            GameObject prefab = SpecialistPrefab(type);
            if (PlayerPurchasedStuff.GetCount(type) <= 0 || prefab == null) continue;
            float fastest = type == PlayerPurchasedStuff.ItemType.SpecialUnitA ? 1.2f : 1.0f;
            Transform model =
                SquadLineUp.PlaceFigure(prefab, SquadLineUp.SlotX(k, count), ModelZ, fastest, container).transform;
            k++;
            if (UnitList != null && type != PlayerPurchasedStuff.ItemType.SpecialUnitD) UnitList.AddUnit(model);
        }
        if (UnitList != null) UnitList.FinishUnits();
    }

    IEnumerator RankUpSequence(float delay, Transform model, Transform badge, int oldRank, int newRank)
    {
        yield return new WaitForSeconds(delay);
        if (oldRank == newRank) yield break;
        if (model != null) SquadLineUp.Celebrate(model.gameObject, GameLiterals.CelebrationClip);
        StartCoroutine(BadgeSwap(BadgeSwapDelay, badge, newRank));
    }

    IEnumerator BadgeSwap(float delay, Transform badge, int newRank)
    {
        yield return new WaitForSeconds(delay);
        if (badge == null) yield break;
        SquadLineUp.Promote(badge.gameObject, PromotionEffectPrefab, newRank);
        StartCoroutine(BadgeSoundAfter(BadgeSoundDelay));
    }

    IEnumerator PromotionSoundAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (PromotionSound != null) AudioSource.PlayClipAtPosition(PromotionSound, Vector3.zero);
    }

    IEnumerator BadgeSoundAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (BadgeSound != null) AudioSource.PlayClipAtPosition(BadgeSound, Vector3.zero);
    }

    // --- button handlers ---

    public void StartMission()
    {
        SceneNavigator.BarracksPanelIndex = 0;
        SceneNavigator.Mission.Choose(SelectedMission);
        if (SceneNavigator.ReplayMode) RosterSelection.ClearSelection();
        SceneNavigator.LoadLevel(SceneNavigator.CurrentLevel + 1);
    }

    // A replay squad is discarded, its faces kept for the way back; a campaign squad returns to
    // the reserve.
    static void ReleaseSquad()
    {
        if (!SceneNavigator.ReplayMode)
        {
            SoldierStorage.ProcessMissionOutcome();
            return;
        }
        StoreLooks();
        SoldierStorage.ClearRoster();
    }

    public static void StoreLooks()
    {
        SoldierStorage.SoldierData[] roster = SoldierStorage.Roster;
        if (roster == null) return;
        int[] looks = new int[roster.Length];
        for (int i = 0; i < roster.Length; i++)
            looks[i] = roster[i].look;
        RosterSelection.SetSelection(looks);
    }

    public void OpenSideScreen()
    {
        ReleaseSquad();
        SceneNavigator.RememberCurrentScene();
        SceneNavigator.LoadScene(GameLiterals.RosterAndShareSceneName);
    }

    public void Leave()
    {
        if (!SceneNavigator.ReplayMode)
        {
            SoldierStorage.ProcessMissionOutcome();
        }
        else
        {
            RosterSelection.ClearSelection();
            SoldierStorage.ClearRoster();
            SceneNavigator.ReplayMode = false;
        }
        CloudSaveManager.Save();
        CloudSaveManager.SaveRoster();
        SceneNavigator.GoBackImmediately();
    }

    static void PlaceShopGroup(float x)
    {
        GameObject group = GameObject.Find(GameLiterals.ShopGroupName);
        if (group != null) group.transform.position = new Vector3(x, 0f, 0f);
    }

    public void ShowItemPanel()
    {
        PlaceShopGroup(0f);
    }

    public void HideItemPanel()
    {
        PlaceShopGroup(HiddenPanelX);
    }

    public void ShowShop()
    {
        BarracksPanelSwitch panels =
            transform.parent != null ? transform.parent.GetComponent<BarracksPanelSwitch>() : null;
        if (panels != null) panels.Mode = 1;
    }

    public void OnAlertButton(string button)
    {
        if (button != LocalizedText.Get(GameLiterals.RatingRateKey)) return;
        Application.OpenURL(GameLiterals.RatingAddress);
        SceneNavigator.ExternalLinkOpened = true;
    }
}
