#include "platform/mail/MailClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QDir>
#include <QUuid>

#include <mutex>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/internal/QtText.h"

namespace {

// xdg-email returns once the message is handed over; one that starts the
// mail client in the foreground stays until the user quits it, and the
// message is then in the user's hands: the program is not kept waiting.
constexpr int kComposerWaitMs = 3000;
constexpr int kSendmailWaitMs = 60000;

// The addresses of a list without blank entries.
std::vector<std::string> Addresses(const std::vector<std::string>& aList) {
  std::vector<std::string> result;
  for (const std::string& line : aList)
    if (std::string a = Trimmed(line); !a.empty()) result.push_back(a);
  return result;
}

// A header value on one line: line breaks would start headers of their own.
std::string OneLine(const std::string& s) {
  std::string result = s;
  for (char& c : result)
    if (c == '\r' || c == '\n') c = ' ';
  return result;
}

bool IsPlainAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// RFC 2047 encoded words (UTF-8, base64) of s, each within the 75 characters
// a word may have, cut between characters, folded onto lines of their own.
std::string EncodedWords(const std::string& s) {
  constexpr size_t kChunk = 42;  // bytes: 56 base64 characters plus 12 of framing
  std::string result;
  size_t at = 0;
  while (at < s.size()) {
    size_t end = std::min(s.size(), at + kChunk);
    // Never between the bytes of one character.
    while (end < s.size() && end > at + 1 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    const QByteArray chunk = QByteArray(s.data() + at, static_cast<qsizetype>(end - at)).toBase64();
    if (!result.empty()) result += "\n ";
    result += "=?UTF-8?B?" + chunk.toStdString() + "?=";
    at = end;
  }
  return result;
}

// A display name as a header phrase: plain words as they are, special
// characters in a quoted string, anything not ASCII as encoded words (or,
// for the composer, which takes UTF-8, as it is in the quoted string).
std::string Phrase(const std::string& aName, bool aEncode = true) {
  const std::string name = OneLine(aName);
  if (name.empty()) return {};
  if (aEncode && !IsPlainAscii(name)) return EncodedWords(name);
  if (!aEncode && !IsPlainAscii(name)) {
    std::string quoted = "\"";
    for (char c : name) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return quoted + "\"";
  }
  if (name.find_first_of("()<>[]:;@\\,.\"") == std::string::npos) return name;
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A list line split into its display name (unquoted) and its address:
// "Name <address>" or a bare address.
std::pair<std::string, std::string> NameAndAddress(const std::string& aLine) {
  const std::string line = Trimmed(OneLine(aLine));
  const size_t open = line.rfind('<');
  if (open == std::string::npos || line.empty() || line.back() != '>') return {{}, line};
  std::string name = Trimmed(line.substr(0, open));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return {name, Trimmed(line.substr(open + 1, line.size() - open - 2))};
}

// One address of a list line as a mailbox: a phrase and "<address>", or the
// bare address.
std::string Mailbox(const std::string& aLine, bool aEncode = true) {
  const auto [name, address] = NameAndAddress(aLine);
  if (!name.empty()) return Phrase(name, aEncode) + " <" + address + ">";
  // "<address>" stays in its brackets.
  return aLine.find('<') != std::string::npos ? "<" + address + ">" : address;
}

std::string AddressHeader(const char* aName, const std::vector<std::string>& aList) {
  const std::vector<std::string> addresses = Addresses(aList);
  if (addresses.empty()) return {};
  std::string header = std::string(aName) + ": ";
  for (size_t i = 0; i < addresses.size(); ++i) header += (i ? ",\n " : "") + Mailbox(addresses[i]);
  return header + "\n";
}

std::string Base64Lines(const QByteArray& aBytes) {
  const QByteArray encoded = aBytes.toBase64();
  std::string result;
  for (qsizetype at = 0; at < encoded.size(); at += 76)
    result += encoded.mid(at, 76).toStdString() + "\n";
  return result;
}

// A MIME parameter: a quoted string for ASCII values, RFC 2231 percent
// encoding (UTF-8) for the rest.
std::string Parameter(const std::string& aName, const std::string& aValue) {
  const std::string value = OneLine(aValue);
  if (IsPlainAscii(value)) {
    std::string quoted;
    for (char c : value) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return aName + "=\"" + quoted + "\"";
  }
  return aName + "*=UTF-8''" +
         QByteArray(value.data(), static_cast<qsizetype>(value.size())).toPercentEncoding().toStdString();
}

std::string FileNameOf(const std::string& aPath) {
  const size_t slash = aPath.find_last_of('/');
  return slash == std::string::npos ? aPath : aPath.substr(slash + 1);
}

// The attachments' problems are the same for both ways of sending.
TMailOutcome CheckAttachments(const TMailMessage& aMessage) {
  for (const std::string& file : aMessage.Attachments) {
    const QFileInfo info(ToQt(file));
    if (!info.isFile()) return {TMailResult::AttachmentNotFound, Format(msg::MailAttachmentMissing, {file})};
    if (!info.isReadable())
      return {TMailResult::AttachmentOpenFailure, Format(msg::MailAttachmentUnreadable, {file})};
  }
  return {TMailResult::Success, {}};
}

// Composers still open when the wait ended: kept (a QProcess that goes kills
// its program) and forgotten once they have ended.
std::mutex parkedLock;
std::vector<QProcess*> parked;

void ForgetEndedComposers() {
  std::lock_guard<std::mutex> lock(parkedLock);
  std::erase_if(parked, [](QProcess* p) {
    if (p->state() != QProcess::NotRunning && !p->waitForFinished(0)) return false;
    delete p;
    return true;
  });
}

struct TToolRun {
  bool Started = false;
  bool Finished = false;
  int ExitCode = -1;
  std::string Error;  // the first line of the program's error output
};

// Runs aProgram with aArguments, feeding aInput, for at most aWaitMs. A
// program that is still running then is killed, unless aKeepRunning.
TToolRun RunTool(const QString& aProgram, const QStringList& aArguments, const QByteArray& aInput, int aWaitMs,
                 bool aKeepRunning) {
  TToolRun run;
  auto* process = new QProcess();
  process->setProgram(aProgram);
  process->setArguments(aArguments);
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->setStandardOutputFile(QProcess::nullDevice());
  // The error output goes to a file, not a pipe: a program left running (a
  // composer) must not depend on this program reading it, or living.
  QTemporaryFile errors(QDir::tempPath() + QStringLiteral("/mailerr-XXXXXX"));
  if (errors.open()) {
    errors.close();
    process->setStandardErrorFile(errors.fileName());
  } else {
    process->setStandardErrorFile(QProcess::nullDevice());
  }
  if (aInput.isEmpty()) process->setStandardInputFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted(10000)) {
    delete process;
    return run;
  }
  run.Started = true;
  if (!aInput.isEmpty()) {
    process->write(aInput);
    while (process->bytesToWrite() > 0 && process->waitForBytesWritten(aWaitMs)) {
    }
    process->closeWriteChannel();
  }
  run.Finished = process->waitForFinished(aWaitMs);
  if (!run.Finished) {
    if (aKeepRunning) {
      std::lock_guard<std::mutex> lock(parkedLock);
      parked.push_back(process);
      return run;
    }
    process->kill();
    process->waitForFinished(1000);
    delete process;
    return run;
  }
  run.ExitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
  if (errors.open()) run.Error = QString::fromLocal8Bit(errors.read(4096)).section('\n', 0, 0).trimmed().toStdString();
  delete process;
  return run;
}

std::string WithReason(const std::string& aMessage, const std::string& aReason) {
  return aReason.empty() ? aMessage : aMessage + " " + aReason;
}

}  // namespace

TMailOutcome ComposeMail(const TMailMessage& aMessage) {
  ForgetEndedComposers();
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (program.isEmpty()) return {TMailResult::NotSupported, msg::MailNoComposer};
  if (TMailOutcome check = CheckAttachments(aMessage); check.Result != TMailResult::Success) return check;
  // Every recipient is a mailbox: an address (no blanks in it), with its
  // display name quoted (a comma in it would split it). A bare argument
  // starting with "-" would be read as an option, and one that is a
  // "mailto:" link would replace the message's recipients and could attach
  // files of its own.
  std::vector<std::string> to, cc, bcc;
  for (auto [list, out] : {std::pair{&aMessage.To, &to}, std::pair{&aMessage.Cc, &cc}, std::pair{&aMessage.Bcc, &bcc}})
    for (const std::string& line : Addresses(*list)) {
      const std::string address = NameAndAddress(line).second;
      const bool link = QString::fromStdString(address).startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
      if (address.empty() || address.front() == '-' || link || address.find('@') == std::string::npos ||
          address.find_first_of(" \t\r\n") != std::string::npos)
        return {TMailResult::InvalidRecipient, Format(msg::MailBadRecipient, {Trimmed(OneLine(line))})};
      out->push_back(Mailbox(line, false));
    }

  QStringList arguments{QStringLiteral("--utf8")};
  if (!aMessage.Subject.empty()) arguments << QStringLiteral("--subject") << ToQt(OneLine(aMessage.Subject));
  for (const std::string& a : cc) arguments << QStringLiteral("--cc") << ToQt(a);
  for (const std::string& a : bcc) arguments << QStringLiteral("--bcc") << ToQt(a);
  if (!aMessage.Body.empty()) arguments << QStringLiteral("--body") << ToQt(aMessage.Body);
  for (const std::string& file : aMessage.Attachments)
    arguments << QStringLiteral("--attach") << QFileInfo(ToQt(file)).absoluteFilePath();
  for (const std::string& a : to) arguments << ToQt(a);

  const TToolRun run = RunTool(program, arguments, {}, kComposerWaitMs, true);
  if (!run.Started) return {TMailResult::Failed, Format(msg::MailToolNotStarted, {"xdg-email"})};
  // Still running: the composer it started is open with the message.
  if (!run.Finished || run.ExitCode == 0) return {TMailResult::Success, {}};
  switch (run.ExitCode) {
    case 2: return {TMailResult::AttachmentNotFound, WithReason(Format(msg::MailComposerFailed, {run.ExitCode}), run.Error)};
    case 5: return {TMailResult::AttachmentOpenFailure, WithReason(Format(msg::MailComposerFailed, {run.ExitCode}), run.Error)};
    case 3: return {TMailResult::NotSupported, WithReason(msg::MailComposerNoClient, run.Error)};
    default: return {TMailResult::Failed, WithReason(Format(msg::MailComposerFailed, {run.ExitCode}), run.Error)};
  }
}

TMailOutcome SendMailDirect(const TMailMessage& aMessage) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("sendmail"));
  if (program.isEmpty()) return {TMailResult::NotSupported, msg::MailNoSendmail};
  const TMimeMessage mime = BuildMimeMessage(aMessage);
  if (mime.Outcome.Result != TMailResult::Success) return mime.Outcome;
  const QByteArray input(mime.Text.data(), static_cast<qsizetype>(mime.Text.size()));
  const TToolRun run = RunTool(program, {QStringLiteral("-t"), QStringLiteral("-i")}, input, kSendmailWaitMs, false);
  if (!run.Started) return {TMailResult::Failed, Format(msg::MailToolNotStarted, {"sendmail"})};
  if (!run.Finished) return {TMailResult::Failed, Format(msg::MailToolTimedOut, {"sendmail", kSendmailWaitMs / 1000})};
  if (run.ExitCode != 0) return {TMailResult::Failed, WithReason(Format(msg::MailSendmailFailed, {run.ExitCode}), run.Error)};
  return {TMailResult::Success, {}};
}

