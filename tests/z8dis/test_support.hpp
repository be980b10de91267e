// Helpers of the monitor tests: a scratch directory, whole files, an in-process session.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/memory.hpp"
#include "monitor/monitor.hpp"

namespace z8dis_test {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "z8dis-test-XXXXXX");
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string to_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The whole standard output of a session typed as input; the exit status goes to status, and
// standard error to errors.
inline std::string run_session(const std::string& input, int* status = nullptr,
                               std::string* errors = nullptr) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    z8dis::StreamLineSource source(in, out);
    const int result = z8dis::run_monitor(source, out, {}, {}, nullptr, UINT64_MAX, &err);
    if (status) *status = result;
    if (errors) *errors = err.str();
    return out.str();
}

// An image, the hex loaders' start address and a console, for calling one command's operation
// directly.
struct Bench {
    Bench() { image.assign(z8dis::IMAGE_SIZE, 0); }
    z8dis::MemoryImage image;
    std::uint16_t hex_load_start = 0;
    std::ostringstream out;
};

// An image of fill bytes with the given runs of bytes stored over it.
using Stores = std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>;
inline std::vector<std::uint8_t> image_with(std::uint8_t fill, const Stores& stores) {
    std::vector<std::uint8_t> image(z8dis::IMAGE_SIZE, fill);
    for (const auto& [address, bytes] : stores) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            image[static_cast<std::uint16_t>(address + i)] = bytes[i];
        }
    }
    return image;
}

// The first address where two images differ, or -1.
inline long first_difference(const std::vector<std::uint8_t>& a,
                             const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) return static_cast<long>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

}  // namespace z8dis_test
