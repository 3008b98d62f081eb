#pragma once
// A container engine stand-in on a Unix socket in a test's own folder: it records each request and answers
// it the way the test asks (an answer, silence, a flood, an early close).

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvel::testing {

class FakeEngine {
public:
    // Answers one accepted connection; the request has already been read.
    using Answer = std::function<void(int fd, const std::atomic<bool>& stopping)>;

    // `readsRequest` false: the engine answers (or closes) at once, before the request arrives.
    FakeEngine(const std::string& path, Answer answer, bool readsRequest = true)
        : answer_(std::move(answer)), readsRequest_(readsRequest)
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeEngine()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }

    bool isListening() const { return listener_ >= 0; }
    std::vector<std::string> requests()
    {
        std::lock_guard guard(lock_);
        return requests_;
    }

    // Writes all of `text`, giving up when the client has gone.
    static void write(int fd, const std::string& text)
    {
        std::size_t sent = 0;
        while (sent < text.size()) {
            ssize_t wrote = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return;
            sent += static_cast<std::size_t>(wrote);
        }
    }
    // Waits until the test ends or the client goes away.
    static void hang(int fd, const std::atomic<bool>& stopping)
    {
        while (!stopping) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0) {
                char byte;
                if (::recv(fd, &byte, 1, 0) <= 0)
                    return;
            }
        }
    }

private:
    void serve()
    {
        while (!stopping_) {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string request = readsRequest_ ? readRequest(client) : std::string();
            {
                std::lock_guard guard(lock_);
                requests_.push_back(request);
            }
            answer_(client, stopping_);
            ::close(client);
        }
    }

    std::string readRequest(int client)
    {
        std::string request;
        char buffer[512];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192 && !stopping_) {
            pollfd entry{client, POLLIN, 0};
            if (::poll(&entry, 1, 1000) <= 0)
                break;
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        return request;
    }

    Answer answer_;
    bool readsRequest_ = true;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> requests_;
};

// An answer that writes `text` and closes.
inline FakeEngine::Answer replying(std::string text)
{
    return [text](int fd, const std::atomic<bool>&) { FakeEngine::write(fd, text); };
}

} // namespace quorvel::testing
