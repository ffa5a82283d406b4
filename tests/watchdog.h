// Ends the whole test program when a step hangs (a dialog or page that opened
// a FIFO would wait for a writer for ever): a failure instead of a stuck run.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace testsupport {

class Watchdog {
public:
    /// Exits with status 3 and `what` froze on standard error unless
    /// destroyed within `seconds`.
    Watchdog(int seconds, std::string what) : m_message("watchdog: " + what + " froze\n") {
        m_thread = std::thread([this, seconds] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (!m_done && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!m_done) {
                [[maybe_unused]] const ssize_t written =
                    ::write(2, m_message.data(), m_message.size());
                ::_exit(3);
            }
        });
    }
    ~Watchdog() {
        m_done = true;
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string m_message;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace testsupport
