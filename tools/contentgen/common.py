"""What every step of the content generator shares: its way to fail, and where the content lies."""
import os
import sys


def fail(where, reason):
    sys.stderr.write("%s: %s\n" % (where, reason))
    sys.exit(1)


# The checked-in text the generator reads: content/ at the root of the source tree.
CONTENT_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
