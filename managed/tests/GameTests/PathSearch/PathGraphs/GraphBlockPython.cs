// An independent reader and writer of graph data blocks in Python's struct module, run at test
// time. "read HEX" prints what the block holds, one fact a line; "write VERSION FORMAT" prints a
// block of two test graphs with nodes and two user links in that user-link format (current, C, B
// or A), made without any of the serializer's code.
using KorvaTestHost;
using System;
using System.Globalization;
using System.Text;
using PathSearchTests;

namespace PathGraphTests
{
    public static class GraphBlockPython
    {
        const string kScript = @"
import struct, sys, uuid

HEADER, SETTINGS, NODES, SECTION = '@HEADER@', '@SETTINGS@', '@NODES@', '@SECTION@'
START, END, LINKS, SEP = '@START@', '@END@', '@LINKS@', '@SEP@'

class Reader:
    def __init__(self, data):
        self.d, self.p = data, 0
    def take(self, fmt):
        v = struct.unpack_from('<' + fmt, self.d, self.p)
        self.p += struct.calcsize('<' + fmt)
        return v if len(v) > 1 else v[0]
    def text(self):
        n, shift = 0, 0
        while True:
            b = self.d[self.p]; self.p += 1
            n |= (b & 0x7F) << shift
            if not b & 0x80: break
            shift += 7
        t = self.d[self.p:self.p + n].decode('utf-8'); self.p += n
        return t

def runs(r, count, fmt):
    out, done = [], 0
    while done < count:
        n, v = r.take('B' + fmt)
        out.append('%d:%d' % (n, v)); done += n
    return ' '.join(out)

def read(data):
    r = Reader(data)
    table = r.take('i'); r.p = table
    k = r.take('i'); anchors, order = {}, []
    for _ in range(k):
        name = r.text(); anchors[name] = r.take('i'); order.append(name)
    print('table', table, k, 'last' if r.p == len(data) else 'not-last')
    for name in order: print('anchor', name, anchors[name])
    r.p = anchors[HEADER]
    print('header-at', r.p)
    version = r.text(); n = r.take('i')
    ids = [r.text() for _ in range(n)]
    for i in ids:
        u = uuid.UUID(i)
        print('id', i, 'v%d' % u.version, 'canonical' if str(u) == i else 'odd', u.bytes.hex())
    mask = r.take('I')
    print('version', version); print('mask %08x' % mask)
    c1, c2 = r.take('ii'); print('counts', c1, c2)
    for i in range(c1):
        r.p = anchors[SETTINGS + str(i)]
        print('graph', i, r.text(), r.text())
    for j in range(c1):
        r.p = anchors[NODES + str(j)]
        m = r.take('I'); print('nodemask', j, '%08x' % m)
        if not m & 1: continue
        c = r.take('i'); print('nodes', j, c)
        if c == 0: continue
        prefix = str(j) + SECTION + SEP
        r.p = anchors[prefix + START]
        print('marks', j, ' '.join(str(r.take('i')) for _ in range(c)))
        if r.p != anchors[prefix + END]: print('own-data-size-mismatch')
        r.p = anchors[prefix + END]
        if m & 16:
            print('penaltyruns', j, runs(r, c, 'i'))
            print('flagruns', j, runs(r, c, 'I'))
        for node in range(c):
            parts = []
            if m & 8: parts.append('%d,%d,%d' % r.take('iii'))
            if not m & 16: parts.append('%d %08x' % r.take('iI'))
            if m & 2:
                links = []
                for _ in range(r.take('B')):
                    ref = r.take('i'); gi, ni = (ref >> 26) & 0x3F, ref & 0x03FFFFFF
                    cost = r.take('i') if m & 4 else '-'
                    back = r.take('B') if gi != j else '-'
                    links.append('%d.%d:%s:%s' % (gi, ni, cost, back))
                parts.append('[' + ' '.join(links) + ']')
            print('node', j, node, ' '.join(parts))
    r.p = anchors[LINKS]
    for _ in range(r.take('i')):
        f = r.take('fff') + r.take('fff') + (r.take('B'), r.take('i'), r.take('B'), r.take('f'), r.take('i'), r.take('B'), r.take('B'), r.take('B'), r.take('i'))
        print('userlink', ' '.join('%g' % v for v in f))
    print('hex', data.hex())

class Writer:
    def __init__(self):
        self.b, self.anchors = bytearray(), []
    def put(self, fmt, *v): self.b += struct.pack('<' + fmt, *v)
    def text(self, t):
        raw, n = t.encode('utf-8'), len(t.encode('utf-8'))
        while True:
            byte = n & 0x7F; n >>= 7
            self.b.append(byte | (0x80 if n else 0))
            if not n: break
        self.b += raw
    def anchor(self, name): self.anchors.append((name, len(self.b)))

# Graph 0: three nodes on a line, node 0 linked to node 1 and to node 5 of graph 1 (with the
# back-link flag); graph 1: six nodes, node 5 linked back to node 0 of graph 0.
def write(version, fmt):
    w = Writer(); w.put('i', 0)
    ids = [str(uuid.uuid4()) for _ in range(2)]
    mask = 1 | 2 | 4 | 8 | 16
    w.anchor(HEADER); w.text(version); w.put('i', 2)
    for i in ids: w.text(i)
    w.put('I', mask); w.put('ii', 2, 2)
    for i in range(2):
        w.anchor(SETTINGS + str(i)); w.text('TestGraph'); w.text(ids[i])
        w.anchor(str(i) + SEP + 'count'); w.put('Bi', 1, 11 + i)
    walk = 1 << 23
    graphs = [
        {'pos': [(k * 100, 0, 0) for k in range(3)], 'pen': 5, 'flags': walk,
         'links': [[(0, 1, 100, None), (1, 5, 77, 1)], [(0, 0, 100, None)], []]},
        {'pos': [(0, 0, 1000 + k * 100) for k in range(6)], 'pen': 0, 'flags': walk | (1 << 18),
         'links': [[], [], [], [], [], [(0, 0, 77, 1)]]},
    ]
    for j, g in enumerate(graphs):
        c = len(g['pos'])
        w.anchor(NODES + str(j)); w.put('I', mask); w.put('i', c)
        prefix = str(j) + SECTION + SEP
        w.anchor(prefix + START)
        for k in range(c): w.put('i', 10 * j + k)
        w.anchor(prefix + END)
        w.put('Bi', c, g['pen']); w.put('BI', c, g['flags'])
        for k in range(c):
            w.put('iii', *g['pos'][k])
            w.put('B', len(g['links'][k]))
            for gi, ni, cost, back in g['links'][k]:
                w.put('i', (ni & 0x03FFFFFF) | ((gi & 0x3F) << 26)); w.put('i', cost)
                if back is not None: w.put('B', back)
    w.anchor(LINKS); w.put('i', 2)
    for n in range(2):
        a, b = (1.5 + n, 0.0, 2.0), (3.0, 0.0, 4.5 + n)
        w.put('fff', *a); w.put('fff', *b)
        if fmt == 'current': w.put('BiBfiBBBi', 1, 40 + n, 1, 0.5, n, 0, 0, 1, 9)
        elif fmt == 'C': w.put('BiBfi', 1, 40 + n, 1, 0.5, n)
        elif fmt == 'B': w.put('iBfi', 40 + n, 1, 0.5, n)
        else: w.put('iBf', 40 + n, 1, 0.5)
    table = len(w.b)
    w.put('i', len(w.anchors))
    for name, pos in w.anchors:
        w.text(name); w.put('i', pos)
    w.b[0:4] = struct.pack('<i', table)
    print('ids', ' '.join(ids))
    print('hex', bytes(w.b).hex())

for line in sys.stdin:
    words = line.split()
    if words[0] == 'read': read(bytes.fromhex(words[1]))
    elif words[0] == 'write': write(words[1], words[2])
";

