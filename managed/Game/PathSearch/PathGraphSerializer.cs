// Turns the path finder's graphs into one block of little-endian bytes and back. The block ends
// in a table of named anchors, so every section and every saved setting is found by its name,
// not by its place. A serializer is made for one path finder and used for one write or one read.
//
// Block: int32 anchor-table position | header (version text, graph count, graph ids, settings
// mask) | the store's sections | user links | anchor table (count, then name and position).
// Every count and position read is checked against the bytes present before it is used.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using KorvaEngine;

// What the node sections of a block carry: the flags of the settings mask.
public static class SerializerStaticData
{
    public const int CarryNodes = 1;
    public const int CarryLinks = 2;
    public const int CarryLinkCosts = 4;
    public const int CarryPositions = 8;
    public const int PackPenaltiesAndFlags = 16;
    public const int DefaultMask = ~CarryNodes; // settings only

    public const int MaxNodesPerGraph = 1 << 24; // more nodes than any graph builds
    public const int MaxLinksPerNode = 255;      // the link count is one byte
    public const int MaxPenaltyRun = 254;
    public const int MaxFlagsRun = 255;
}

namespace Pathfinding
{
    public class PathGraphSerializer
    {
        public BinaryWriter writer;
        public BinaryReader reader;
        public PathFinder pathFinder;
        public PathGraphStore store;
        public string[] headerGraphIds;
        public int[] storedToLoaded;
        public Dictionary<string, int> namedPositions;
        public string keyPrefix = "";
        public List<PathNode> linkScratch;
        // Per loaded graph, the nodes it dropped for this load, which its node section may take
        // back (ReuseNodes); null where there are none.
        public PathNode[][] droppedNodes;
        public List<int> costScratch;
        public int nodeDataFlags = SerializerStaticData.DefaultMask;
        public bool openedForWriting;
        public int openStatus;

        public const int kVersionUnreadable = 2;
        const int kObjectIsGameObject = -128;
        const int kObjectIsTransform = -129;

        MemoryStream m_WriteStream;
        byte[] m_ReadBytes;
        MemoryStream m_ReadStream; // the reader's stream over m_ReadBytes
        List<string> m_AnchorOrder; // the anchor names in the order first recorded

        public PathGraphSerializer(PathFinder pathFinder)
        {
            this.pathFinder = pathFinder;
            store = pathFinder != null ? pathFinder.Store : null;
        }

        // --- Opening and closing ---

        public void BeginWrite()
        {
            openedForWriting = true;
            m_WriteStream = new MemoryStream();
            writer = new BinaryWriter(m_WriteStream);
            writer.Write(0);
            namedPositions = new Dictionary<string, int>();
            m_AnchorOrder = new List<string>();
            NavGraph[] graphs = store != null && store.graphs != null ? store.graphs : new NavGraph[0];
            RecordPosition(GameLiterals.AnchorHeader);
            WriteString(PathFinder.FormatVersion.ToString());
            writer.Write(graphs.Length);
            for (int i = 0; i < graphs.Length; i++)
                WriteString(graphs[i].GraphId.ToString());
            writer.Write(nodeDataFlags);
            if (Carries(SerializerStaticData.CarryNodes))
                NumberNodes(graphs);
        }

        // Numbers the nodes for link references: g = the node's index, h = its graph's index. The
        // two search fields serve as scratch; the next search overwrites them.
        public static void NumberNodes(NavGraph[] graphs)
        {
            if (graphs == null)
                return;
            for (int i = 0; i < graphs.Length; i++)
            {
                PathNode[] nodes = graphs[i] != null ? graphs[i].nodeArray : null;
                if (nodes == null)
                    continue;
                for (int j = 0; j < nodes.Length; j++)
                {
                    nodes[j].g = j;
                    nodes[j].h = i;
                }
            }
        }

        public void Finish()
        {
            if (reader != null)
            {
                reader.Close();
                reader = null;
            }
            if (writer != null)
            {
                if (namedPositions != null)
                    WritePositionTable();
                writer.Flush();
                writer = null;
            }
        }

        public void WritePositionTable()
        {
            if (namedPositions == null)
            {
                Debug.LogError(GameLiterals.SerializerNoAnchors);
                return;
            }
            int table = (int)writer.BaseStream.Position;
            writer.Write(m_AnchorOrder.Count);
            foreach (string name in m_AnchorOrder)
            {
                WriteString(name);
                writer.Write(namedPositions[name]);
            }
            long end = writer.BaseStream.Position;
            writer.BaseStream.Position = 0;
            writer.Write(table);
            writer.BaseStream.Position = end;
        }

