"""Byte streams in the binary transfer layout, and the command line of the golden generators.

The generators under tests/ build their byte images with struct alone, independently of the C++
passes, through the Stream below: values packed in one byte order, strings as a SInt32 length,
the bytes and padding to 4, and Align() as zero padding to 4.
"""
import struct
import sys


class Stream:
    def __init__(self, endian="<"):
        self.endian = endian
        self.data = bytearray()

    def put(self, fmt, *values):
        self.data += struct.pack(self.endian + fmt, *values)

    def align(self):
        while len(self.data) % 4:
            self.data.append(0)

    def string(self, text):
        """A str is stored as its UTF-8 bytes; bytes are stored as they are."""
        raw = text.encode("utf-8") if isinstance(text, str) else text
        self.put("i", len(raw))
        self.data += raw
        self.align()

    def strings(self, texts):
        self.put("i", len(texts))
        for text in texts:
            self.string(text)

    def typeless(self, raw):
        self.put("i", len(raw))
        if raw:
            self.data += raw
            self.align()

    def pptr(self, instance_id):
        """A reference as the in-memory passes store it: (instance id, 0)."""
        self.put("ii", instance_id, 0)


def render(cases, ordered=False):
    """The golden file text: a line "<case> <hex bytes>" per case, sorted by name if ordered."""
    items = sorted(cases.items()) if ordered else cases.items()
    return "".join("%s %s\n" % (name, data.hex()) for name, data in items)


def generator_main(argv, usage, cases, ordered=False, stale="%(file)s is not what %(script)s writes now\n",
         equals=False):
    """OUT writes the golden file; --check F fails when F differs from what is written now;
    with equals, --equals CASE FILE fails when FILE's bytes differ from the case."""
    script = argv[0].rsplit("/", 1)[-1]
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2]) as f:
            if f.read() != render(cases(), ordered):
                sys.stderr.write(stale % {"file": argv[2], "script": script})
                return 1
        return 0
    if equals and len(argv) == 4 and argv[1] == "--equals":
        with open(argv[3], "rb") as f:
            if f.read() != cases()[argv[2]]:
                sys.stderr.write("%s differs from case %s\n" % (argv[3], argv[2]))
                return 1
        return 0
    if len(argv) == 2:
        with open(argv[1], "w") as f:
            f.write(render(cases(), ordered))
        return 0
    sys.stderr.write(usage)
    return 2
