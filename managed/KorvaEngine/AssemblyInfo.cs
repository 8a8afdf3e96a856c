// The GUI's tests and benchmarks, and the missions' benchmark of the tactical map's GUI pass, reach
// the clip stack and the other internal classes they drive.
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("GUITests")]
[assembly: InternalsVisibleTo("GUIBench")]
[assembly: InternalsVisibleTo("MissionsBench")]