        // The bytes written so far (all of them after Finish).
        public byte[] WrittenBytes()
        {
            return m_WriteStream != null ? m_WriteStream.ToArray() : new byte[0];
        }

        // A copy of the bytes opened for reading.
        public byte[] ReaderBytes()
        {
            return m_ReadBytes != null ? (byte[])m_ReadBytes.Clone() : null;
        }

        // Opens a block; returns the serializer to read it with, this one or the reader of the
        // block's older revision.
        public PathGraphSerializer BeginRead(byte[] bytes)
        {
            m_ReadBytes = bytes;
            m_ReadStream = new MemoryStream(bytes, false);
            reader = new BinaryReader(m_ReadStream);
            int table = reader.ReadInt32();
            if (table < 4 || table > bytes.Length)
                throw new EndOfStreamException(GameLiterals.SerializerCountTooLarge +
                                               table.ToString(CultureInfo.InvariantCulture));
            reader.BaseStream.Position = table;
            int count = reader.ReadInt32();
            CheckCount(count, 5);
            namedPositions = new Dictionary<string, int>();
            m_AnchorOrder = new List<string>();
            for (int i = 0; i < count; i++)
            {
                string name = ReadString();
                int position = reader.ReadInt32();
                if (position < 0 || position > bytes.Length)
                    throw new InvalidDataException(GameLiterals.SerializerCountTooLarge +
                                                   position.ToString(CultureInfo.InvariantCulture));
                if (!namedPositions.ContainsKey(name))
                    m_AnchorOrder.Add(name);
                namedPositions[name] = position;
            }
            reader.BaseStream.Position = 4;
            if (!SeekPosition(GameLiterals.AnchorHeader))
                throw new InvalidDataException(GameLiterals.SerializerNoHeader);

            string text = ReadString();
            Version version = ParseVersion(text);
            if (version == null)
            {
                Debug.LogError(GameLiterals.SerializerBadVersion);
                openStatus = kVersionUnreadable;
                throw new InvalidDataException(GameLiterals.SerializerBadVersionError, new FormatException(text));
            }
            PathGraphSerializer chosen = this;
            int order = version.CompareTo(PathFinder.FormatVersion);
            if (order > 0)
            {
                Debug.LogError(GameLiterals.SerializerNewerVersion + version + GameLiterals.SerializerVersionMiddle +
                               PathFinder.FormatVersion + GameLiterals.SerializerVersionEnd);
            }
            else if (order < 0)
            {
                Debug.LogWarning(GameLiterals.SerializerOlderVersion + version + GameLiterals.SerializerVersionMiddle +
                                 PathFinder.FormatVersion + GameLiterals.SerializerVersionEnd);
                if (version < new Version(3, 0, 4))
                    chosen = new GraphSerializerRevisionA(pathFinder);
                else if (version < new Version(3, 0, 5))
                    chosen = new GraphSerializerRevisionB(pathFinder);
                else if (version < new Version(3, 0, 6))
                    chosen = new GraphSerializerRevisionC(pathFinder);
                if (chosen != this)
                    chosen.TakeOver(this);
            }
            int graphCount = chosen.reader.ReadInt32();
            chosen.CheckCount(graphCount, 1);
            chosen.headerGraphIds = new string[graphCount];
            for (int i = 0; i < graphCount; i++)
                chosen.headerGraphIds[i] = chosen.ReadString();
            chosen.nodeDataFlags = chosen.reader.ReadInt32();
            return chosen;
        }

        void TakeOver(PathGraphSerializer from)
        {
            reader = from.reader;
            namedPositions = from.namedPositions;
            m_AnchorOrder = from.m_AnchorOrder;
            m_ReadBytes = from.m_ReadBytes;
            m_ReadStream = from.m_ReadStream;
        }

