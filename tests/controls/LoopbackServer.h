#pragma once

#include <string>
#include <sys/types.h>

/** The supporters test server (fixtures/supporters_server.py) run as a child process on loopback,
 *  over HTTP, or HTTPS with a self-signed certificate made for 127.0.0.1. Stopped when destroyed. */
class LoopbackServer
{
public:
  /** With `tls`, certificate and key are made in a temporary folder first. */
  explicit LoopbackServer(bool tls);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  /** "http(s)://127.0.0.1:PORT/<route>": the base address for the route's reply. */
  std::string Base(const std::string& route) const;
  /** The certificate the server presents (empty over HTTP). */
  const std::string& Certificate() const { return mCertificate; }
  /** How often the route was requested. */
  int Count(const std::string& route) const;

private:
  void MakeCertificate();

  pid_t mPid = -1;
  int mPort = 0;
  bool mTLS;
  std::string mFolder;
  std::string mCertificate;
  std::string mKey;
};
