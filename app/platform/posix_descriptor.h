// A file descriptor owned by one object, and the writes and error texts the
// app's link-safe file writers share (POSIX only).
#pragma once

#include <QByteArray>
#include <QString>

#ifndef Q_OS_WIN
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vx::app {

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The system's words for an errno value.
inline QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every byte out, past short writes and signals.
inline bool writeEvery(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

}  // namespace vx::app

#endif
