// An item icon of the barracks shop's grid: pressing it selects its item in the shop and lights
// it; the other icons of the grid go back to their normal look.
using KorvaEngine;

public class BriefingStoreButton : MonoBehaviour
{
    public const int GridDepth = 3;
    public const int ShopDepth = 6;
    public const string PressMethod = "Press";

    public int ItemIndex = -1;

    InventoryPanel shop;

    static Transform Ancestor(Transform from, int levels)
    {
        Transform ancestor = from;
        for (int i = 0; i < levels && ancestor != null; i++)
            ancestor = ancestor.parent;
        return ancestor;
    }

    // The grid: rows of icons, each icon's button child carrying its button behaviour.
    Transform Grid
    {
        get { return Ancestor(transform, GridDepth); }
    }

    InventoryPanel Shop
    {
        get
        {
            if (shop != null) return shop;
            Transform top = Ancestor(transform, ShopDepth);
            Transform holder = top != null ? top.Find(GameLiterals.BriefingShopPath) : null;
            shop = holder != null ? holder.GetComponent<InventoryPanel>() : null;
            return shop;
        }
    }

    UIPushButton IconButton
    {
        get { return transform.parent != null ? transform.parent.GetComponent<UIPushButton>() : null; }
    }

    void Start()
    {
        ResetLook();
        if (Grid != null && Shop != null) Shop.SelectedIconIndex = -1;
    }

    public void ResetLook()
    {
        Transform icon = transform.parent;
        if (icon == null) return;
        SetTextColor(icon, GameLiterals.ShopPriceTextName);
        SetTextColor(icon, GameLiterals.ShopSecondTextName);
        UIPushButton button = IconButton;
        if (button != null) button.SetColor(Color.white);
    }

    // The handler of the same name that buttons invoke.
    public void OnResetLook()
    {
        ResetLook();
    }

    static void SetTextColor(Transform icon, string childName)
    {
        Transform child = icon.Find(childName);
        SpriteText text = child != null ? child.GetComponent<SpriteText>() : null;
        if (text != null) text.SetColor(Color.white);
    }

    void Update()
    {
        if (Grid == null || Shop == null || Shop.SelectedIconIndex != ItemIndex) return;
        UIPushButton button = IconButton;
        if (button != null) button.SetButtonState(UIPushButton.ButtonState.Pressed);
    }

    public void Press()
    {
        InventoryPanel panel = Shop;
        if (panel == null) return;
        panel.SelectedIconIndex = ItemIndex;
        Transform icon = transform.parent;
        if (icon != null && icon.renderer != null && icon.renderer.sharedMaterial != null)
            panel.SelectByIconName(icon.renderer.sharedMaterial.name);
        Transform grid = Grid;
        if (grid == null) return;
        for (int r = 0; r < grid.childCount; r++)
        {
            Transform row = grid.GetChild(r);
            for (int c = 0; c < row.childCount; c++)
            {
                BriefingStoreButton other = ButtonOf(row.GetChild(c));
                if (other == null || other.ItemIndex == ItemIndex) continue;
                UIPushButton button = other.IconButton;
                if (button != null) button.SetButtonState(UIPushButton.ButtonState.Normal);
            }
        }
    }

    static BriefingStoreButton ButtonOf(Transform icon)
    {
        Transform child = icon.Find(GameLiterals.ShopButtonChildName);
        return child != null ? child.GetComponent<BriefingStoreButton>() : null;
    }
}
