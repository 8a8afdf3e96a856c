// A level description as korva-mkdata reads it, reduced to what the literals test compares: the
// declared tags and layers, and the objects with their hierarchy paths, tags and layers.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace GameTests.Levels
{
    public class LevelDescription
    {
        public class SceneObject
        {
            public string name;
            public string path;  // names from the root, joined by '/'
            public string tag;
            public string layer;
        }

        public readonly List<string> tags = new List<string>();
        public readonly Dictionary<string, int> layers = new Dictionary<string, int>();
        public readonly Dictionary<string, SceneObject> objects = new Dictionary<string, SceneObject>();

        public static string PathOf(string fileName)
        {
            string folder = Environment.GetEnvironmentVariable("KORVA_LEVEL_DESCRIPTIONS");
            if (string.IsNullOrEmpty(folder))
                throw new InvalidOperationException("KORVA_LEVEL_DESCRIPTIONS names no folder");
            return Path.Combine(folder, fileName);
        }

        // Only level 0's objects are kept (the description's first level).
        public static LevelDescription Read(string path)
        {
            var description = new LevelDescription();
            int level = -1;
            foreach (string line in File.ReadAllLines(path))
            {
                List<string> t = Tokens(line);
                if (t.Count == 0) continue;
                if (t[0] == "level") { ++level; continue; }
                if (t[0] == "tag" && t.Count == 2) description.tags.Add(t[1]);
                else if (t[0] == "layer" && t.Count == 3) description.layers[t[2]] = int.Parse(t[1]);
                else if (level == 0 && t[0] == "object") description.AddObject(t);
                else if (level == 0 && t[0] == "set") description.Set(t);
            }
            return description;
        }

        void AddObject(List<string> t)
        {
            var o = new SceneObject { name = t[1], path = t[1] };
            int parent = t.IndexOf("parent");
            if (parent > 0) o.path = objects[t[parent + 1]].path + "/" + o.name;
            objects[o.name] = o;
        }

        void Set(List<string> t)
        {
            SceneObject o = objects[t[1]];
            for (int i = 2; i < t.Count; ++i)
            {
                if (t[i].StartsWith("tag=")) o.tag = t[i].Substring(4);
                else if (t[i].StartsWith("layer=")) o.layer = t[i].Substring(6);
            }
        }

        // Words split at blanks, "quoted text" kept whole, a '#' outside quotes ending the line.
        static List<string> Tokens(string line)
        {
            var tokens = new List<string>();
            var word = new StringBuilder();
            bool quoted = false, any = false;
            foreach (char c in line)
            {
                if (c == '"') { quoted = !quoted; any = true; continue; }
                if (!quoted && c == '#') break;
                if (!quoted && char.IsWhiteSpace(c))
                {
                    if (any) tokens.Add(word.ToString());
                    word.Length = 0;
                    any = false;
                    continue;
                }
                word.Append(c);
                any = true;
            }
            if (any) tokens.Add(word.ToString());
            return tokens;
        }
    }
}
