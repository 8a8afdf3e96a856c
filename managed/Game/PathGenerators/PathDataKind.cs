// Which representation of a path a modifier needs or leaves: flags, combinable.
[System.Flags]
public enum PathDataKind
{
    None = 0,
    NodePathUnmodified = 1,
    NodePath = 2,
    VectorPathUnmodified = 4,
    VectorPath = 8,
    Raw = 16, // what the search delivered; no conversion produces it
    All = -1,
}
