// A counter beside the flow controller, kept across levels until it is reset.
public static class FlowControllerState
{
    static int s_Count;

    public static int Get()
    {
        return s_Count;
    }

    public static void Add(int amount)
    {
        s_Count += amount;
    }

    public static void Reset()
    {
        s_Count = 0;
    }
}
