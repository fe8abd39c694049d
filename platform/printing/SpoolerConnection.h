#pragma once
// A connection to the spooler libcups names (CUPS_SERVER, client.conf or the
// local socket), shared by the printing room's sources. The CUPS headers stay
// in the sources: the connection type is only named here.

typedef struct _http_s http_t;

class TSpoolerConnection {
 public:
  // Connects within aConnectMilliseconds and waits up to aAnswerSeconds for
  // each answer. With aProbeSeconds > 0 the spooler must first answer a small
  // request within that time, so that a server that takes connections but
  // never answers counts as unreachable at once. Get() is nullptr when the
  // spooler cannot be reached.
  TSpoolerConnection(int aConnectMilliseconds, double aAnswerSeconds, double aProbeSeconds = 0);
  ~TSpoolerConnection();
  TSpoolerConnection(const TSpoolerConnection&) = delete;
  TSpoolerConnection& operator=(const TSpoolerConnection&) = delete;

  http_t* Get() const { return fHttp; }

 private:
  http_t* fHttp;
};
