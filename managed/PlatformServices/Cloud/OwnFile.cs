// The player's own files as the save reader takes them: only a regular file (or a link to one)
// within a bound is read, and opening it never waits, so that a named pipe, a device or a huge
// file at a save's path can neither hold nor flood the start; and a file is set aside only under
// a name at which nothing exists yet, never over anything that does.
using System;
using System.IO;
using Mono.Unix;
using Mono.Unix.Native;

public static class OwnFile
{
    public enum Read
    {
        Done,
        Missing,
        // Not read: a named pipe, a device, a folder, a file beyond the bound, or a failed read.
        Refused,
    }

    // The whole file into bytes; for Refused, problem says why in a few words.
    public static Read ReadAll(string path, int maxBytes, out byte[] bytes, out string problem)
    {
        bytes = null;
        problem = null;
        // Not blocking: a named pipe would otherwise hold the open until a writer comes.
        int fd = Syscall.open(path, OpenFlags.O_RDONLY | OpenFlags.O_NONBLOCK | OpenFlags.O_NOCTTY |
                                        OpenFlags.O_CLOEXEC);
        if (fd < 0)
        {
            Errno error = Stdlib.GetLastError();
            if (error == Errno.ENOENT) return Read.Missing;
            problem = UnixMarshal.GetErrorDescription(error);
            return Read.Refused;
        }
        using (UnixStream stream = new UnixStream(fd, true))
        {
            Stat status;
            if (Syscall.fstat(fd, out status) != 0)
            {
                problem = UnixMarshal.GetErrorDescription(Stdlib.GetLastError());
                return Read.Refused;
            }
            FilePermissions kind = status.st_mode & FilePermissions.S_IFMT;
            if (kind != FilePermissions.S_IFREG)
            {
                problem = KindOf(kind);
                return Read.Refused;
            }
            string tooLarge = "larger than " + maxBytes + " bytes";
            if (status.st_size > maxBytes)
            {
                problem = tooLarge;
                return Read.Refused;
            }
            // The size said is only a hint: at most one byte more than the bound is read, which
            // tells a file that grew beyond it.
            MemoryStream whole = new MemoryStream((int)status.st_size);
            byte[] buffer = new byte[65536];
            while (true)
            {
                int room = (int)Math.Min(buffer.Length, (long)maxBytes + 1 - whole.Length);
                int n;
                try
                {
                    n = stream.Read(buffer, 0, room);
                }
                catch (UnixIOException e)
                {
                    problem = e.Message;
                    return Read.Refused;
                }
                if (n <= 0) break;
                whole.Write(buffer, 0, n);
                if (whole.Length > maxBytes)
                {
                    problem = tooLarge;
                    return Read.Refused;
                }
            }
            bytes = whole.ToArray();
            return Read.Done;
        }
    }

    static string KindOf(FilePermissions kind)
    {
        switch (kind)
        {
            case FilePermissions.S_IFIFO: return "a named pipe";
            case FilePermissions.S_IFCHR: return "a character device";
            case FilePermissions.S_IFBLK: return "a block device";
            case FilePermissions.S_IFDIR: return "a folder";
            case FilePermissions.S_IFSOCK: return "a socket";
            default: return "not a regular file";
        }
    }

    // Whether anything at all (a dangling link too) has the name.
    public static bool AnythingAt(string path)
    {
        Stat status;
        return Syscall.lstat(path, out status) == 0 || Stdlib.GetLastError() != Errno.ENOENT;
    }

    // The first of basePath, basePath-2, basePath-3, ... at which nothing exists.
    public static string FreeName(string basePath)
    {
        string name = basePath;
        for (int n = 2; AnythingAt(name); n++) name = basePath + "-" + n;
        return name;
    }

    // Moves what is at path to the first free name of basePath's series, never over anything:
    // a hard link that fails when the name is taken, then the old name removed (a folder, or a
    // file system without hard links, is renamed after the name was checked). The name used, or
    // null with problem set.
    public static string SetAside(string path, string basePath, out string problem)
    {
        problem = null;
        for (int attempt = 0; attempt < 1000; attempt++)
        {
            string name = FreeName(basePath);
            if (Syscall.link(path, name) == 0)
            {
                Syscall.unlink(path);
                return name;
            }
            Errno error = Stdlib.GetLastError();
            if (error == Errno.EEXIST) continue;
            if (AnythingAt(name)) continue;
            if (Syscall.rename(path, name) == 0) return name;
            problem = UnixMarshal.GetErrorDescription(Stdlib.GetLastError());
            return null;
        }
        problem = "no free name beside " + basePath;
        return null;
    }

    // The bytes written to the first free name of basePath's series, created only when nothing
    // has the name. The name used, or null with problem set.
    public static string WriteAside(string basePath, byte[] bytes, out string problem)
    {
        problem = null;
        for (int attempt = 0; attempt < 1000; attempt++)
        {
            string name = FreeName(basePath);
            FileStream file;
            try
            {
                file = new FileStream(name, FileMode.CreateNew, FileAccess.Write);
            }
            catch (IOException e)
            {
                if (AnythingAt(name)) continue;
                problem = e.Message;
                return null;
            }
            catch (Exception e)
            {
                problem = e.Message;
                return null;
            }
            try
            {
                using (file) file.Write(bytes, 0, bytes.Length);
                return name;
            }
            catch (Exception e)
            {
                problem = e.Message;
                return null;
            }
        }
        problem = "no free name beside " + basePath;
        return null;
    }
}