        // Two to four non-negative decimal numbers joined by full stops; null for anything else.
        public static Version ParseVersion(string text)
        {
            string[] parts = text.Split('.');
            if (parts.Length < 2 || parts.Length > 4)
                return null;
            int[] numbers = new int[parts.Length];
            for (int i = 0; i < parts.Length; i++)
            {
                if (parts[i].Length == 0)
                    return null;
                foreach (char c in parts[i])
                    if (c < '0' || c > '9')
                        return null;
                if (!int.TryParse(parts[i], NumberStyles.None, CultureInfo.InvariantCulture, out numbers[i]))
                    return null;
            }
            switch (numbers.Length)
            {
                case 2: return new Version(numbers[0], numbers[1]);
                case 3: return new Version(numbers[0], numbers[1], numbers[2]);
                default: return new Version(numbers[0], numbers[1], numbers[2], numbers[3]);
            }
        }

        // --- Primitives ---

        public bool Carries(int flag)
        {
            return (nodeDataFlags & flag) == flag;
        }

        public void WriteString(string text)
        {
            writer.Write(text);
        }

        // A length-prefixed UTF-8 string; a length beyond the bytes left is corrupt data.
        public string ReadString()
        {
            int length = 0;
            for (int shift = 0; ; shift += 7)
            {
                if (shift > 28)
                    throw new InvalidDataException(GameLiterals.SerializerCountTooLarge);
                byte b = reader.ReadByte();
                length |= (b & 0x7F) << shift;
                if ((b & 0x80) == 0)
                    break;
            }
            CheckCount(length, 1);
            return Encoding.UTF8.GetString(reader.ReadBytes(length));
        }

        // Fails the read when count items of at least minBytes each cannot fit in what is left.
        public void CheckCount(long count, int minBytes)
        {
            long left = reader.BaseStream.Length - reader.BaseStream.Position;
            if (count < 0 || count * minBytes > left)
                throw new InvalidDataException(GameLiterals.SerializerCountTooLarge +
                                               count.ToString(CultureInfo.InvariantCulture));
        }

        // --- Fields read from the block itself ---
        // A node section holds a few fields for every node, and a field read through the reader
        // was a virtual stream read and a buffer copy. Between BeginBlockRead and EndBlockRead
        // the fields come from the opened block's bytes at the reader's position, which
        // EndBlockRead hands back; nothing may read through the reader in between. A field that
        // would run past the block is read through the reader, which fails as it always has, and
        // so is every field while the reader is not over the opened block.

        byte[] m_Block; // the opened block while a block read runs over it, else null
        int m_BlockAt;

        public void BeginBlockRead()
        {
            m_Block = null;
            if (reader != null && m_ReadStream != null && reader.BaseStream == m_ReadStream && m_ReadBytes != null)
            {
                m_BlockAt = (int)m_ReadStream.Position;
                m_Block = m_ReadBytes;
            }
        }

        public void EndBlockRead()
        {
            if (m_Block != null)
                m_ReadStream.Position = m_BlockAt;
            m_Block = null;
        }

        public byte BlockByte()
        {
            byte[] b = m_Block;
            int at = m_BlockAt;
            if (b != null && at < b.Length)
            {
                m_BlockAt = at + 1;
                return b[at];
            }
            HandToReader();
            byte value = reader.ReadByte();
            TakeFromReader();
            return value;
        }

        public bool BlockBoolean()
        {
            byte[] b = m_Block;
            int at = m_BlockAt;
            if (b != null && at < b.Length)
            {
                m_BlockAt = at + 1;
                return b[at] != 0;
            }
            HandToReader();
            bool value = reader.ReadBoolean();
            TakeFromReader();
            return value;
        }

        public short BlockInt16()
        {
            byte[] b = m_Block;
            int at = m_BlockAt;
            if (b != null && at <= b.Length - 2)
            {
                m_BlockAt = at + 2;
                return (short)(b[at] | b[at + 1] << 8);
            }
            HandToReader();
            short value = reader.ReadInt16();
            TakeFromReader();
            return value;
        }

        public int BlockInt32()
        {
            byte[] b = m_Block;
            int at = m_BlockAt;
            if (b != null && at <= b.Length - 4)
            {
                m_BlockAt = at + 4;
                return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
            }
            HandToReader();
            int value = reader.ReadInt32();
            TakeFromReader();
            return value;
        }

        void HandToReader()
        {
            if (m_Block != null)
                m_ReadStream.Position = m_BlockAt;
        }

        void TakeFromReader()
        {
            if (m_Block != null)
                m_BlockAt = (int)m_ReadStream.Position;
        }

        Vector3 ReadVector3()
        {
            float x = reader.ReadSingle();
            float y = reader.ReadSingle();
            float z = reader.ReadSingle();
            return new Vector3(x, y, z);
        }

