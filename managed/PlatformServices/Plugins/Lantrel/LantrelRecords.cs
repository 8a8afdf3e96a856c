// The records the player-services facade fills from its results: the player (created on the
// first player result with data, then refilled in place) and one entry of an entry list.
using System.Collections.Generic;

namespace PlatformServices
{
    public class LantrelPlayer
    {
        public List<string> numberList;
        public Dictionary<string, int> countTable;
        public string text;
        public List<string> textList;
        public string numberText;
        public bool flagA;
        public bool flagB;
        public bool flagC;
        public int valueA;
        public int valueB;
        public int valueC;
    }

    public class LantrelEntry
    {
        public string textA;
        public string textB;
        public string textC;
        public string textD;
        public double number;

        public void CopyFrom(LantrelEntry other)
        {
            textA = other.textA;
            textB = other.textB;
            textC = other.textC;
            textD = other.textD;
            number = other.number;
        }
    }
}