        static string Script()
        {
            return kScript.Replace("@HEADER@", GameLiterals.AnchorHeader)
                .Replace("@SETTINGS@", GameLiterals.AnchorGraphSettings)
                .Replace("@NODES@", GameLiterals.AnchorGraphNodes)
                .Replace("@SECTION@", GameLiterals.AnchorNodeSection)
                .Replace("@START@", GameLiterals.AnchorNodeDataStart)
                .Replace("@END@", GameLiterals.AnchorNodeDataEnd)
                .Replace("@LINKS@", GameLiterals.AnchorUserLinks)
                .Replace("@SEP@", GameLiterals.KeySeparator);
        }

        public static string[] Read(byte[] block)
        {
            return PythonOracle.Run(Script(), "read " + Hex(block) + "\n");
        }

        // The block's lines: "ids A B" and "hex ...".
        public static string[] Write(string version, string format)
        {
            return PythonOracle.Run(Script(), "write " + version + " " + format + "\n");
        }

        public static string Hex(byte[] bytes)
        {
            StringBuilder text = new StringBuilder(bytes.Length * 2);
            foreach (byte b in bytes)
                text.Append(b.ToString("x2", CultureInfo.InvariantCulture));
            return text.ToString();
        }

        public static byte[] FromHex(string hex)
        {
            byte[] bytes = new byte[hex.Length / 2];
            for (int i = 0; i < bytes.Length; i++)
                bytes[i] = byte.Parse(hex.Substring(2 * i, 2), NumberStyles.HexNumber, CultureInfo.InvariantCulture);
            return bytes;
        }

        // The rest of the first line that starts with the word, or null.
        public static string Line(string[] lines, string word)
        {
            foreach (string line in lines)
                if (line.StartsWith(word + " ", StringComparison.Ordinal))
                    return line.Substring(word.Length + 1);
            return null;
        }
    }
}
