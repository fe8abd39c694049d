"""Reads a MIME message the way a mail reader does and prints what it found,
one line per fact, for the mail tests to compare:

  parse_mail.py MESSAGE [ORIGINAL...]

prints every address of From, Reply-To, To, Cc and Bcc as "<header>:
<display name>|<address>", the subject, whether Date and Message-ID are
valid, the plain-text body (repr), and each attachment as "Attachment:
<file name> <type> same|different" compared with the ORIGINAL file of the
same position; "Defects: n" counts what the parser found wrong.
"""
import sys
from email import message_from_binary_file, policy

with open(sys.argv[1], "rb") as f:
    msg = message_from_binary_file(f, policy=policy.default)
for name in ("From", "Reply-To", "To", "Cc", "Bcc"):
    if msg[name] is not None:
        for a in msg[name].addresses:
            print(f"{name}: {a.display_name}|{a.addr_spec}")
print("Subject:", str(msg["Subject"]))
print("Date:", msg["Date"] is not None and msg["Date"].datetime is not None)
mid = msg["Message-ID"]
print("Message-ID:", mid is not None and str(mid).startswith("<") and "@" in str(mid))
body = msg.get_body(("plain",))
print("Body:", repr(body.get_content() if body is not None else None))
originals = sys.argv[2:]
for i, part in enumerate(msg.iter_attachments()):
    data = part.get_payload(decode=True)
    same = "unknown"
    if i < len(originals):
        with open(originals[i], "rb") as f:
            same = "same" if f.read() == data else "different"
    print("Attachment:", part.get_filename(), part.get_content_type(), same)
print("Defects:", sum(len(p.defects) for p in msg.walk()))
