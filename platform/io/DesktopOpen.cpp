/*
 * Runs up to three child processes in turn: two short, blocking xdg-mime queries, then a detached
 * xdg-open. An empty answer from the first query is no verdict and lets the opener run, while an
 * empty answer from the second ends the call.
 */
#include "platform/io/DesktopOpen.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/internal/QtText.h"

namespace {


// The first line xdg-mime prints for aArguments; empty when it prints none,
// fails or takes longer than a few seconds.
QString AskXdgMime(const QString& aProgram, const QStringList& aArguments) {
  QProcess process;
  process.setProgram(aProgram);
  process.setArguments(aArguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start();
  // Also false when the program could not start; after a timeout, the kill needs the second wait
  // so the child is reaped before process is destroyed.
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

}  // namespace

TDesktopOpen OpenWithDesktop(const std::string& aFileName) {
  TDesktopOpen result;
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    result.Result = TDesktopOpenResult::NoOpener;
    result.Message = Format(msg::DesktopNoOpener, {aFileName});
    return result;
  }
  const QFileInfo file(ToQt(aFileName));
  // The opener starts in the file's own folder, where a relative "docs/a.pdf" would be looked up
  // as "docs/docs/a.pdf".
  const QString path = file.absoluteFilePath();
  const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (!mime.isEmpty()) {
    const QString type = AskXdgMime(mime, {QStringLiteral("query"), QStringLiteral("filetype"), path});
    if (!type.isEmpty() && AskXdgMime(mime, {QStringLiteral("query"), QStringLiteral("default"), type}).isEmpty()) {
      result.Result = TDesktopOpenResult::NoApplication;
      result.Message = Format(msg::DesktopNoApplication, {aFileName, type.toStdString()});
      return result;
    }
  }
  if (!QProcess::startDetached(opener, {path}, file.absolutePath())) {
    // Result still holds its initial Failed here.
    result.Message = Format(msg::DesktopOpenFailed, {aFileName});
    return result;
  }
  // Started means only that the process launched; xdg-open's own exit code is not seen.
  result.Result = TDesktopOpenResult::Started;
  return result;
}
