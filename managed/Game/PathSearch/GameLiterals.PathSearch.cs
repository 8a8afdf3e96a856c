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

    // Graphs (the base of every graph type).
    public const string GraphCannotScan = "This graph type cannot be scanned: ";
    public const string GraphNodesReleased = "Released the nodes of a graph";
    public const string GraphNoSuitableNode = "This graph type cannot search for a suitable node: ";

    // The path finder's serializer preparation logs.
    public const string PathFinderBusyWhileSerializing = "Graphs are serialized while a path processor is running";
    public const string SerializerPrepared = "Prepared the graph serializer in ";
    public const string SerializerMade = "Made the graph serializer in ";
    public const string SecondsSuffix = " s";
    public const string NoPathFinderPrefix = "[path finder] ";

    // Graph store: the graph types, graphs and lookups.
    public const string GraphTypesFoundStart = "Found ";
    public const string GraphTypesFoundEnd = " graph types";
    public const string GraphCreatingStart = "Creating a graph of type \"";
    public const string GraphTypeNameEnd = "\"";
    public const string GraphTypeUnknownStart = "No graph type is named \"";
    public const string GraphAddUnknownStart = "Cannot add a graph: no graph type ";
    public const string GraphAddUnknownMiddle = " among the ";
    public const string GraphAddUnknownEnd = " known graph types";
    public const string GraphIndexOutOfRange = "Graph index ";
    public const string NodeIndexOutOfRange = "Node index ";
    public const string IndexRangeMiddle = " is out of range (0 to ";
    public const string IndexRangeEnd = Int3TextClose;
    public const string GraphNotInStore = "The graph is not in the path finder's graph array";
    public const string GraphEntryNullStart = "Graph entry ";
    public const string GraphEntryNullEnd = " is null and was skipped";

    // Graph store: loading and saving.
    public const string StartupCacheMissing = "No start-up cache of graphs to load";
    public const string GraphsSavedStart = "Saved the graphs: ";
    public const string GraphsNothingToLoad = "No graph data to load";
    public const string GraphsLoading = "Loading the graphs";
    public const string GraphsLoadedStart = "Loaded the graphs in ";
    public const string GraphsLoadedEnd = " ms";
    public const string MillisecondsFormat = "0.00";
    public const string GraphsOpenFailedStart = "Could not open the graph data (status ";
    public const string GraphsOpenFailedEnd = Int3TextClose;
    public const string GraphCountsDifferStart = "The graph data holds two different graph counts (";
    public const string GraphCountsDifferMiddle = " and ";
    public const string GraphCountsDifferEnd = Int3TextClose;
    public const string GraphSettingsMissingStart = "The settings of graph ";
    public const string GraphSettingsMissingEnd = " are missing from the graph data";
    public const string GraphAnchorCount = "Anchors in the graph data: ";
    public const string GraphAnchorListEntry = "  anchor ";
    public const string GraphTypeNotCreatedStart = "Could not create a graph of the stored type \"";
    public const string GraphsLoadFailed = "Loading the graphs failed, nothing was loaded: ";

    // Graph data: anchor names and separators (the same in writing and reading).
    public const string AnchorGraphSettings = "graph";
    public const string AnchorGraphNodes = "nodes";
    public const string AnchorNodeSection = "_nodes";
    public const string AnchorHeader = "header";
    public const string AnchorNodeDataStart = "node_data";
    public const string AnchorNodeDataEnd = "node_data_end";
    public const string AnchorUserLinks = "user_links";
    public const string KeySeparator = ":";
    public const string NestedSeparator = ".";
    public const string HierarchySeparator = "/";

    // Graph serializer logs.
    public const string SerializerNoAnchors = "The graph data has no anchors to write";
    public const string SerializerNoHeader = "The graph data has no header";
    public const string SerializerBadVersion = "The graph data's format version cannot be read";
    public const string SerializerBadVersionError = "Unreadable graph data version";
    public const string SerializerNewerVersion = "The graph data was written by a newer format (";
    public const string SerializerOlderVersion = "The graph data was written by an older format (";
    public const string SerializerVersionMiddle = ") than this one (";
    public const string SerializerVersionEnd = Int3TextClose;
    public const string SerializerNotPersistent = "The graph does not save its settings and nodes: ";
    public const string SerializerNotReadable = "The graph does not load its settings and nodes: ";
    public const string SerializerNodeDataAt = "Node data starts at byte ";
    public const string SerializerNodesReadStart = "Reading ";
    public const string SerializerNodesReadEnd = " nodes";
    public const string SerializerNodeDataMissing = "The graph data lacks a node data anchor";
    public const string SerializerTooManyLinks =
        "A node has more links than the graph data can hold (255); its links were not saved";
    public const string SerializerRunStart = "A run of ";
    public const string SerializerRunEndsAt = " nodes ends at ";
    public const string SerializerRunSeparator = " of ";
    public const string SerializerRunNodes = " nodes, starting at ";
    public const string SerializerEngineObject = "Engine objects are saved as object references, not as settings";
    public const string SerializerUnsupportedStart = "Settings of this type cannot be saved: ";
    public const string SerializerUnreadableStart = "Settings of this type cannot be read: ";
    public const string SerializerTypeEnd = GraphTypeNameEnd;
    public const string SettingMissingStart = "The graph data has no setting \"";
    public const string SettingMissingMiddle = "\"; using ";
    public const string SettingMissingNone = "its default";
    public const string SettingMissingEnd = GraphCountsDifferEnd;
    public const string SettingNotStoredStart = "The setting \"";
    public const string SettingNotStoredEnd = "\" could not be saved; using its fallback";
    public const string ObjectRefMissingEnd = "\"; using the fallback object";
    public const string SerializerCountTooLarge = "The graph data holds a count beyond its size: ";

    // The path finder: start-up, scan, areas and teardown.
    public const string ScanPreProcessing = "Preparing the scan";
    public const string ScanGraphLabelStart = "Scanning graph ";
    public const string ScanGraphLabelMiddle = " of ";
    public const string ScanGraphPreScanSuffix = " (before its scan)";
    public const string ScanGraphScannedSuffix = " (scanned)";
    public const string ScanGraphPostScanSuffix = " (after its scan)";
    public const string ScanPostProcessing = "Finishing the graphs";
    public const string ScanLinking = "Applying the user links";
    public const string ScanAreas = "Numbering the areas";
    public const string ScanFinishing = "Finishing the scan";
    public const string ScanTimeStart = "Scanned the graphs in ";
    public const string ScanTimeFormat = "0.0";
    public const string ScanTimeEnd = GraphsLoadedEnd;
    public const string AreasGraphWithoutNodesStart = "Graph ";
    public const string AreasGraphWithoutNodesEnd = " has no nodes to number";
    public const string AreasTooMany = "More than 255 areas: the remaining walkable nodes keep area 0";
    public const string AreaTooHigh = "An area number above 255 cannot be given";
    public const string AreaNegative = "A negative area number cannot be given";
    public const string AreasSmallMiddle = " small regions (below ";
    public const string AreasSmallEnd = " nodes) share one area";
    public const string TeardownStart = "Shutting the path finder down";
    public const string TeardownWorkerStuck = "The path search thread did not end in time and was stopped";
    public const string TeardownProcessorStopped = "Path processing stopped";
    public const string TeardownGraphsReleased = "Released the graphs";
    public const string TeardownPathsFailed = "Failed the queued paths";
    public const string PathFinderShuttingDown = "The path finder is shutting down";

    // The search clock: the environment variable a player or test host whose frames run on the
    // virtual clock sets to "1".
    public const string VirtualTimeVariable = "KORVA_VIRTUAL_TIME";

    // The path queue.
    public const string QueueNoPathFinder = "No path finder is active: the path was not queued";
    public const string QueueNoGraphs = "The path finder has no graphs to search";
    public const string QueueFirstPath = "The first path is queued";
    public const string QueueProcessorStarted = "Path processing started";
    public const string QueueHeadWithoutSuccessor = "The path queue's finished head has no successor";
    public const string QueueRanPastEnd = "Path processing ran past the end of the queue";
    public const string QueueAlreadyDelivered = " (this path was queued again after it was answered)";
    public const string RecycleNoPathFinder = "No path finder is active to take a path from";
    public const string QueueWorkerIdle = "The path search thread ends: no path for 500 ms";
    public const string QueueReturnWithoutWorker =
        "Worker results are returned only when paths are searched on the worker thread";
}

