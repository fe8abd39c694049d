#pragma once
// The user's folders, temporary files, exclusive file locks and deletion:
// the few file-system services the layers above need besides streams. Every
// failure is reported: by an exception, or where a bool answers, by false.
#include <string>

#include "platform/io/Streams.h"

// The system's text for an error number (errno).
std::string SysErrorMessage(int err);

// ---- folders -----------------------------------------------------------------------

// The system's temporary-files folder, ending in "/": $TMPDIR when it names
// an existing folder by an absolute path, else /tmp.
std::string GetTempFolder();
// The user's home folder: $HOME when it is an absolute path, else the one
// the user's entry in the user database names. Raises EOSError "The user's home folder is not known" when
// neither gives one.
std::string GetHomeFolder();
// The user's configuration folder, ending in "/": $XDG_CONFIG_HOME when it
// is an absolute path, else ".config" in the home folder (which may raise as
// GetHomeFolder does).
std::string GetConfigFolder();

// ---- temporary files ----------------------------------------------------------------

// A new empty file, open read-write (close-on-exec), readable by the user
// only, named aPrefix + four hexadecimal digits + aExtension in aFolder (the
// temporary-files folder when aFolder is empty). It is created exclusively:
// an existing file or link of the chosen name is never opened, another name
// is tried instead. A "/" in aPrefix or aExtension becomes "_", so the file
// stays in aFolder. The descriptor closes with the stream; the file stays.
// Raises EFCreateError "Cannot create file \"%s\". %s" with the system's
// reason, or with "No unique temporary file name is left" when every name
// is taken.
class TTempFileStream : public THandleStream {
 public:
  TTempFileStream(const std::string& aFolder, const std::string& aPrefix, const std::string& aExtension);
  ~TTempFileStream() override;
  const std::string& GetFileName() const { return fileName_; }
  // Closes the descriptor now (the file stays); later reads and writes fail.
  void Close();

 private:
  std::string fileName_;
};

// Makes the temporary file open in aTemp the file aTarget in one step, for a
// writer that must never leave a partial or half-replaced file: the data is
// flushed to disk, the file takes aTarget's permission bits when aTarget
// exists (else those of a newly created file: 0666 less the file mode mask),
// an existing aTarget this process may not write is refused, it is renamed
// over aTarget (both in one folder), and the rename is made
// durable. aTemp is closed in every case. Raises EFCreateError
// "Cannot create file \"%s\". %s" (aTarget) with the system's reason; the
// temporary file is deleted then and aTarget is unchanged.
void CommitTempFile(TTempFileStream& aTemp, const std::string& aTarget);

// Moves the file aFile over aTarget as CommitTempFile commits a temporary
// file: aTarget, when it exists, is replaced and its permission bits kept
// (else the file takes those of a newly created file), an existing aTarget
// this process may not write is refused, and the move is made durable. aFile
// must lie in aTarget's file system (written beside it). Raises
// EFCreateError "Cannot create file \"%s\". %s" (aTarget) with the system's
// reason; aTarget is then as it was and aFile stays.
void MoveFileOver(const std::string& aFile, const std::string& aTarget);

// A new empty folder that only the user may enter (mode 0700), named aPrefix
// + six random characters, in aFolder (the temporary-files folder when
// aFolder is empty; a relative aFolder is taken from the current folder). It
// is created exclusively: an existing file, folder or link of the chosen name
// is never used. A "/" in aPrefix becomes "_". Answers the folder's absolute
// path, ending in "/". Raises EFCreateError "Cannot create folder \"%s\". %s"
// with the system's reason.
std::string CreateTempFolder(const std::string& aFolder, const std::string& aPrefix);

// Removes aFolder with everything in it; a link in it is removed itself, the
// file or folder it names is never touched. False when something could not
// be removed; true when aFolder is gone (also when it was not there).
bool RemoveFolderTree(const std::string& aFolder);


// ---- locks and deletion --------------------------------------------------------------

// Takes an exclusive advisory lock on the file open in aStream, without
// waiting. The lock belongs to that open of the file: another open of the
// same file, in this process or another, cannot lock it while it is held,
// and it goes when the stream's descriptor is closed. Locking it again
// through the same stream succeeds. Raises EInOutError
// "Cannot lock file \"%s\". %s" (aFileName) with the sharing violation when
// another open holds a lock on the file, else with the system's reason.
void LockFileExclusive(THandleStream& aStream, const std::string& aFileName);

// Removes the file (a link itself, not its target); false when it cannot be
// removed, also when it does not exist.
bool DeleteFile(const std::string& aFileName);
