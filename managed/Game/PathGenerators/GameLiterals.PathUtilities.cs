// The texts of the path search's utilities: the profilers' reports and messages, the Huffman
// coder, the OBJ mesh reader and the debug meshes.
public static partial class GameLiterals
{
    // Timer reports: "Path timings\n  Search took 12.5 ms, 3 calls, average 4.17 ms per call\n
    // Measured for 2.5 s". The slot report's total format and the named report's average format
    // are the byte counts' number format.
    public const string ProfileHeader = "Path timings";
    public const string ProfileLineLead = "\n  ";
    public const string ProfileTookLabel = " took ";
    public const string ProfileSlotTookLabel = ": ";
    public const string ProfileTotalFormat = "0.0";
    public const string ProfileSlotTotalFormat = ByteCountNumberFormat;
    public const string ProfileCountLabel = " ms, ";
    public const string ProfileCallsLabel = " call";
    public const string ProfilePluralSuffix = "s";
    public const string ProfileAverageLabel = ", average ";
    public const string ProfileSlotAverageLabel = ", mean ";
    public const string ProfileAverageFormat = ByteCountNumberFormat;
    public const string ProfileSlotAverageFormat = "0.000";
    public const string ProfilePerCallSuffix = " ms per call";
    public const string ProfileFooterLabel = "\nMeasured for ";
    public const string ProfileSecondsFormat = "0.0";
    public const string ProfileSecondsSuffix = SecondsSuffix;
    // "The profiler has no timer (Search)"
    public const string ProfileNoTimer = "The profiler has no timer (";

    // Byte counters: "Saved sizes\nnodes: 1.5 kB\n".
    public const string SizeHeader = "Saved sizes\n";
    public const string SizeSeparator = ": ";
    public const string SizeLineEnd = "\n";
    public const string SizeAlreadyOpen = "The byte counter was begun again before its end (";
    public const string SizeUnknownCounter = "There is no byte counter (";
    public const string SizeNotOpen = "The byte counter was ended without a begin (";

    // The Huffman coder.
    public const string HuffmanBuildingTree = "Building the Huffman tree";
    // Symbol, code in binary digits, code length.
    public const string HuffmanCodeLine = "{0}: {1} ({2} bits)\n";
    public const string HuffmanCodeTooLong =
        "The data's Huffman codes would be longer than 31 bits; it cannot be coded";
    public const string HuffmanBlockTooShort = "The Huffman block is shorter than its header and code table";
    public const string HuffmanBadLength = "The Huffman block's length does not fit its packed bits";
    public const string HuffmanBadMarker = "The Huffman block has no marker after its code table";
    public const string HuffmanBadBits = "The Huffman block's packed bits do not decode to its length";

    // The OBJ mesh reader: "No mesh file at \"path\"", "Mesh file \"path\", line 7: ...".
    public const string MeshFileMissing = "No mesh file at \"";
    public const string MeshFileEnd = "\"";
    public const string MeshFileErrorStart = "Mesh file \"";
    public const string MeshFileErrorLine = "\", line ";
    public const string MeshFileBadNumber = ": not a number: ";
    public const string MeshFileBadFace =
        ": a face needs three vertex references of the forms v, v/vt, v//vn or v/vt/vn";
    public const string MeshFileBadIndex = ": a face refers to a record the file does not have: ";
    // The mesh graph's: "No mesh was read from \"path\"".
    public const string MeshSourceUnreadable = "No mesh was read from \"";

    // The debug meshes.
    public const string DebugColumnsMismatch = "Columns need as many tops, bottoms and colours";
    public const string DebugMeshObjectTitle = "Debug mesh";
    public const string DebugColumnMeshTitle = "Debug columns";

    // The voxel stopwatches: "Rasterise took 12.50 ms".
    public const string VoxelTimerTook = " took ";
    public const string VoxelTimerMs = " ms";
    public const string VoxelTimerFormat = "0.00";

    // The voxel generator.
    public const string VoxelLayerTooLarge =
        "A voxel column holds more than 63 open spans: links to the higher ones were dropped";
    public const string VoxelErosionRadiusTooLarge =
        "The erosion radius is above 255, more than the distance field reaches";
    // "A hole contour has no outline of its region to merge into (3)"; "No merge points between
    // the hole contour (3) and the outline (1)".
    public const string VoxelWalkError = "A voxel outline or its triangulation found no way on; it was ended early";
    public const string VoxelHoleWithoutOutline = "A hole contour has no outline of its region to merge into (";
    public const string VoxelContourMessageEnd = ")";
    public const string VoxelMergingHole = "Merging a hole contour into the outline of its region";
    public const string VoxelNoMergePoints = "No merge points between the hole contour (";
    public const string VoxelMergeFailed = "The merge failed of the hole contour (";
    public const string VoxelMergeMiddle = ") and the outline (";
    public const string VoxelTooManyVertices =
        "The voxel contours hold 65534 or more vertices, more than a mesh can index";

    // The recast graph. Its slope key is the grid graph's, its layer mask key the point graph's.
    public const string RecastScanDisabled = "This recast graph's scanning is switched off; the graph is left empty";
    public const string RecastNoGeometry = "The recast graph found no mesh on its layers and no terrain to scan";
    public const string RecastStreamingFolder = "/recast";
    public const string RecastContourToleranceKey = "contourTolerance";
    public const string RecastCellSizeKey = "voxelCellSize";
    public const string RecastCellHeightKey = "voxelCellHeight";
    public const string RecastAgentHeightKey = "agentHeight";
    public const string RecastStepHeightKey = "stepHeight";
    public const string RecastMaxSlopeKey = GridSlopeLimitKey;
    public const string RecastMaxEdgeLengthKey = "maxEdgeLength";
    public const string RecastBoxCentreKey = "boxCentre";
    public const string RecastBoxSizeKey = "boxSize";
    public const string RecastMaskKey = PointMaskKey;
    public const string RecastTriangleOutlinesKey = "drawTriangleOutlines";
    public const string RecastKeepLowSpansKey = "keepLowSpans";
    public const string RecastSpareIntKey = "spareInt";
    public const string RecastAgentRadiusKey = "agentRadius";
    public const string RecastScanDisabledKey = "scanDisabled";
}
