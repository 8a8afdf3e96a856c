// Everything the path finder knows about its graphs: the graph types, the graphs, the user links
// and the three byte blocks (the scene's graph data, the start-up cache and the backup of data
// that failed to load); it saves and loads the graphs through the serializer and answers the
// lookups of nodes and graphs. Every change of the graph array replaces the array, so a holder
// of the old one keeps a consistent snapshot.
// The store travels with its path finder in the scene: the level's graph data (savedData) and the
// start-up cache are stored fields, so a level carries its graphs.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using KorvaEngine;
using Pathfinding;

[Serializable]
public class PathGraphStore
{
    public Type[] graphTypes;
    public NavGraph[] graphs;
    public GraphNodeRecord[] userLinks;
    public byte[] savedData;
    public byte[] failedDataBackup;
    public byte[] startupCache;
    public bool cacheAtStartup;

    // --- Loading and saving ---

    public void LoadOnStartup()
    {
        if (cacheAtStartup && startupCache != null)
            LoadStartupCache();
        else
            LoadSavedGraphs(new PathGraphSerializer(Owner()));
    }

    public void LoadStartupCache()
    {
        if (startupCache == null || startupCache.Length == 0)
        {
            Debug.LogError(GameLiterals.StartupCacheMissing);
            return;
        }
        LoadGraphsFromBytes(new PathGraphSerializer(Owner()), startupCache);
    }

    public void StoreStartupCache(int mask)
    {
        PathGraphSerializer serializer = new PathGraphSerializer(Owner());
        serializer.nodeDataFlags = mask;
        startupCache = SaveGraphsToBytes(serializer);
        cacheAtStartup = true;
    }

    public byte[] SaveGraphsToBytes(PathGraphSerializer serializer)
    {
        serializer.BeginWrite();
        WriteGraphs(serializer);
        serializer.Finish();
        byte[] bytes = serializer.WrittenBytes();
        Debug.Log(GameLiterals.GraphsSavedStart + bytes.Length.ToString(CultureInfo.InvariantCulture) +
                  GameLiterals.ByteCountBytes);
        return bytes;
    }

    // The settings sections of all graphs come before any node section, so that reading can
    // create every graph before the nodes of any graph (which may link into others) are read.
    public void WriteGraphs(PathGraphSerializer serializer)
    {
        SizeProfiler.Clear();
        NavGraph[] all = graphs ?? new NavGraph[0];
        serializer.writer.Write(all.Length);
        serializer.writer.Write(all.Length);
        int[] masks = new int[all.Length];
        for (int i = 0; i < all.Length; i++)
        {
            int mask = serializer.nodeDataFlags;
            string index = i.ToString(CultureInfo.InvariantCulture);
            serializer.RecordPosition(GameLiterals.AnchorGraphSettings + index);
            serializer.WriteString(all[i].GetType().Name);
            serializer.WriteString(all[i].GraphId.ToString());
            serializer.keyPrefix = index;
            serializer.PutGraphSettings(all[i]);
            serializer.keyPrefix = "";
            masks[i] = serializer.nodeDataFlags;
            serializer.nodeDataFlags = mask;
        }
        for (int j = 0; j < all.Length; j++)
        {
            serializer.nodeDataFlags = masks[j];
            string index = j.ToString(CultureInfo.InvariantCulture);
            serializer.RecordPosition(GameLiterals.AnchorGraphNodes + index);
            serializer.writer.Write(masks[j]);
            serializer.keyPrefix = index + GameLiterals.AnchorNodeSection;
            serializer.PutNodeSection(all[j]);
            serializer.keyPrefix = "";
        }
        serializer.PutUserLinks(userLinks);
    }

    public void LoadSavedGraphs(PathGraphSerializer serializer)
    {
        LoadGraphsFromBytes(serializer, savedData);
    }

    // Loads the graphs from the bytes. Whatever the bytes hold, the load returns with graphs
    // set: data that cannot be read leaves no graph, one warning and the bytes in
    // failedDataBackup.
    public void LoadGraphsFromBytes(PathGraphSerializer serializer, byte[] bytes)
    {
        long start = DateTime.UtcNow.Ticks;
        if (bytes == null || bytes.Length == 0)
        {
            Debug.Log(GameLiterals.GraphsNothingToLoad);
            graphs = new NavGraph[0];
            return;
        }
        Debug.Log(GameLiterals.GraphsLoading);
        PathGraphSerializer reading;
        try
        {
            reading = serializer.BeginRead(bytes);
        }
        catch (Exception e)
        {
            // Opening fails on a block without its header or shorter than its anchor table;
            // that is a failed read like any other.
            FailLoad((byte[])bytes.Clone(), e);
            return;
        }
        ReadGraphs(reading);
        reading.Finish();
        float ms = (DateTime.UtcNow.Ticks - start) * 0.0001f;
        Debug.Log(GameLiterals.GraphsLoadedStart +
                  ms.ToString(GameLiterals.MillisecondsFormat, CultureInfo.InvariantCulture) +
                  GameLiterals.GraphsLoadedEnd);
    }