        void WriteVector3(Vector3 v)
        {
            writer.Write(v.x);
            writer.Write(v.y);
            writer.Write(v.z);
        }

        // --- Anchors ---

        public void RecordPosition(string name)
        {
            if (!namedPositions.ContainsKey(name))
                m_AnchorOrder.Add(name);
            namedPositions[name] = (int)writer.BaseStream.Position;
        }

        public void RecordKeyPosition(string key)
        {
            RecordPosition(keyPrefix + GameLiterals.KeySeparator + key);
        }

        public bool SeekPosition(string name)
        {
            int position;
            if (namedPositions == null || !namedPositions.TryGetValue(name, out position))
                return false;
            reader.BaseStream.Position = position;
            return true;
        }

        public bool SeekKeyPosition(string key)
        {
            return SeekPosition(keyPrefix + GameLiterals.KeySeparator + key);
        }

        public bool HasPosition(string name)
        {
            return namedPositions != null && namedPositions.ContainsKey(name);
        }

        public IEnumerable<string> AnchorNames()
        {
            return m_AnchorOrder ?? new List<string>();
        }

        // --- Sections ---

        public void PutGraphSettings(NavGraph graph)
        {
            IGraphPersistence persistent = graph as IGraphPersistence;
            if (persistent == null)
            {
                Debug.LogError(GameLiterals.SerializerNotPersistent + graph.GetType());
                return;
            }
            persistent.WriteSettings(this);
        }

        public void TakeGraphSettings(NavGraph graph)
        {
            IGraphPersistence persistent = graph as IGraphPersistence;
            if (persistent == null)
            {
                Debug.LogError(GameLiterals.SerializerNotReadable + graph.GetType());
                return;
            }
            persistent.ReadSettings(this);
        }

        public void PutNodeSection(NavGraph graph)
        {
            if (!Carries(SerializerStaticData.CarryNodes))
                return;
            IGraphPersistence persistent = graph as IGraphPersistence;
            if (persistent == null)
            {
                Debug.LogError(GameLiterals.SerializerNotPersistent + graph.GetType());
                return;
            }
            PathNode[] nodes = graph.nodeArray;
            if (nodes == null || nodes.Length == 0)
            {
                writer.Write(0);
                return;
            }
            int c = nodes.Length;
            writer.Write(c);
            Debug.Log(GameLiterals.SerializerNodeDataAt +
                      writer.BaseStream.Position.ToString(CultureInfo.InvariantCulture));
            RecordKeyPosition(GameLiterals.AnchorNodeDataStart);
            persistent.WriteNodes(nodes, this);
            RecordKeyPosition(GameLiterals.AnchorNodeDataEnd);

            bool packed = Carries(SerializerStaticData.PackPenaltiesAndFlags);
            if (packed)
            {
                int start = 0;
                int value = nodes[0].penalty;
                for (int i = 1; i < c; i++)
                {
                    if (nodes[i].penalty == value && i - start < SerializerStaticData.MaxPenaltyRun)
                        continue;
                    writer.Write((byte)(i - start));
                    writer.Write(value);
                    start = i;
                    value = nodes[i].penalty;
                }
                writer.Write((byte)(c - start));
                writer.Write(value);

                start = 0;
                uint flags = nodes[0].flags;
                for (int i = 1; i < c; i++)
                {
                    if (nodes[i].flags == flags && i - start < SerializerStaticData.MaxFlagsRun)
                        continue;
                    writer.Write((byte)(i - start));
                    writer.Write(flags);
                    start = i;
                    flags = nodes[i].flags;
                }
                writer.Write((byte)(c - start));
                writer.Write(flags);
            }

            bool positions = Carries(SerializerStaticData.CarryPositions);
            bool links = Carries(SerializerStaticData.CarryLinks);
            bool costs = Carries(SerializerStaticData.CarryLinkCosts);
            for (int i = 0; i < c; i++)
            {
                PathNode node = nodes[i];
                if (positions)
                {
                    writer.Write(node.position.x);
                    writer.Write(node.position.y);
                    writer.Write(node.position.z);
                }
                if (!packed)
                {
                    writer.Write(node.penalty);
                    writer.Write(node.flags);
                }
                if (!links)
                    continue;
                PathNode[] targets = node.links;
                if (targets == null)
                {
                    writer.Write((byte)0);
                    continue;
                }
                if (targets.Length > SerializerStaticData.MaxLinksPerNode)
                {
                    // The count is one byte: such a node keeps no links in the block.
                    Debug.LogError(GameLiterals.SerializerTooManyLinks);
                    writer.Write((byte)0);
                    continue;
                }
                writer.Write((byte)targets.Length);
                for (int l = 0; l < targets.Length; l++)
                {
                    PathNode target = targets[l];
                    writer.Write((target.g & 0x03FFFFFF) | ((target.h & 0x3F) << 26));
                    if (costs)
                        writer.Write(node.linkCosts[l]);
                    if (target.h != node.h)
                        writer.Write(target.HasLink(node));
                }
            }
        }

