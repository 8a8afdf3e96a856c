// The GUI's tests and benchmarks, and the missions' benchmark of the tactical map's GUI pass, reach
// the clip stack and the other internal classes they drive; the game's JPEG encoder reads the
// format a script made a texture with.
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("Assembly-CSharp")]
[assembly: InternalsVisibleTo("GUITests")]
[assembly: InternalsVisibleTo("GUIBench")]
[assembly: InternalsVisibleTo("MissionsBench")]
