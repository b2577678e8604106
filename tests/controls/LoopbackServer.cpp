/*
 * Runs the supporters fixture script as a child Python process on loopback, over HTTP or over TLS
 * with a freshly made certificate. It tells tests the server's port, addresses and per-route
 * request counts. The constructor blocks until the child prints its port on a pipe. The destructor
 * stops and reaps the child, then deletes the temporary folder.
 */
#include "LoopbackServer.h"

#include <stdexcept>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "WebRequester.h"

LoopbackServer::LoopbackServer(bool tls) : mTLS(tls)
{
  // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
  char folder[] = "/tmp/hb-supporters-XXXXXX";
  if (!mkdtemp(folder))
    throw std::runtime_error("mkdtemp failed");
  mFolder = folder;
  if (tls)
    MakeCertificate();

  int out[2];
  if (pipe(out) != 0)
    throw std::runtime_error("pipe failed");
  mPid = fork();
  if (mPid == 0)
  {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const char* script = HB_CONTROLS_FIXTURES "/supporters_server.py";
    if (tls)
      execlp("python3", "python3", script, "--tls", mCertificate.c_str(), mKey.c_str(), nullptr);
    else
      execlp("python3", "python3", script, nullptr);
    // Reached only if exec fails. _exit leaves without running the destructors and atexit handlers
    // copied from the parent.
    _exit(127);
  }
  close(out[1]);
  FILE* stream = fdopen(out[0], "r");
  // The first integer the script writes is its port, and reading it blocks until the script writes
  // it.
  if (!stream || std::fscanf(stream, "%d", &mPort) != 1)
    throw std::runtime_error("the test server did not start");
  std::fclose(stream);
}

LoopbackServer::~LoopbackServer()
{
  if (mPid > 0)
  {
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
  }
  std::filesystem::remove_all(mFolder);
}

void LoopbackServer::MakeCertificate()
{
  mCertificate = mFolder + "/cert.pem";
  mKey = mFolder + "/key.pem";
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
      mKey + " -out " + mCertificate + " 2>/dev/null";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("openssl could not make a certificate");
}

std::string LoopbackServer::Base(const std::string& route) const
{
  return std::string(mTLS ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort) + "/" + route;
}

int LoopbackServer::Count(const std::string& route) const
{
  const std::string url = Base("count/" + route);
  const nlohmann::json reply = WebRequester(url.c_str(), mCertificate.c_str()).get();
  // Gives -1 when the reply has no count, as with the failure reply.
  return reply.value("count", -1);
}