        public void TakeNodeSection(NavGraph graph, NavGraph[] loaded, int graphIndex)
        {
            if (!Carries(SerializerStaticData.CarryNodes) || graph == null)
                return;
            IGraphPersistence persistent = graph as IGraphPersistence;
            if (persistent == null)
            {
                Debug.LogError(GameLiterals.SerializerNotPersistent + graph.GetType());
                return;
            }
            bool positions = Carries(SerializerStaticData.CarryPositions);
            bool packed = Carries(SerializerStaticData.PackPenaltiesAndFlags);
            bool links = Carries(SerializerStaticData.CarryLinks);
            bool costs = Carries(SerializerStaticData.CarryLinkCosts);

            int c = reader.ReadInt32();
            // A stored count is believed only as far as the bytes present can hold its records.
            if (c > SerializerStaticData.MaxNodesPerGraph)
                throw new InvalidDataException(GameLiterals.SerializerCountTooLarge +
                                               c.ToString(CultureInfo.InvariantCulture));
            CheckCount(c, (positions ? 12 : 0) + (packed ? 0 : 8) + (links ? 1 : 0));
            PathNode[] dropped = null;
            if (droppedNodes != null && graphIndex < droppedNodes.Length)
            {
                dropped = droppedNodes[graphIndex];
                droppedNodes[graphIndex] = null;
            }
            PathNode[] nodes = dropped != null ? graph.ReuseNodes(dropped, c, graphIndex) : null;
            bool indexed = nodes != null;
            if (nodes == null)
                nodes = graph.AllocateNodes(c);
            graph.nodeArray = nodes;
            if (c == 0)
                return;
            if (!indexed)
                for (int i = 0; i < c; i++)
                    nodes[i].graphIndex = graphIndex;
            Debug.Log(GameLiterals.SerializerNodesReadStart + c.ToString(CultureInfo.InvariantCulture) +
                      GameLiterals.SerializerNodesReadEnd);

            if (!SeekKeyPosition(GameLiterals.AnchorNodeDataStart))
                Debug.LogError(GameLiterals.SerializerNodeDataMissing);
            persistent.ReadNodes(nodes, this);
            if (!SeekKeyPosition(GameLiterals.AnchorNodeDataEnd))
            {
                Debug.LogError(GameLiterals.SerializerNodeDataMissing);
                return;
            }

            BeginBlockRead();
            // The runs are read into two plain arrays first and given to the nodes in the one
            // walk over them that also reads the links: a walk over a million nodes costs far
            // more than one over two arrays of as many numbers.
            int[] penalties = null;
            uint[] flagWords = null;
            if (packed)
            {
                penalties = s_Penalties;
                flagWords = s_FlagWords;
                if (penalties == null || penalties.Length < c)
                {
                    // Kept for the next load: at a million nodes each is a large object, and
                    // making both anew at every load brought on a whole collection every few loads.
                    s_Penalties = penalties = new int[c];
                    s_FlagWords = flagWords = new uint[c];
                }
                for (int i = 0; i < c;)
                {
                    int end = ReadRunEnd(i, c);
                    int value = BlockInt32();
                    for (int k = i; k < end; k++)
                        penalties[k] = value;
                    i = end;
                }
                for (int i = 0; i < c;)
                {
                    int end = ReadRunEnd(i, c);
                    uint value = (uint)BlockInt32();
                    for (int k = i; k < end; k++)
                        flagWords[k] = value;
                    i = end;
                }
            }

            for (int i = 0; i < c; i++)
            {
                PathNode node = nodes[i];
                if (packed)
                {
                    node.penalty = penalties[i];
                    node.flags = flagWords[i];
                }
                if (positions)
                {
                    int x = BlockInt32();
                    int y = BlockInt32();
                    int z = BlockInt32();
                    node.position = new Int3(x, y, z);
                }
                if (!packed)
                {
                    node.penalty = BlockInt32();
                    node.flags = (uint)BlockInt32();
                }
                if (!links)
                    continue;
                // Most nodes of a grid carry no links of their own: their count byte is read here.
                byte[] b = m_Block;
                int at = m_BlockAt;
                if (b != null && at < b.Length && b[at] == 0)
                {
                    m_BlockAt = at + 1;
                    node.links = s_NoLinks;
                    node.linkCosts = s_NoCosts;
                }
                else
                {
                    TakeLinks(node, loaded, graphIndex, costs);
                }
            }
            EndBlockRead();
        }

