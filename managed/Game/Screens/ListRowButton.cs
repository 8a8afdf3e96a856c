// A row button of the shop's category list: a tap selects its row, shows the category's heading
// in the shop when the row changes and releases the other rows; the selected row keeps its
// pressed look.
using KorvaEngine;

public class ListRowButton : MonoBehaviour
{
    public const int MenuDepth = 3;

    public int RowIndex = -1;

    UIPushButton button;

    MenuTouchButton Menu
    {
        get
        {
            Transform ancestor = transform;
            for (int i = 0; i < MenuDepth && ancestor != null; i++) ancestor = ancestor.parent;
            return ancestor != null ? ancestor.GetComponent<MenuTouchButton>() : null;
        }
    }

    void Start()
    {
        button = GetComponent<UIPushButton>();
        if (button != null) button.SetInputHandler(OnInput);
    }

    void Update()
    {
        MenuTouchButton menu = Menu;
        if (menu != null && button != null && menu.SelectedRow == RowIndex)
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
    }

    public void OnInput(ref POINTER_INFO ptr)
    {
        if (ptr.eventKind != PointerEventKind.Tap) return;
        MenuTouchButton menu = Menu;
        if (menu == null) return;
        if (menu.SelectedRow != RowIndex)
        {
            Transform shop = menu.transform.Find(GameLiterals.ShopObjectName);
            InventoryPanel panel = shop != null ? shop.GetComponent<InventoryPanel>() : null;
            if (panel != null) panel.ShowCategoryIntro(RowIndex);
        }
        menu.SelectedRow = RowIndex;
        Transform rows = transform.parent;
        if (rows == null) return;
        for (int i = 0; i < rows.childCount; i++)
        {
            Transform child = rows.GetChild(i);
            ListRowButton other = child.GetComponent<ListRowButton>();
            if (other == null || other.RowIndex == RowIndex) continue;
            UIPushButton otherButton = child.GetComponent<UIPushButton>();
            if (otherButton != null) otherButton.SetButtonState(UIPushButton.ButtonState.Normal);
        }
    }
}
