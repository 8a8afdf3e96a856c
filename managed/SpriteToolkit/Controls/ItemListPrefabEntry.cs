// A prefab an item list makes an item of at start, with the item's label.
using KorvaEngine;

[System.Serializable]
public class ItemListPrefabEntry
{
    public GameObject prefab;
    public string text;
}
