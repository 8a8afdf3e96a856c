// The game's scripts.
using System.Reflection;

[assembly: AssemblyTitle("Assembly-CSharp")]
[assembly: AssemblyVersion("1.0.0.0")]