    void FailLoad(byte[] backup, Exception e)
    {
        failedDataBackup = backup;
        Debug.LogWarning(GameLiterals.GraphsLoadFailed + e.Message);
        graphs = new NavGraph[0];
    }

    public void ReadGraphs(PathGraphSerializer serializer)
    {
        try
        {
            ReadGraphsUnguarded(serializer);
        }
        catch (Exception e)
        {
            FailLoad(serializer.ReaderBytes(), e);
        }
    }

    void ReadGraphsUnguarded(PathGraphSerializer serializer)
    {
        if (serializer.openStatus != 0)
        {
            failedDataBackup = serializer.ReaderBytes();
            Debug.Log(GameLiterals.GraphsOpenFailedStart +
                      serializer.openStatus.ToString(CultureInfo.InvariantCulture) + GameLiterals.GraphsOpenFailedEnd);
            graphs = new NavGraph[0];
            return;
        }
        int count = serializer.reader.ReadInt32();
        int again = serializer.reader.ReadInt32();
        if (count != again)
        {
            Debug.LogError(GameLiterals.GraphCountsDifferStart + count.ToString(CultureInfo.InvariantCulture) +
                           GameLiterals.GraphCountsDifferMiddle + again.ToString(CultureInfo.InvariantCulture) +
                           GameLiterals.GraphCountsDifferEnd);
            graphs = new NavGraph[0];
            return;
        }
        // Every stored graph takes at least its two strings, so a larger count is corrupt data.
        serializer.CheckCount(count, 2);
        NavGraph[] loaded = new NavGraph[count];
        bool[] reused = new bool[count];
        for (int i = 0; i < count; i++)
        {
            string index = i.ToString(CultureInfo.InvariantCulture);
            if (!serializer.SeekPosition(GameLiterals.AnchorGraphSettings + index))
            {
                Debug.LogError(GameLiterals.GraphSettingsMissingStart + index + GameLiterals.GraphSettingsMissingEnd);
                Debug.LogError(GameLiterals.GraphAnchorCount +
                               serializer.namedPositions.Count.ToString(CultureInfo.InvariantCulture));
                foreach (string name in serializer.AnchorNames())
                    Debug.LogError(GameLiterals.GraphAnchorListEntry + name);
                continue;
            }
            string typeName = serializer.ReadString();
            Guid id = new Guid(serializer.ReadString());
            NavGraph graph = GraphById(id);
            reused[i] = graph != null;
            if (graph == null)
                graph = CreateGraphByName(typeName);
            if (graph == null)
            {
                Debug.LogError(GameLiterals.GraphTypeNotCreatedStart + typeName + GameLiterals.GraphTypeNameEnd);
                // The bytes being loaded are what failed, also when they are the start-up cache.
                failedDataBackup = serializer.ReaderBytes();
                graphs = new NavGraph[0];
                return;
            }
            loaded[i] = graph;
            graph.GraphId = id;
            serializer.keyPrefix = index;
            serializer.TakeGraphSettings(graph);
            serializer.keyPrefix = "";
        }
        serializer.MapStoredGraphs(loaded);
        // A reused graph drops the nodes it had before the load, so that no link read from an
        // earlier graph's section goes to one of them: it is dropped and restored by the later
        // graph's back-link flag, as for a new graph. When every reused graph drops its nodes, no
        // graph holds one of them any more, and a graph's own section may take its dropped nodes
        // back instead of making new ones (a grid's million cells).
        PathNode[][] dropped = null;
        if (serializer.Carries(SerializerStaticData.CarryNodes))
        {
            bool allDropped = true;
            for (int j = 0; j < count; j++)
            {
                if (!reused[j])
                    continue;
                if (serializer.HasPosition(GameLiterals.AnchorGraphNodes + j.ToString(CultureInfo.InvariantCulture)))
                {
                    if (loaded[j].nodeArray != null)
                    {
                        if (dropped == null)
                            dropped = new PathNode[count][];
                        dropped[j] = loaded[j].nodeArray;
                    }
                    loaded[j].nodeArray = null;
                }
                else if (loaded[j].nodeArray != null)
                    allDropped = false;
            }
            if (!allDropped)
                dropped = null;
        }
        serializer.droppedNodes = dropped;
        for (int j = 0; j < count; j++)
        {
            string index = j.ToString(CultureInfo.InvariantCulture);
            if (!serializer.SeekPosition(GameLiterals.AnchorGraphNodes + index))
                continue;
            serializer.nodeDataFlags = serializer.reader.ReadInt32();
            serializer.keyPrefix = index + GameLiterals.AnchorNodeSection;
            serializer.TakeNodeSection(loaded[j], loaded, j);
            serializer.keyPrefix = "";
        }
        serializer.droppedNodes = null;
        userLinks = serializer.TakeUserLinks();
        List<NavGraph> kept = new List<NavGraph>(count);
        for (int i = 0; i < count; i++)
            if (loaded[i] != null)
                kept.Add(loaded[i]);
        graphs = kept.ToArray();
    }

