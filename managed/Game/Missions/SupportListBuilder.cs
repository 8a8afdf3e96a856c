// Fills the support menu's scrolling list: rows of two slots (a single-slot row for an odd last
// entry), each slot with its support's icon, price and map marker and an entry that selects it.
using System.Globalization;
using KorvaEngine;

public class SupportListBuilder : MonoBehaviour
{
    public UIListEntryContainer currentRow;
    public GameObject[] rowPrefabs = new GameObject[2];  // a row of two slots, a single-slot row
    public int entryCounter;

    public void Reset(UIItemList list)
    {
        entryCounter = 0;
        currentRow = null;
        if (list != null) list.ClearList(true);
    }

    // True for the map's entry once the map shows the enemies.
    public static bool IsMapRevealEntry(string name)
    {
        if (name == null || !name.Contains(GameLiterals.SupportMapMarkerText)) return false;
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        TacticalMap map = controller != null ? controller.GetComponent<TacticalMap>() : null;
        return map != null && map.ShowEnemiesFlag;
    }

    public void AddEntry(UIItemList list, string supportName, Material icon, int entryCount)
    {
        int n = entryCounter;
        if (n % 2 == 0)
        {
            GameObject template = rowPrefabs[n == entryCount - 1 ? 1 : 0];
            if (template == null) return;
            GameObject row = (GameObject)Instantiate(template);
            currentRow = row.GetComponent<UIListEntryContainer>();
        }
        if (currentRow == null) return;
        Transform slot = currentRow.transform.Find(n % 2 == 0 ? GameLiterals.SupportLeftSlotName
                                                              : GameLiterals.SupportRightSlotName);
        if (slot != null)
        {
            Transform button = slot.Find(GameLiterals.SupportButtonChildName);
            if (button != null)
            {
                SupportListEntry entry = button.gameObject.AddComponent<SupportListEntry>();
                entry.entryIndex = n;
                UIPushButton push = slot.GetComponent<UIPushButton>();
                if (push != null)
                {
                    push.targetScript = entry;
                    push.targetMethod = GameLiterals.SupportEntryPressMethod;
                }
            }
            if (slot.renderer != null && icon != null) slot.renderer.sharedMaterial = icon;
            Write(
                slot, GameLiterals.SupportPriceTextName,
                GameUtility.GroupThousands(ItemPriceList.GetPrice(supportName).ToString(CultureInfo.InvariantCulture)));
            Write(slot, GameLiterals.SupportSecondTextName, "");
            Transform marker = slot.Find(GameLiterals.SupportMarkerChildName);
            if (marker != null)
            {
                marker.localScale = IsMapRevealEntry(icon != null ? icon.name : supportName)
                                        ? Vector3.one
                                        : new Vector3(0.001f, 0.001f, 0.001f);
                marker.gameObject.tag = GameLiterals.EntryMarkerTag;
            }
            slot.parent = currentRow.transform;
        }
        if (n % 2 == 1 || n == entryCount - 1)
        {
            currentRow.ScanChildren();
            if (list != null) list.AddItem(currentRow.gameObject);
        }
        entryCounter = n + 1;
    }

    static void Write(Transform slot, string child, string text)
    {
        Transform holder = slot.Find(child);
        SpriteText label = holder != null ? holder.GetComponent<SpriteText>() : null;
        if (label != null) label.SetText(text);
    }
}
