// The GUI's tests and benchmarks reach the clip stack and the other internal classes they drive.
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("GUITests")]
[assembly: InternalsVisibleTo("GUIBench")]