TMimeMessage BuildMimeMessage(const TMailMessage& aMessage, const std::string& aMessageId, const std::string& aDate) {
  TMimeMessage result;
  result.Outcome = CheckAttachments(aMessage);
  if (result.Outcome.Result != TMailResult::Success) return result;

  std::string host = QSysInfo::machineHostName().toStdString();
  if (host.empty() || !IsPlainAscii(host)) host = "localhost";
  const std::string id = aMessageId.empty()
                             ? "<" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "@" + host + ">"
                             : OneLine(aMessageId);
  const std::string date =
      aDate.empty() ? QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString() : OneLine(aDate);

  std::string& text = result.Text;
  if (!aMessage.FromAddress.empty()) {
    // The address alone, also when it was given as "Name <address>".
    const std::string address = "<" + NameAndAddress(aMessage.FromAddress).second + ">";
    const std::string name = Phrase(Trimmed(aMessage.FromName));
    text += "From: " + (name.empty() ? address : name + " " + address) + "\n";
  }
  if (!Trimmed(aMessage.ReplyTo).empty()) text += "Reply-To: " + Mailbox(aMessage.ReplyTo) + "\n";
  text += AddressHeader("To", aMessage.To);
  text += AddressHeader("Cc", aMessage.Cc);
  text += AddressHeader("Bcc", aMessage.Bcc);
  const std::string subject = OneLine(aMessage.Subject);
  text += "Subject: " + (IsPlainAscii(subject) ? subject : EncodedWords(subject)) + "\n";
  text += "Date: " + date + "\n";
  text += "Message-ID: " + id + "\n";
  text += "MIME-Version: 1.0\n";

  // The body in its canonical form: lines end in CR LF.
  QByteArray body;
  for (size_t i = 0; i < aMessage.Body.size(); ++i) {
    const char c = aMessage.Body[i];
    if (c == '\r') continue;
    if (c == '\n') body += "\r\n";
    else body += c;
  }
  const std::string bodyPart = "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: base64\n\n" +
                               Base64Lines(body);
  if (aMessage.Attachments.empty()) {
    text += bodyPart;
    return result;
  }
  const std::string boundary = "=_part_" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
  text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n";
  text += "--" + boundary + "\n" + bodyPart;
  QMimeDatabase types;
  for (const std::string& file : aMessage.Attachments) {
    QFile in(ToQt(file));
    if (!in.open(QIODevice::ReadOnly)) {
      result.Outcome = {TMailResult::AttachmentOpenFailure, Format(msg::MailAttachmentUnreadable, {file})};
      result.Text.clear();
      return result;
    }
    const QByteArray bytes = in.readAll();
    const std::string name = FileNameOf(file);
    const std::string type = types.mimeTypeForFile(ToQt(file), QMimeDatabase::MatchExtension).name().toStdString();
    text += "--" + boundary + "\n";
    text += "Content-Type: " + type + "; " + Parameter("name", name) + "\n";
    text += "Content-Disposition: attachment; " + Parameter("filename", name) + "\n";
    text += "Content-Transfer-Encoding: base64\n\n";
    text += Base64Lines(bytes);
  }
  text += "--" + boundary + "--\n";
  return result;
}
