"""The tests' one wait limit, for the helpers the X tests run."""

import os

# How long any wait waits for its effect, in seconds (FOLIAN_TEST_WAIT, 120
# unless set; tests/gui/xsession.sh exports it).
WAIT_LIMIT = float(os.environ.get("FOLIAN_TEST_WAIT") or 120)
