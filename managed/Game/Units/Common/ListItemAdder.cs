// Adds its item's object to a scrolling list of the sprite toolkit when it starts; the list
// refuses (and names both objects) an object that is no list item.
using KorvaEngine;

public class ListItemAdder : MonoBehaviour
{
    public Component item;
    public UIItemList list;

    void Start()
    {
        if (list != null && item != null) list.AddItem(item.gameObject);
    }
}