    // --- Graph types and graphs ---

    // Every loaded class that derives from NavGraph, directly or through other graph classes.
    // Abstract classes are left out: no graph can be made of them.
    public void CollectGraphTypes()
    {
        List<Type> found = new List<Type>();
        foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
        {
            Type[] types;
            try
            {
                types = assembly.GetTypes();
            }
            catch (ReflectionTypeLoadException e)
            {
                types = e.Types;
            }
            foreach (Type type in types)
                if (type != null && type.IsClass && !type.IsAbstract && type.IsSubclassOf(typeof(NavGraph)))
                    found.Add(type);
        }
        graphTypes = found.ToArray();
        Debug.Log(GameLiterals.GraphTypesFoundStart + graphTypes.Length.ToString(CultureInfo.InvariantCulture) +
                  GameLiterals.GraphTypesFoundEnd);
    }

    public Type GraphTypeByName(string name)
    {
        if (graphTypes == null)
            return null;
        for (int i = 0; i < graphTypes.Length; i++)
            if (graphTypes[i].Name == name)
                return graphTypes[i];
        return null;
    }

    // A new graph of the named type, not added to the graphs.
    public NavGraph CreateGraphByName(string name)
    {
        Debug.Log(GameLiterals.GraphCreatingStart + name + GameLiterals.GraphTypeNameEnd);
        Type type = GraphTypeByName(name);
        if (type == null)
        {
            Debug.LogError(GameLiterals.GraphTypeUnknownStart + name + GameLiterals.GraphTypeNameEnd);
            return null;
        }
        return InstantiateGraph(type);
    }

    public NavGraph InstantiateGraph(Type type)
    {
        NavGraph graph = (NavGraph)Activator.CreateInstance(type);
        graph.pathFinder = PathFinder.current;
        return graph;
    }

    public NavGraph AddGraphByName(string name)
    {
        Type type = GraphTypeByName(name);
        if (type == null)
        {
            Debug.LogError(GameLiterals.GraphTypeUnknownStart + name + GameLiterals.GraphTypeNameEnd);
            return null;
        }
        NavGraph graph = InstantiateGraph(type);
        AppendGraph(graph);
        return graph;
    }

    public NavGraph AddGraphOfType(Type type)
    {
        if (graphTypes != null)
        {
            for (int i = 0; i < graphTypes.Length; i++)
            {
                if (graphTypes[i] == type)
                {
                    NavGraph graph = InstantiateGraph(type);
                    AppendGraph(graph);
                    return graph;
                }
            }
        }
        int known = graphTypes != null ? graphTypes.Length : 0;
        Debug.LogError(GameLiterals.GraphAddUnknownStart + type + GameLiterals.GraphAddUnknownMiddle +
                       known.ToString(CultureInfo.InvariantCulture) + GameLiterals.GraphAddUnknownEnd);
        return null;
    }

    public void AppendGraph(NavGraph graph)
    {
        NavGraph[] old = graphs ?? new NavGraph[0];
        NavGraph[] grown = new NavGraph[old.Length + 1];
        Array.Copy(old, grown, old.Length);
        grown[old.Length] = graph;
        graphs = grown;
    }

    // Takes the graph out of the array and releases its nodes once no search is running.
    public void DropGraph(NavGraph graph)
    {
        NavGraph[] old = graphs;
        if (old == null)
            return;
        int at = Array.IndexOf(old, graph);
        if (at < 0)
            return;
        NavGraph[] shrunk = new NavGraph[old.Length - 1];
        Array.Copy(old, 0, shrunk, 0, at);
        Array.Copy(old, at + 1, shrunk, at, old.Length - at - 1);
        graphs = shrunk;
        graph.ScheduleRelease();
    }

