"""`python3 tools/contentgen COMMAND ...` (or `python3 -m contentgen` with tools/ on the path): the
content generator's commands (cli.py lists them)."""
import os
import sys

if not __package__:
    # Run as a folder: the package is imported from the folder above it.
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from contentgen.cli import main  # noqa: E402

sys.exit(main(sys.argv))