// The texts of a path's search and of its result log.
public static partial class GameLiterals
{
    public const string PathNoGraphs = "There are no graphs to search. ";
    public const string PathNoNodesStart = "No node near the start or the end (start: ";
    public const string PathNoNodesMiddle = ", end: ";
    public const string PathMessageEnd = GraphCountsDifferEnd;
    public const string PathNotWalkable = "The node at the start or the end is not walkable";
    public const string PathUnreachableStart = "The end cannot be reached from the start (areas ";
    public const string PathUnreachableMiddle = " and ";
    public const string PathStartOpenedNothing = "The start node has no walkable neighbour";
    public const string PathOpenListEmpty = "The search ran out of nodes before reaching the end";
    public const string PathTooLong = "The path has more than 1024 nodes";
    public const string PathIdsReset = "Search ids ran out: every node's search id was cleared";
    public const string PathNoGraphsToReset = "No graphs to clear the search ids of";
    public const string PathFailedHeading = "Path failed";
    public const string PathCompletedHeading = "Path completed";
    public const string PathTimeLabel = ", time (ms) ";
    public const string PathNumberFormat = "0.00";
    public const string PathDetailedNumberFormat = "0.0000";
    public const string PathExpandedLabel = ", nodes searched ";
    public const string PathLengthLabel = ", length ";
    public const string PathNullWord = "null";
    public const string PathStepsLabel = ", steps ";
    public const string PathEndNodeHeading = "\nEnd node";
    public const string PathStartNodeHeading = "\nStart node";
    public const string PathGLabel = " G ";
    public const string PathHLabel = " H ";
    public const string PathFLabel = " F ";
    public const string PathPointLabel = " point ";
    public const string PathGraphLabel = " graph ";
    public const string PathOpenListLabel = "\nOpen list entries ";
    public const string PathErrorLabel = "\nError: ";
    public const string PathSearchNumberLabel = "\nSearch id ";

