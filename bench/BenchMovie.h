#pragma once

// The movie the video benchmarks play, made once per program by the ffmpeg command.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace bench {

// A 4-second 854×480 test pattern at 25 frames a second, as the grid's 480p renditions are,
// in a folder of the program's own under the temporary directory.
inline const std::filesystem::path& movie480p(const std::string& program) {
    static const std::filesystem::path path = [&program] {
        auto folder = std::filesystem::temp_directory_path() / ("varnelo-bench-" + program);
        std::filesystem::create_directories(folder);
        auto file = folder / "480p.mp4";
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i "
                                    "testsrc=size=854x480:rate=25 -t 4 -pix_fmt yuv420p '" +
                                    file.string() + "'";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("ffmpeg failed");
        return file;
    }();
    return path;
}

} // namespace bench