        // The runs of penalties and flags as read, per thread, grown as needed.
        [ThreadStatic] static int[] s_Penalties;
        [ThreadStatic] static uint[] s_FlagWords;

        // The end of the run that starts at node i; a run past the node count is cut there.
        int ReadRunEnd(int i, int count)
        {
            int length = BlockByte();
            int end = i + length;
            if (end > count)
            {
                Debug.LogError(GameLiterals.SerializerRunStart + length.ToString(CultureInfo.InvariantCulture) +
                               GameLiterals.SerializerRunEndsAt + end.ToString(CultureInfo.InvariantCulture) +
                               GameLiterals.SerializerRunSeparator + count.ToString(CultureInfo.InvariantCulture) +
                               GameLiterals.SerializerRunNodes + i.ToString(CultureInfo.InvariantCulture));
                end = count;
            }
            return end;
        }

        static readonly PathNode[] s_NoLinks = new PathNode[0];
        static readonly int[] s_NoCosts = new int[0];

        void TakeLinks(PathNode node, NavGraph[] loaded, int graphIndex, bool costs)
        {
            if (linkScratch == null)
            {
                linkScratch = new List<PathNode>();
                costScratch = new List<int>();
            }
            int count = BlockByte();
            if (count == 0)
            {
                // Arrays of no links are never written into, so every such node shares one.
                node.links = s_NoLinks;
                node.linkCosts = s_NoCosts;
                return;
            }
            linkScratch.Clear();
            costScratch.Clear();
            for (int l = 0; l < count; l++)
            {
                int reference = BlockInt32();
                int gi = (reference >> 26) & 0x3F;
                int ni = reference & 0x03FFFFFF;
                int cost = costs ? BlockInt32() : 0;
                bool back = gi != graphIndex && BlockBoolean();
                int t = storedToLoaded != null && gi < storedToLoaded.Length ? storedToLoaded[gi] : -1;
                PathNode target = t != -1 ? store.NodeAtIn(t, ni, loaded) : null;
                if (target == null)
                    continue;
                linkScratch.Add(target);
                if (costs)
                    costScratch.Add(cost);
                if (back)
                    target.AddLink(node, cost);
            }
            node.links = linkScratch.ToArray();
            node.linkCosts = costs ? costScratch.ToArray() : new int[node.links.Length];
        }

        // Where each stored graph went in the loaded array, by id; -1 for one not loaded.
        public void MapStoredGraphs(NavGraph[] loaded)
        {
            storedToLoaded = new int[headerGraphIds.Length];
            for (int i = 0; i < headerGraphIds.Length; i++)
            {
                storedToLoaded[i] = -1;
                Guid id = new Guid(headerGraphIds[i]);
                for (int j = 0; j < loaded.Length; j++)
                {
                    if (loaded[j] != null && loaded[j].GraphId == id)
                    {
                        storedToLoaded[i] = j;
                        break;
                    }
                }
            }
        }

        // --- User links ---

        public virtual GraphNodeRecord[] TakeUserLinks()
        {
            if (!SeekPosition(GameLiterals.AnchorUserLinks))
                return new GraphNodeRecord[0];
            int count = reader.ReadInt32();
            CheckCount(count, UserLinkBytes);
            GraphNodeRecord[] records = new GraphNodeRecord[count];
            for (int i = 0; i < count; i++)
            {
                GraphNodeRecord record = new GraphNodeRecord();
                ReadUserLink(record);
                records[i] = record;
            }
            return records;
        }

