// The sprite toolkit and the tween library.
using System.Reflection;

[assembly: AssemblyTitle("Assembly-CSharp-firstpass")]
[assembly: AssemblyVersion("1.0.0.0")]
