/*
 * Reads and creates host files meant only for their owner, such as one holding a secret key. Group
 * or other permission bits cause a refusal, and every failure returns false with a readable reason
 * in `error`.
 */
#include "system/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv {

bool HostFileOpenToOthers(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

bool ReadPrivateHostFile(const std::string& hostPath, std::string& content, std::string& error) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "The file \"" + hostPath + "\" cannot be read: " + std::strerror(errno);
    return false;
  }
  struct stat st;
  // The mode is checked on the open descriptor, so it belongs to the file actually read even if
  // the path is swapped after the open.
  if (::fstat(fd, &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::close(fd);
    error = "The file \"" + hostPath + "\" holds a secret key and other users may read it; make it private (chmod 600 \"" +
            hostPath + "\")";
    return false;
  }
  content.clear();
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) content.append(buf, static_cast<size_t>(n));
  // errno is saved before close can change it; n is 0 at end of file and negative only when a read
  // failed.
  const int err = errno;
  ::close(fd);
  if (n < 0) {
    error = "The file \"" + hostPath + "\" cannot be read: " + std::strerror(err);
    return false;
  }
  return true;
}

bool WriteNewPrivateHostFile(const std::string& hostPath, const std::string& content, std::string& error) {
  const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "The file \"" + hostPath + "\" cannot be made: " + std::strerror(errno);
    return false;
  }
  // fchmod sets exactly 0600, whatever the umask made of the mode given to open.
  const bool written = ::fchmod(fd, 0600) == 0 &&
                       ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
                       ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!written) {
    ::unlink(hostPath.c_str());
    error = "The file \"" + hostPath + "\" cannot be written: " + std::strerror(err);
  }
  return written;
}

}  // namespace zv