        public virtual void PutUserLinks(GraphNodeRecord[] records)
        {
            RecordPosition(GameLiterals.AnchorUserLinks);
            if (records == null)
            {
                writer.Write(0);
                return;
            }
            writer.Write(records.Length);
            foreach (GraphNodeRecord record in records)
            {
                WriteVector3(record.pointA);
                WriteVector3(record.pointB);
                writer.Write(record.useFixedCost);
                writer.Write(record.fixedCost);
                writer.Write(record.oneWay);
                writer.Write(record.width);
                writer.Write(record.kind);
                writer.Write(record.enabled);
                writer.Write(record.setsWalkability);
                writer.Write(record.setsPenalty);
                writer.Write(record.penalty);
            }
        }

        // Which fields the block's user-link records hold, the newest revision holding all.
        protected const int kUserLinkWithoutKind = 0;
        protected const int kUserLinkWithoutFixedCostSwitch = 1;
        protected const int kUserLinkUpToKind = 2;
        protected const int kUserLinkAll = 3;

        protected virtual int UserLinkFields
        {
            get { return kUserLinkAll; }
        }

        int UserLinkBytes
        {
            get
            {
                int fields = UserLinkFields;
                return 24 + (fields >= kUserLinkUpToKind ? 1 : 0) + 9 +
                       (fields >= kUserLinkWithoutFixedCostSwitch ? 4 : 0) + (fields >= kUserLinkAll ? 7 : 0);
            }
        }

        // One record; fields the block's revision lacks keep the record's defaults.
        void ReadUserLink(GraphNodeRecord record)
        {
            int fields = UserLinkFields;
            record.pointA = ReadVector3();
            record.pointB = ReadVector3();
            if (fields >= kUserLinkUpToKind)
                record.useFixedCost = reader.ReadBoolean();
            record.fixedCost = reader.ReadInt32();
            record.oneWay = reader.ReadBoolean();
            record.width = reader.ReadSingle();
            if (fields >= kUserLinkWithoutFixedCostSwitch)
                record.kind = reader.ReadInt32();
            if (fields < kUserLinkAll)
                return;
            record.enabled = reader.ReadBoolean();
            record.setsWalkability = reader.ReadBoolean();
            record.setsPenalty = reader.ReadBoolean();
            record.penalty = reader.ReadInt32();
        }

        // --- Keyed values ---

        public void PutSetting(string key, object value)
        {
            RecordKeyPosition(key);
            if (value == null)
            {
                writer.Write((byte)0);
                return;
            }
            writer.Write((byte)1);
            Type type = value.GetType();
            if (type == typeof(int))
                writer.Write((int)value);
            else if (type == typeof(string))
                WriteString((string)value);
            else if (type == typeof(float))
                writer.Write((float)value);
            else if (type == typeof(bool))
                writer.Write((bool)value);
            else if (type == typeof(Vector3))
                WriteVector3((Vector3)value);
            else if (type == typeof(Vector2))
            {
                Vector2 v = (Vector2)value;
                writer.Write(v.x);
                writer.Write(v.y);
            }
            else if (type == typeof(Matrix4x4))
            {
                Matrix4x4 m = (Matrix4x4)value;
                for (int i = 0; i < 16; i++)
                    writer.Write(m[i]);
            }
            else if (type == typeof(Bounds))
            {
                Bounds b = (Bounds)value;
                WriteVector3(b.center);
                WriteVector3(b.extents);
            }
            else if (value is ISettingsPersistence)
            {
                string prefix = keyPrefix;
                keyPrefix = keyPrefix + key + GameLiterals.NestedSeparator;
                ((ISettingsPersistence)value).WriteSettings(this);
                keyPrefix = prefix;
            }
            else if (value is KorvaEngine.Object)
            {
                Debug.LogWarning(GameLiterals.SerializerEngineObject);
                MarkNotStored();
            }
            else
            {
                Debug.LogError(GameLiterals.SerializerUnsupportedStart + type.Name + GameLiterals.SerializerTypeEnd);
                MarkNotStored();
            }
        }

        void MarkNotStored()
        {
            writer.Seek(-1, SeekOrigin.Current);
            writer.Write((byte)2);
        }

