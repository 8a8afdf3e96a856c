// The GUI's tests reach the clip stack and the other internal classes they drive.
using System.Runtime.CompilerServices;

[assembly: InternalsVisibleTo("GUITests")]
