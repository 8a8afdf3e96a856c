// Reading the game data's parts of the save streams safely: counts and sizes are checked before
// anything is allocated, texts are read with a checked length, and a reader that finds anything
// wrong reports one error naming it and leaves the game data as it was.
using System;
using System.IO;
using System.Text;
using KorvaEngine;

public static class SaveStreamFields
{
    // The save manager's format number, first in both streams.
    public const int FormatNumber = 41;

    // What a malformed stream part holds, in the error's words.
    public sealed class Problem : Exception
    {
        public Problem(string message) : base(message) {}
    }

    // The bytes of the text being read, reused from text to text.
    static byte[] textBuffer = new byte[256];

    // The part being read, named in the error when the stream ends inside it.
    static string part = "";

    // Runs read; false after logging errorPrefix and the problem when the stream is malformed.
    public static bool TryRead(string errorPrefix, Action read)
    {
        part = "";
        string problem;
        try
        {
            read();
            return true;
        }
        catch (Problem malformed)
        {
            problem = malformed.Message;
        }
        catch (EndOfStreamException)
        {
            problem = string.Format(GameLiterals.StreamEndProblem, part);
        }
        catch (IOException error)
        {
            problem = string.Format(GameLiterals.StreamTextProblem, part, error.Message);
        }
        Debug.LogError(errorPrefix + problem);
        return false;
    }

    public static void BeginPart(string name)
    {
        part = name;
    }

    public static void CheckFormatNumber(BinaryReader reader)
    {
        int format = reader.ReadInt32();
        if (format != FormatNumber)
            throw new Problem(string.Format(GameLiterals.StreamFormatProblem, format, FormatNumber));
    }

    // An Int32 count in 0..limit that the rest of the stream can hold at elementSize bytes each.
    public static int ReadCount(BinaryReader reader, string what, int limit, int elementSize)
    {
        int count = reader.ReadInt32();
        if (count < 0 || count > limit)
            throw new Problem(string.Format(GameLiterals.StreamCountProblem, what, count, limit));
        CheckRemaining(reader, (long)count * elementSize);
        return count;
    }

    // The stream ends before byteCount more bytes.
    public static void CheckRemaining(BinaryReader reader, long byteCount)
    {
        Stream stream = reader.BaseStream;
        if (stream.CanSeek && byteCount > stream.Length - stream.Position) throw new EndOfStreamException();
    }

    // A string as the writer stores it: its UTF-8 byte count in 7-bit groups, low group first,
    // then the bytes.
    public static string ReadString(BinaryReader reader)
    {
        int length = 0;
        for (int shift = 0;; shift += 7)
        {
            if (shift > 28)
                throw new Problem(string.Format(GameLiterals.StreamTextProblem, part, GameLiterals.TextLengthPrefix));
            byte group = reader.ReadByte();
            if (shift == 28 && group > 7)
                throw new Problem(string.Format(GameLiterals.StreamTextProblem, part, GameLiterals.TextLengthPrefix));
            length |= (group & 0x7F) << shift;
            if ((group & 0x80) == 0) break;
        }
        CheckRemaining(reader, length);
        if (textBuffer.Length < length) textBuffer = new byte[System.Math.Max(length, 2 * textBuffer.Length)];
        for (int read = 0; read < length;)
        {
            int got = reader.Read(textBuffer, read, length - read);
            if (got <= 0) throw new EndOfStreamException();
            read += got;
        }
        return Encoding.UTF8.GetString(textBuffer, 0, length);
    }
}
