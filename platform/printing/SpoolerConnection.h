#pragma once
// A connection to the spooler libcups names (CUPS_SERVER, client.conf or the
// local socket), and how the spooler names printers and media, shared by the
// printing room's sources. The CUPS headers stay in the sources: the
// connection type is only named here.
#include <mutex>
#include <string>

#include "platform/printing/Spooler.h"

typedef struct _http_s http_t;
typedef struct _ipp_attribute_s ipp_attribute_t;

// Splits a printer name "name" or "name/instance" into the queue and the
// user's instance of it (empty for the queue itself); false when the name
// is no destination name (no queue, or a slash without an instance).
bool SplitDestinationName(const std::string& aPrinter, std::string& aName, std::string& aInstance);

// The name of a medium: the spooler keys the media it prints without
// margins as "<name>_borderless", while jobs and users name the paper itself.
// Empty for nullptr.
std::string MediumName(const char* aKey);
// Whether aKey is such a "<name>_borderless" key: the medium printed
// without margins.
bool BorderlessMedium(const std::string& aKey);

// Value aIndex of a resolution attribute in dots per inch (the spooler may
// state dots per centimetre).
TSpoolerResolution DotsPerInch(ipp_attribute_t* aAttribute, int aIndex);

// Held for the whole of every question to the spooler library, from the
// connection it opens to the last answer read. libcups is not safe from two
// threads at once everywhere: fetching a queue's driver description reaches
// the host lookup behind httpGetHostname (gethostbyname, one static buffer
// in libc), the driver description reader keeps process-wide state, and the
// destination list reads the user's option files. The quote printed while a
// background print runs asks from two threads, so the questions are made
// one at a time. The lock is the library's alone: nothing under it calls
// back into the engine or waits for a job, and a job's document goes over
// without it. It may be taken again by the thread that holds it.
class TSpoolerLibraryLock {
 public:
  TSpoolerLibraryLock();
  // Takes the lock only when no other thread holds it (Held says whether).
  explicit TSpoolerLibraryLock(std::try_to_lock_t);
  ~TSpoolerLibraryLock();
  bool Held() const { return fHeld.owns_lock(); }
  TSpoolerLibraryLock(const TSpoolerLibraryLock&) = delete;
  TSpoolerLibraryLock& operator=(const TSpoolerLibraryLock&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> fHeld;
};

class TSpoolerConnection {
 public:
  // Connects within aConnectMilliseconds and waits up to aAnswerSeconds for
  // each answer. With aProbeSeconds > 0 the spooler must first answer a small
  // request within that time, so that a server that takes connections but
  // never answers counts as unreachable at once. Get() is nullptr when the
  // spooler cannot be reached. Holds the library's lock while it connects.
  TSpoolerConnection(int aConnectMilliseconds, double aAnswerSeconds, double aProbeSeconds = 0);
  ~TSpoolerConnection();
  TSpoolerConnection(const TSpoolerConnection&) = delete;
  TSpoolerConnection& operator=(const TSpoolerConnection&) = delete;

  http_t* Get() const { return fHttp; }

 private:
  http_t* fHttp = nullptr;
};
