// Image effects and the touch, camera and character controls.
using System.Reflection;

[assembly: AssemblyTitle("Assembly-KorvaScript-firstpass")]
[assembly: AssemblyVersion("1.0.0.0")]
