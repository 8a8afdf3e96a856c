// One Huffman code of a JPEG table: its bits, right-aligned, and how many there are.
public struct HuffmanCode
{
    public int Length;
    public int Value;

    public HuffmanCode(int length, int value)
    {
        Length = length;
        Value = value;
    }
}