    // The multi-goal path's own messages and result labels.
    public const string MultiPathNoTargets = "A multi-goal path was requested without targets. ";
    public const string MultiPathNoWalkableTarget = "No target of the multi-goal path is on a walkable node";
    public const string MultiPathNoReachableTarget = "No target of the multi-goal path can be reached from the start";
    public const string MultiPathWrongPath =
        "A multi-goal path's target marks were to be cleared after the search of another path";
    public const string MultiPathLengthLabel = ", last path's length ";
    public const string MultiPathPathsLabel = "\nPaths (";
    public const string MultiPathPathsEnd = ")";
    public const string MultiPathHeading = "\nPath ";
    public const string MultiPathFoundLabel = " found ";

    // The path requester and the modifier chain.
    public const string RequestCancelled = "Cancelled by a newer path request of ";
    public const string MultiRequestCancelled = "Cancelled by a newer multi-goal path request";
    public const string ModifierChainStart = "The path modifier chain stops: what ";
    public const string ModifierChainNoPrevious = "the search";
    public const string ModifierChainMiddle = " leaves cannot feed ";
    public const string ModifierChainEnd = "";
    public const string ModifierCannotConvertStart = "Path data cannot be converted from ";
    public const string ModifierCannotConvertMiddle = " to ";
    public const string ModifierNoConversionStart = "No conversion of path data from ";
    public const string ModifierNoConversionNumber = " #";
    public const string ModifierNoConversionMiddle = " to ";
    public const string ModifierNoConversionEnd = " is known";
    // The collision tester's saved settings.
    public const string TesterObstacleLayersKey = "obstacleLayers";
    public const string TesterShapeDiameterKey = "shapeDiameter";
    public const string TesterShapeHeightKey = "shapeHeight";
    public const string TesterShapeKey = "shape";
    public const string TesterRayModeKey = "rayMode";
    public const string TesterGroundLayersKey = "groundLayers";
    public const string TesterProbeHeightKey = "groundProbeHeight";
    public const string TesterProbeDiameterKey = "thickProbeDiameter";
    public const string TesterThickProbeKey = "thickProbe";
    public const string TesterObstacleCheckKey = "obstacleCheck";
    public const string TesterGroundCheckKey = "groundCheck";
    public const string TesterBlockWithoutGroundKey = "blockWithoutGround";

