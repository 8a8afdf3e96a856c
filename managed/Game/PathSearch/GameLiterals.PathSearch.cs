// The path search's texts: log messages and the pieces of its text forms. GameLiterals is the
// game's one literals class; each subsystem keeps its part of it in a file of its own folder.
public static partial class GameLiterals
{
    // The text form of an integer position: "(x, y, z)". The closing literal also ends the
    // open list's heap-full message.
    public const string Int3TextOpen = "(";
    public const string Int3TextSeparator = ", ";
    public const string Int3TextClose = ")";

    // Open list: "Open list is full (count 4, capacity 4)".
    public const string HeapNullNode = "Open list: a null node was not added";
    public const string HeapFullStart = "Open list is full (count ";
    public const string HeapFullMiddle = ", capacity ";
    public const string HeapFullEnd = Int3TextClose;
    public const string HeapDebugHeader = "Open list: {0} entries, capacity {1}";
    public const string HeapDebugIndent = "  ";
    public const string HeapDebugOutOfOrder = " (below its parent)";

    public const string NodeLinkRemoved = "Removed a node link";

    // Byte counts: "999 bytes", "1 kB", "-2.5 kB"; one number format for both unit systems.
    public const string ByteCountBytes = " bytes";
    public const string ByteCountKilo = " kB";
    public const string ByteCountMega = " MB";
    public const string ByteCountGiga = " GB";
    public const string ByteCountNumberFormat = "0.##";
}
