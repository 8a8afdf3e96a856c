// Fills one page of the level list on start: the page title, and for each of the ten slots a
// tile showing how many of the level's missions were completed, its number image, its button
// disabled for a level not reached yet, and the slot its loader button starts.
using System.Globalization;
using KorvaEngine;

public class LevelPageBuilder : MonoBehaviour
{
    public const int SlotsPerPage = 10;

    public GameObject tileNotCompleted;
    public GameObject tileOneMission;
    public GameObject tileTwoMissions;
    public GameObject tileThreeMissions;

    // Whether slot k of page p lies beyond the highest level reached.
    public static bool BeyondReached(int page, int k)
    {
        return k > SceneNavigator.HighestLevel - 1 - page * SlotsPerPage;
    }

    // The best mission a slot's tile shows: 0 for a level not reached yet.
    public static int ShownBest(int page, int k)
    {
        return BeyondReached(page, k) ? 0 : SceneNavigator.GetBestMission(page * SlotsPerPage + k);
    }

    public GameObject TileFor(int best)
    {
        switch (best)
        {
            case 1: return tileOneMission;
            case 2: return tileTwoMissions;
            case 3: return tileThreeMissions;
            default: return tileNotCompleted;
        }
    }

    void Start()
    {
        int page = SceneNavigator.LevelPage;
        Transform grandparent = transform.parent != null ? transform.parent.parent : null;
        Transform title =
            grandparent != null ? BarracksScreen.FindBelow(grandparent, GameLiterals.PageTitleObjectName, 3) : null;
        SpriteText titleText = title != null ? title.GetComponent<SpriteText>() : null;
        if (titleText != null)
            titleText.SetText(
                LocalizedText.Get(GameLiterals.PageTitleKeyPrefix + (page + 1).ToString(CultureInfo.InvariantCulture)));
        for (int k = 0; k < SlotsPerPage; k++)
        {
            GameObject prefab = TileFor(ShownBest(page, k));
            if (prefab == null) continue;
            GameObject tile = (GameObject)Object.Instantiate(prefab, Vector3.zero, Quaternion.identity);
            Transform anchor =
                transform.parent != null
                    ? BarracksScreen.FindBelow(
                          transform.parent, GameLiterals.SlotAnchorPrefix + k.ToString(CultureInfo.InvariantCulture), 3)
                    : null;
            tile.transform.parent = anchor;
            tile.transform.localPosition = Vector3.zero;
            UIPushButton button = tile.GetComponent<UIPushButton>();
            if (button != null && BeyondReached(page, k)) button.SetButtonState(UIPushButton.ButtonState.Disabled);
            Transform number = tile.transform.Find(GameLiterals.TileNumberChildName);
            if (number != null && number.renderer != null)
                number.renderer.material.SetTexture(
                    GameLiterals.MainTextureProperty,
                    // The level's own number: the second page's first tile is level 11, not a second 1.
                    Resources.Load(GameLiterals.NumberImagePrefix +
                                       (page * SlotsPerPage + k + 1).ToString(CultureInfo.InvariantCulture),
                                   typeof(Texture2D)) as Texture2D);
            LevelLoaderButton loader = tile.GetComponent<LevelLoaderButton>();
            if (loader != null) loader.slot = k;
        }
    }
}
