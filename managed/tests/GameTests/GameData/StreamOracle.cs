// An independent writer and reader of the save stream parts, in Debian's Python with struct: it
// turns a text description into the stream's bytes and a stream back into the description.
//
// Roster description: "nextlook N", then "list NAME" lines each followed by its soldiers as
// "soldier id dead namehex experience burst interval health kills look" (namehex "-" for
// the empty name).
// Main-stream description (the pinned fields, as one stream): "money M L K", "types ...",
// "counts ...", "points P K", "table ROWS COLUMNS BITS".
using System;
using System.Diagnostics;
using System.IO;
using System.Text;
using NUnit.Framework;

namespace GameDataTests
{
    public static class StreamOracle
    {
        const string kPython = "/usr/bin/python3";

        const string kScript = @"
import struct, sys

def put_text(out, data):
    n = len(data)
    while True:
        group = n & 0x7f
        n >>= 7
        if n:
            out.append(group | 0x80)
        else:
            out.append(group)
            break
    out += data

def get_text(data, pos):
    n = shift = 0
    while True:
        group = data[pos]
        pos += 1
        n |= (group & 0x7f) << shift
        shift += 7
        if not group & 0x80:
            break
    return data[pos:pos + n], pos + n

def write_roster(lines):
    out = bytearray(struct.pack('<i', 41))
    lists = []
    next_look = 0
    for line in lines:
        f = line.split()
        if not f:
            continue
        if f[0] == 'nextlook':
            next_look = int(f[1])
        elif f[0] == 'list':
            lists.append([])
        elif f[0] == 'soldier':
            lists[-1].append(f[1:])
    for soldiers in lists:
        for column, code in enumerate('i?sfiffii'):
            out += struct.pack('<i', len(soldiers))
            for s in soldiers:
                v = s[column]
                if code == 's':
                    put_text(out, b'' if v == '-' else bytes.fromhex(v))
                elif code == '?':
                    out += struct.pack('<?', v == '1')
                elif code == 'f':
                    out += struct.pack('<f', float(v))
                else:
                    out += struct.pack('<i', int(v))
    out += struct.pack('<i', next_look)
    return out

def read_roster(data):
    assert struct.unpack_from('<i', data, 0)[0] == 41
    pos = 4
    lines = []
    for name in ('reserve', 'fallen'):
        columns = []
        for code in 'i?sfiffii':
            n = struct.unpack_from('<i', data, pos)[0]
            pos += 4
            values = []
            for _ in range(n):
                if code == 's':
                    text, pos = get_text(data, pos)
                    text.decode('utf-8')
                    values.append(text.hex() or '-')
                elif code == '?':
                    values.append('1' if data[pos] else '0')
                    pos += 1
                elif code == 'f':
                    values.append(repr(struct.unpack_from('<f', data, pos)[0]))
                    pos += 4
                else:
                    values.append(str(struct.unpack_from('<i', data, pos)[0]))
                    pos += 4
            columns.append(values)
        lines.append('list ' + name)
        for i in range(len(columns[0])):
            lines.append('soldier ' + ' '.join(c[i] for c in columns))
    lines.insert(0, 'nextlook %d' % struct.unpack_from('<i', data, pos)[0])
    assert pos + 4 == len(data)
    return lines

def write_main(lines):
    d = {line.split()[0]: line.split()[1:] for line in lines if line.strip()}
    out = bytearray(struct.pack('<i', 41))
    money = d['money']
    out += struct.pack('<iqi', int(money[0]), int(money[1]), int(money[2]))
    for key in ('types', 'counts'):
        out += struct.pack('<i', len(d[key]))
        out += b''.join(struct.pack('<i', int(v)) for v in d[key])
    out += struct.pack('<ii', int(d['points'][0]), int(d['points'][1]))
    rows, columns, bits = int(d['table'][0]), int(d['table'][1]), d['table'][2] if len(d['table']) > 2 else ''
    out += struct.pack('<ii', rows, columns)
    out += bytes(1 if b == '1' else 0 for b in bits)
    return out

def read_main(data):
    assert struct.unpack_from('<i', data, 0)[0] == 41
    money, lifetime, kept = struct.unpack_from('<iqi', data, 4)
    pos = 20
    lines = ['money %d %d %d' % (money, lifetime, kept)]
    for key in ('types', 'counts'):
        n = struct.unpack_from('<i', data, pos)[0]
        pos += 4
        values = struct.unpack_from('<%di' % n, data, pos)
        pos += 4 * n
        lines.append(' '.join([key] + [str(v) for v in values]))
    points, kept_points, rows, columns = struct.unpack_from('<iiii', data, pos)
    pos += 16
    bits = ''.join('1' if b else '0' for b in data[pos:pos + rows * columns])
    pos += rows * columns
    lines.append('points %d %d' % (points, kept_points))
    lines.append('table %d %d %s' % (rows, columns, bits))
    assert pos == len(data)
    return lines

mode, source, target = sys.argv[1:4]
if mode.startswith('write'):
    lines = open(source, encoding='ascii').read().split('\n')
    data = write_roster(lines) if mode == 'write-roster' else write_main(lines)
    open(target, 'wb').write(bytes(data))
else:
    data = open(source, 'rb').read()
    lines = read_roster(data) if mode == 'read-roster' else read_main(data)
    open(target, 'w', encoding='ascii').write('\n'.join(lines) + '\n')
";

        // The bytes Python writes from the description (mode "write-roster" or "write-main").
        public static byte[] Write(string mode, string description)
        {
            string input = TempFile();
            string output = TempFile();
            try
            {
                File.WriteAllText(input, description, Encoding.ASCII);
                Run(mode, input, output);
                return File.ReadAllBytes(output);
            }
            finally
            {
                File.Delete(input);
                File.Delete(output);
            }
        }

        // The description Python reads from the bytes (mode "read-roster" or "read-main").
        public static string Read(string mode, byte[] stream)
        {
            string input = TempFile();
            string output = TempFile();
            try
            {
                File.WriteAllBytes(input, stream);
                Run(mode, input, output);
                return File.ReadAllText(output, Encoding.ASCII);
            }
            finally
            {
                File.Delete(input);
                File.Delete(output);
            }
        }

        static string TempFile()
        {
            return Path.Combine(Path.GetTempPath(), "korva-stream-" + Guid.NewGuid().ToString("N"));
        }

        static void Run(string mode, string input, string output)
        {
            string script = TempFile() + ".py";
            File.WriteAllText(script, kScript);
            try
            {
                ProcessStartInfo start = new ProcessStartInfo(kPython, "\"" + script + "\" " + mode + " \"" + input +
                                                                           "\" \"" + output + "\"");
                start.UseShellExecute = false;
                start.RedirectStandardError = true;
                using (Process process = Process.Start(start))
                {
                    string errors = process.StandardError.ReadToEnd();
                    process.WaitForExit();
                    Assert.AreEqual(0, process.ExitCode, "the Python stream oracle failed: " + errors);
                }
            }
            finally
            {
                File.Delete(script);
            }
        }
    }
}
