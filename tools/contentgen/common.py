"""What every step of the content generator shares: its way to fail, and where the content lies."""
import os
import sys


def content_lines(path, trailing_comments=False, comment="#"):
    """(number, line) for each line of a content text that is neither blank nor a comment, stripped:
    a line that starts with the comment mark is a comment; with trailing_comments, so is anything
    from the first "#" on."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip() if trailing_comments else line.strip()
            if not line or (not trailing_comments and line.startswith(comment)):
                continue
            yield number, line


def fail(where, reason):
    sys.stderr.write("%s: %s\n" % (where, reason))
    sys.exit(1)


# The checked-in text the generator reads: content/ at the root of the source tree.
CONTENT_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
