// The colour property names of colour tweens against the colour properties that the project's
// shaders declare (korva-mkdata's shader texts and its sample shader files).
using System;
using System.Collections.Generic;
using System.IO;
using System.Text.RegularExpressions;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ColorPropertyTests
    {
        // A property line such as _Color ("Main Color", Color), quotes escaped or not.
        static readonly Regex kColorProperty = new Regex(@"(_\w+)\s*\(\\?""[^""\\]*\\?""\s*,\s*Color\s*\)");

        [Test]
        public void EveryColourPropertyNameIsOneTheShadersDeclare()
        {
            string folders = Environment.GetEnvironmentVariable("KORVA_SHADER_SOURCES");
            Assert.IsNotNull(folders, "KORVA_SHADER_SOURCES names the shader sources");
            var declared = new HashSet<string>();
            var files = new List<string>();
            // The shader texts and the authoring tool's built-in shaders lie in folders of their own.
            foreach (string folder in folders.Split(Path.PathSeparator))
            {
                files.AddRange(Directory.GetFiles(folder, "*.shader", SearchOption.AllDirectories));
                files.AddRange(Directory.GetFiles(folder, "*.cpp"));
            }
            foreach (string file in files)
                foreach (Match match in kColorProperty.Matches(File.ReadAllText(file)))
                    declared.Add(match.Groups[1].Value);
            Assert.IsTrue(declared.Contains("_Color"), string.Join(", ", new List<string>(declared).ToArray()));
            var names = new HashSet<string>(Enum.GetNames(typeof(Tween.ColorProperty)));
            Assert.IsTrue(names.SetEquals(declared),
                          "declared: " + string.Join(", ", new List<string>(declared).ToArray()));
            Assert.AreEqual("_Color", ((Tween.ColorProperty)0).ToString());
        }
    }
}
