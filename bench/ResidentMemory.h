#pragma once

// The resident memory of the benchmark's own process, for the benchmarks that report it.

#include <cstdio>
#include <cstring>

namespace bench {

// VmRSS in megabytes (10^6 bytes); 0 when /proc cannot be read.
inline double residentMegabytes() {
    double kilobytes = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "VmRSS:", 6) == 0) {
                std::sscanf(line + 6, "%lf", &kilobytes);
                break;
            }
        }
        std::fclose(status);
    }
    return kilobytes * 1024 / 1e6;
}

} // namespace bench