    // --- Lookups ---

    public PathFinder Owner()
    {
        return PathFinder.current;
    }

    public static NavGraph GetGraphOfNode(PathNode node)
    {
        if (node == null)
            return null;
        // A plain reference test: the finder clears current when it is torn down, and this runs
        // for every clamp and modifier step, where the engine's object test is a call into the
        // engine each time.
        PathFinder finder = PathFinder.current;
        if (ReferenceEquals(finder, null) || finder.graphStore == null)
            return null;
        NavGraph[] all = finder.graphStore.graphs;
        if (all == null)
            return null;
        int index = node.graphIndex;
        return index < all.Length ? all[index] : null;
    }

    public PathNode NodeAt(int graphIndex, int nodeIndex)
    {
        return NodeAtIn(graphIndex, nodeIndex, graphs);
    }

    public PathNode NodeAtIn(int graphIndex, int nodeIndex, NavGraph[] array)
    {
        if (array == null)
            return null;
        if (graphIndex < 0 || graphIndex >= array.Length)
        {
            LogIndexOutOfRange(GameLiterals.GraphIndexOutOfRange, graphIndex, array.Length - 1);
            return null;
        }
        NavGraph graph = array[graphIndex];
        PathNode[] nodes = graph != null ? graph.nodeArray : null;
        if (nodes == null)
            return null;
        if (nodeIndex < 0 || nodeIndex >= nodes.Length)
        {
            LogIndexOutOfRange(GameLiterals.NodeIndexOutOfRange, nodeIndex, nodes.Length - 1);
            return null;
        }
        return nodes[nodeIndex];
    }

    static void LogIndexOutOfRange(string lead, int index, int highest)
    {
        Debug.LogError(lead + index.ToString(CultureInfo.InvariantCulture) + GameLiterals.IndexRangeMiddle +
                       highest.ToString(CultureInfo.InvariantCulture) + GameLiterals.IndexRangeEnd);
    }

    // The first graph of exactly this type (a derived type does not match).
    public NavGraph FirstGraphOfType(Type type)
    {
        NavGraph[] all = graphs;
        if (all == null)
            return null;
        for (int i = 0; i < all.Length; i++)
            if (all[i] != null && all[i].GetType() == type)
                return all[i];
        return null;
    }

    // The lazy sequences read graphs again at every step, so a graph appended after the
    // sequence was made (or while it runs) is seen. As iterators they enumerate a fresh copy on a
    // second enumeration and refuse a reset.
    public IEnumerable<NavGraph> EachGraphOfType(Type type)
    {
        for (int i = 0; ; i++)
        {
            NavGraph[] all = graphs;
            if (all == null || i >= all.Length)
                yield break;
            if (all[i] != null && all[i].GetType() == type)
                yield return all[i];
        }
    }

    public IEnumerable<NavGraph> EachUpdatableGraph()
    {
        for (int i = 0; ; i++)
        {
            NavGraph[] all = graphs;
            if (all == null || i >= all.Length)
                yield break;
            if (all[i] is IRegionUpdatable)
                yield return all[i];
        }
    }

    public IEnumerable<NavGraph> EachLineTestGraph()
    {
        for (int i = 0; ; i++)
        {
            NavGraph[] all = graphs;
            if (all == null || i >= all.Length)
                yield break;
            if (all[i] is ILineTestable)
                yield return all[i];
        }
    }

    public int IndexOfGraph(NavGraph graph)
    {
        NavGraph[] all = graphs;
        if (all != null)
            for (int i = 0; i < all.Length; i++)
                if (all[i] == graph)
                    return i;
        Debug.LogError(GameLiterals.GraphNotInStore);
        return -1;
    }

    public int IndexOfGraphId(Guid id)
    {
        NavGraph[] all = graphs;
        if (all == null)
            return -1;
        for (int i = 0; i < all.Length; i++)
        {
            if (all[i] == null)
            {
                WarnNullEntry(i);
                continue;
            }
            if (all[i].GraphId == id)
                return i;
        }
        return -1;
    }

    public NavGraph GraphById(Guid id)
    {
        int index = IndexOfGraphId(id);
        return index >= 0 ? graphs[index] : null;
    }

    static void WarnNullEntry(int index)
    {
        Debug.LogWarning(GameLiterals.GraphEntryNullStart + index.ToString(CultureInfo.InvariantCulture) +
                         GameLiterals.GraphEntryNullEnd);
    }
}