    // The grid graph: its errors and warnings and its saved settings.
    public const string GridTooLarge = "One side of the grid graph has more than 1024 cells; the grid was not scanned";
    public const string GridUpdateWithoutNodes = "The grid graph has no nodes to update; scan it first";
    public const string GridNodeOfWrongType =
        "A loaded node of the grid graph is not a grid node; its cells were not read";
    public const string GridNodeCountMismatch =
        "The grid graph's saved cell counts do not match its saved node count; no nodes were loaded";
    public const string GridTextureUnreadable = "The grid graph's texture cannot be read: ";
    public const string GridRequestedSizeKey = "requestedSize";
    public const string GridCornerCuttingKey = "allowCornerCutting";
    public const string GridNeighbourModeKey = "neighbourMode";
    public const string GridCenterKey = "gridCenter";
    public const string GridRotationKey = "gridRotation";
    public const string GridCellSizeKey = "cellSize";
    public const string GridCollisionKey = "collisionTester";
    public const string GridClimbLimitKey = "climbLimit";
    public const string GridClimbAxisKey = "climbAxis";
    public const string GridSlopeLimitKey = "slopeLimit";
    public const string GridErosionKey = "erosionPasses";
    public const string GridAngleCostEnabledKey = "angleCostEnabled";
    public const string GridAngleCostFactorKey = "angleCostFactor";
    public const string GridHeightCostEnabledKey = "heightCostEnabled";
    public const string GridHeightCostOffsetKey = "heightCostOffset";
    public const string GridHeightCostFactorKey = "heightCostFactor";
    public const string GridCellAspectKey = "cellAspect";
    public const string GridTextureSettingsKey = "textureSettings";

    // The grid's texture settings.
    public const string GridTextureKey = "sourceTexture";
    public const string GridTextureEnabledKey = "enabled";
    public const string GridTextureFactorPrefix = "channelFactor";
    public const string GridTextureRolePrefix = "channelRole";

    // The point graph's saved settings (its sphere-cast switch shares the tester's thick-probe key).
    public const string PointRootKey = "rootTransform";
    public const string PointMaxDistanceKey = "maxLinkDistance";
    public const string PointAxisLimitsKey = "axisLimits";
    public const string PointMaskKey = "raycastMask";
    public const string PointSphereRadiusKey = "sphereCastRadius";
    public const string PointTagKey = "nodeTag";
    public const string PointDescendantsKey = "includeDescendants";

    // The update area on a moving collider.
    public const string UpdateAreaWithoutCollider = "GraphUpdateArea needs a collider on its object";
    public const string UpdateAreaNotWatching =
        "GraphUpdateArea does not watch its bounds: no collider or no active path finder";

    // The mesh graph.
    public const string MeshCornerOutOfRange = "A triangle node has corners 0, 1 and 2 only";
    public const string MeshNotTriangleGraph = "Triangle nodes can only be built for a triangle graph";
    public const string MeshDuplicateTrianglesStart = "The mesh lists triangles twice: ";
    public const string MeshDuplicateTrianglesEnd = " duplicate pairs, left unlinked";
    public const string MeshGraphWithoutNodes = "The mesh graph has no nodes; scan it first";
}

// The path-following behaviours and movement clamps.
public static partial class GameLiterals
{
    public const string ClampRescanned = "The graphs were scanned again: the clamp finds its triangle anew";
    public const string ClampWithoutController =
        "The clamp moves its object with a character controller, and the object has none";
    public const string MoverCannotMove =
        "The path mover has neither a mesh clamp nor a character controller and does not move: ";
}
