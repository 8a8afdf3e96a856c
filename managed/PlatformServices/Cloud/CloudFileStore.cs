// Named files in the iCloud container when the document store was available at the first use,
// else in the local documents folder. Names are plain file names within that folder: a rooted
// name, a separator or ".." is refused, so no caller can reach outside it.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using KorvaEngine;
using PlatformServices;

public static class CloudFileStore
{
    // Files under one root folder, each replaced whole: written beside itself and moved over the
    // old one, so a failed write leaves the old file as it was.
    public class LocalFileBackend
    {
        public readonly string root;

        public LocalFileBackend(string root)
        {
            this.root = root;
        }

        public string PathOf(string name)
        {
            if (string.IsNullOrEmpty(name) || Path.IsPathRooted(name) || name.Contains("..") ||
                name.IndexOf('/') >= 0 || name.IndexOf('\\') >= 0 || name.IndexOf('\0') >= 0)
                throw new ArgumentException(string.Format(GameLiterals.CloudFileNameRefused, name));
            return Path.Combine(root, name);
        }

        public virtual bool WriteBytes(string name, byte[] bytes)
        {
            WriteReplacing(PathOf(name), bytes);
            return true;
        }

        public virtual bool WriteText(string name, string text)
        {
            return WriteBytes(name, new UTF8Encoding(false).GetBytes(text));
        }

        public bool Exists(string name) { return File.Exists(PathOf(name)); }

        public bool Delete(string name)
        {
            string path = PathOf(name);
            if (File.Exists(path)) File.Delete(path);
            return true;
        }

        public byte[] ReadBytes(string name)
        {
            string path = PathOf(name);
            return File.Exists(path) ? File.ReadAllBytes(path) : null;
        }

        public string ReadText(string name)
        {
            string path = PathOf(name);
            return File.Exists(path) ? File.ReadAllText(path, Encoding.UTF8) : null;
        }

        public List<string> GetFiles()
        {
            return new List<string>(Directory.GetFiles(root));
        }
    }

    // Files already in the container are written there; a new one is written to the local
    // documents folder and moved into the container by the service.
    public class CloudFileBackend : LocalFileBackend
    {
        public CloudFileBackend(string root) : base(root) {}

        public override bool WriteBytes(string name, byte[] bytes)
        {
            if (Exists(name)) return base.WriteBytes(name, bytes);
            new LocalFileBackend(Application.persistentDataPath).WriteBytes(name, bytes);
            return iCloudBinding.AddFile(name);
        }

        public override bool WriteText(string name, string text)
        {
            return WriteBytes(name, new UTF8Encoding(false).GetBytes(text));
        }
    }

    static LocalFileBackend backend;

    static LocalFileBackend Backend
    {
        get
        {
            if (backend == null)
            {
                if (CloudKeyValueStore.IsDocumentStoreAvailable())
                    backend = new CloudFileBackend(iCloudBinding.DocumentsDirectory());
                else backend = new LocalFileBackend(Application.persistentDataPath);
            }
            return backend;
        }
    }

    public static bool usesCloud
    {
        get { return Backend is CloudFileBackend; }
    }

    public static string root
    {
        get { return Backend.root; }
    }

    // The temporary file a write of path goes through, one for each process: two players saving
    // into one folder at once would otherwise write into the same temporary file, and the one
    // that renamed it first could leave the other's half-written or empty bytes as the save.
    public static string TemporaryPathOf(string path)
    {
        if (processId == 0) processId = System.Diagnostics.Process.GetCurrentProcess().Id;
        return path + ".writing-" + processId;
    }

    static int processId;

    public static bool Exists(string name) { return Backend.Exists(name); }
    public static bool Delete(string name) { return Backend.Delete(name); }
    public static bool WriteBytes(string name, byte[] bytes) { return Backend.WriteBytes(name, bytes); }
    public static bool WriteText(string name, string text) { return Backend.WriteText(name, text); }
    public static byte[] ReadBytes(string name) { return Backend.ReadBytes(name); }
    public static string ReadText(string name) { return Backend.ReadText(name); }
    public static List<string> GetFiles() { return Backend.GetFiles(); }

    // The bytes at path, replaced whole: a temporary file beside it, flushed to the disk, then
    // renamed over it. A failure leaves the old file and removes the temporary one.
    public static void WriteReplacing(string path, byte[] bytes)
    {
        string temporary = TemporaryPathOf(path);
        try
        {
            using (FileStream stream = new FileStream(temporary, FileMode.Create, FileAccess.Write, FileShare.None))
            {
                stream.Write(bytes, 0, bytes.Length);
                stream.Flush(true);
            }
            if (File.Exists(path)) File.Replace(temporary, path, null);
            else File.Move(temporary, path);
        }
        catch (Exception)
        {
            if (File.Exists(temporary)) File.Delete(temporary);
            throw;
        }
        RemoveStaleTemporaries(path);
    }

    // The temporary files of path that writers killed while writing left behind; one whose
    // process still runs is its own. (".writing" alone is the name all processes once shared.)
    static void RemoveStaleTemporaries(string path)
    {
        string prefix = Path.GetFileName(path) + ".writing";
        try
        {
            foreach (string file in Directory.GetFiles(Path.GetDirectoryName(path), prefix + "*"))
            {
                string suffix = Path.GetFileName(file).Substring(prefix.Length);
                int id;
                bool stale = suffix.Length == 0 ||
                             (suffix[0] == '-' && int.TryParse(suffix.Substring(1), out id) && !ProcessRuns(id));
                if (stale) File.Delete(file);
            }
        }
        catch (Exception)
        {
            // Only tidying: the save itself is written.
        }
    }

    static bool ProcessRuns(int id)
    {
        try
        {
            System.Diagnostics.Process.GetProcessById(id).Dispose();
            return true;
        }
        catch (ArgumentException)
        {
            return false;
        }
    }
}