        public object TakeSetting(string key, Type type, object fallback)
        {
            if (!SeekKeyPosition(key))
            {
                Debug.Log(GameLiterals.SettingMissingStart + key + GameLiterals.SettingMissingMiddle +
                          (fallback != null ? fallback.ToString() : GameLiterals.SettingMissingNone) +
                          GameLiterals.SettingMissingEnd);
                return fallback ?? ZeroValueOf(type);
            }
            byte presence = reader.ReadByte();
            if (presence == 0)
                return fallback ?? ZeroValueOf(type);
            if (presence == 2)
            {
                Debug.Log(GameLiterals.SettingNotStoredStart + key + GameLiterals.SettingNotStoredEnd);
                return fallback ?? ZeroValueOf(type);
            }
            if (type == typeof(int))
                return reader.ReadInt32();
            if (type == typeof(string))
                return ReadString();
            if (type == typeof(float))
                return reader.ReadSingle();
            if (type == typeof(bool))
                return reader.ReadBoolean();
            if (type == typeof(Vector3))
                return ReadVector3();
            if (type == typeof(Vector2))
            {
                float x = reader.ReadSingle();
                float y = reader.ReadSingle();
                return new Vector2(x, y);
            }
            if (type == typeof(Matrix4x4))
            {
                Matrix4x4 m = new Matrix4x4();
                for (int i = 0; i < 16; i++)
                    m[i] = reader.ReadSingle();
                return m;
            }
            if (type == typeof(Bounds))
            {
                Vector3 center = ReadVector3();
                Vector3 extents = ReadVector3();
                Bounds bounds = new Bounds(center, Vector3.zero);
                bounds.extents = extents;
                return bounds;
            }
            if (typeof(ISettingsPersistence).IsAssignableFrom(type) && type.GetConstructor(Type.EmptyTypes) != null)
            {
                ISettingsPersistence settings = (ISettingsPersistence)Activator.CreateInstance(type);
                string prefix = keyPrefix;
                keyPrefix = keyPrefix + key + GameLiterals.NestedSeparator;
                settings.ReadSettings(this);
                keyPrefix = prefix;
                return settings;
            }
            Debug.LogError(GameLiterals.SerializerUnreadableStart + type.Name + GameLiterals.SerializerTypeEnd);
            return fallback ?? ZeroValueOf(type);
        }

        public void PutObjectRef(string key, KorvaEngine.Object value)
        {
            RecordKeyPosition(key);
            if (value == null)
            {
                writer.Write((byte)0);
                return;
            }
            writer.Write((byte)1);
            int id = value.GetInstanceID();
            if (pathFinder != null && value == pathFinder.gameObject)
                id = kObjectIsGameObject;
            else if (pathFinder != null && value == pathFinder.transform)
                id = kObjectIsTransform;
            writer.Write(id);
            WriteString(value.name);
            GameObject owner = value as GameObject;
            if (owner == null && value is Component)
                owner = ((Component)value).gameObject;
            string path = "";
            if (owner != null)
            {
                path = owner.name;
                for (Transform parent = owner.transform.parent; parent != null; parent = parent.parent)
                    path = parent.gameObject.name + GameLiterals.HierarchySeparator + path;
            }
            WriteString(path);
            writer.Write(false);
        }

        // The stored object: the path finder's own object or transform, else the object at the
        // stored hierarchy path, else a loaded object with the stored instance id, else the
        // resource of the stored name.
        public KorvaEngine.Object TakeObjectRef(string key, Type type, KorvaEngine.Object fallback)
        {
            if (!SeekKeyPosition(key))
            {
                Debug.Log(GameLiterals.SettingMissingStart + key + GameLiterals.ObjectRefMissingEnd);
                return fallback;
            }
            byte presence = reader.ReadByte();
            if (presence == 0)
                return fallback;
            if (presence == 2)
            {
                Debug.Log(GameLiterals.SettingNotStoredStart + key + GameLiterals.SettingNotStoredEnd);
                return fallback;
            }
            int id = reader.ReadInt32();
            string name = ReadString();
            if (id == kObjectIsGameObject)
                return pathFinder.gameObject;
            if (id == kObjectIsTransform)
                return pathFinder.transform;
            string path = ReadString();
            if (path.Length > 0)
            {
                GameObject found = GameObject.Find(path);
                if (found != null)
                {
                    if (type == typeof(GameObject))
                        return found;
                    Component component = found.GetComponent(type);
                    if (component != null)
                        return component;
                }
            }
            KorvaEngine.Object[] all = Resources.FindObjectsOfTypeAll(type);
            if (all != null)
                foreach (KorvaEngine.Object candidate in all)
                    if (candidate != null && candidate.GetInstanceID() == id)
                        return candidate;
            return Resources.Load(name, type);
        }

        public static object ZeroValueOf(Type type)
        {
            return type.IsValueType ? Activator.CreateInstance(type) : null;
        }
    }
}
