#pragma once
// The desktop's mail client. A message is either handed to the user's
// composer through the desktop's mail opener, xdg-email, which shows it filled
// in for the user to review and send, or, when it is to go out without being
// shown, written here as a MIME message and given to the local mail transfer
// agent's submission program, sendmail -t. No mail protocol is spoken here.
//
// Both programs are found on the PATH and run with their arguments as a list
// (never through a shell), with a bounded wait.
#include <string>
#include <vector>

struct TMailMessage {
  // One address per entry: "name@host", or a display name and an address,
  // "Jane Doe <jane@host>".
  std::vector<std::string> To;
  std::vector<std::string> Cc;
  std::vector<std::string> Bcc;
  std::string Subject;
  // The text of the message (UTF-8), lines separated by "\n" or "\r\n".
  std::string Body;
  // Paths of the files attached, in order.
  std::vector<std::string> Attachments;
  std::string FromName;
  std::string FromAddress;
  std::string ReplyTo;
};

enum class TMailResult {
  Success,
  AttachmentNotFound,  // an attachment does not exist or cannot be read
  InvalidRecipient,    // a recipient the client would take for an option
  NotSupported,        // the program needed is not installed, or has no mail client
  Failed               // the program failed or did not finish
};

struct TMailOutcome {
  TMailResult Result = TMailResult::Failed;
  // What to tell the user when the message did not go (empty on success):
  // names the missing file or program.
  std::string Message;
};

// Opens the user's composer with the message filled in (xdg-email --utf8,
// --subject, --cc and --bcc per address, --body, --attach per file, then the
// To addresses). Every attachment must exist first. The wait ends when
// xdg-email has handed the message over; a composer that is still open after
// the wait stays open, the message being in the user's hands.
TMailOutcome ComposeMail(const TMailMessage& aMessage);

// Sends the message without showing it: the MIME message (BuildMimeMessage)
// on the standard input of sendmail -t -i. Without sendmail on the PATH:
// NotSupported, naming it.
TMailOutcome SendMailDirect(const TMailMessage& aMessage);

// The message as RFC 5322 text with MIME parts, lines ending in "\n": the
// text body UTF-8 (base64), each attachment base64 with its file name, names
// and subject that are not plain ASCII as RFC 2047 encoded words, display
// names with special characters quoted; header values lose their line breaks.
// aMessageId and aDate go into the Message-ID and Date headers as given
// (empty: made here). An attachment that cannot be read raises nothing: the
// answer's outcome says so instead.
struct TMimeMessage {
  TMailOutcome Outcome;  // Success, or AttachmentNotFound naming the file
  std::string Text;
};
TMimeMessage BuildMimeMessage(const TMailMessage& aMessage, const std::string& aMessageId = {},
                              const std::string& aDate = {});
