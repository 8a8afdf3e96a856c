// The barracks screen's vocabulary: its child objects, resource paths, text keys and separators,
// each by the role it plays.
public static partial class GameLiterals
{
    // Children of the barracks root, found by name.

    // The item shop's icons: the owned marks carry the tag, their parents the item picture, the
    // highlight and the unavailable bar.
    public const string TintProperty = "_Color";

    // Resource paths: the level pictures and the soldiers' faces end in a number.
    public const string FaceMaterialMarker = "Face";

    // Texts of the barracks.
    public const string LevelKeyPrefix = "level_";
    public const string LevelNameKeySuffix = "_name";
    public const string LevelDescriptionKeySuffix = "_description";
    public const string TitleSeparator = ". ";
    public const string CountSeparator = "/";
    public const string LineSeparator = "\n";
    public const string HighlightPrefix = "[#FFD200]";
    public const string HighlightLabelKey = "briefing_highlight";
    public const string IntroNoticeKey = "barracks_intro";
    public const string RewardNoticeKey = "barracks_reward";
    public const string SpecialistNoticeKeyPrefix = "specialist_notice_";
    public const string RatingTitleKey = "rating_title";
    public const string RatingMessageKey = "rating_message";
    public const string RatingDismissKey = "rating_dismiss";
    public const string RatingRateKey = "rating_rate";
    public const string RatingAddress = "https://korva.example.org/rate";
    public const string ReplayNameListKey = "replay_names";

    // The item shop's texts: the item keys are a prefix and the item name split into words.
    public const string ItemTitleKeyPrefix = "item_title_";
    public const string ItemDescriptionKeyPrefix = "item_description_";
    public const string ItemKeyWordSeparator = "_";
    public const string ShopHeadingKey = "shop_heading";
    public const string ShopDescriptionKey = "shop_description";
    public const string FirstCategoryTitleKey = "shop_category_1_title";
    public const string FirstCategoryDescriptionKey = "shop_category_1_description";
    public const string SecondCategoryTitleKey = "shop_category_2_title";
    public const string SecondCategoryDescriptionKey = "shop_category_2_description";
}
