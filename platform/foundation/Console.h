#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Writes the line and a newline to stdout as one piece: lines printed from several threads
// never interleave. While a Console::Capture is alive, lines go to it instead.
void print(std::string_view line);

class Console {
public:
    // Collects every line printed, from any thread, while it lives (tests read them). With
    // several alive, each collects every line.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        [[nodiscard]] std::vector<std::string> lines() const;

    private:
        friend class Console;
        void append(std::string_view line);

        mutable std::mutex mutex_;
        // Guarded by mutex_.
        std::vector<std::string> lines_;
    };

    static void print(std::string_view line);
};

} // namespace foundation
