// What the fuzz targets share: a private scratch folder, file writing, a sink for console output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <streambuf>
#include <string>

namespace z8fuzz {

// One folder per fuzzing process, removed when the process ends normally. Every input creates
// and deletes files, so a memory file system (/dev/shm) is preferred to the disk.
class ScratchDir {
public:
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::error_code ignored;
        std::string base = tmp != nullptr && *tmp != '\0'                       ? tmp
                           : std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm"
                                                                                : "/tmp";
        std::string pattern = base + "/z8fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }

    // Empties the folder between inputs, so that one input's files never meet the next.
    void clear() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }

private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) {
        std::perror(path.c_str());
        std::abort();
    }
}

inline void write_file(const std::string& path, const std::string& text) {
    write_file(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The file's bytes, or "" when there is none.
inline std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Console output is formatted in full and then dropped.
class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class NullStream : public std::ostream {
public:
    NullStream() : std::ostream(&buffer_) {}

private:
    NullBuffer buffer_;
};

// A broken invariant is a crash for the fuzzer, with the reason on stderr.
[[noreturn]] inline void fail(const std::string& reason) {
    std::fprintf(stderr, "invariant broken: %s\n", reason.c_str());
    std::abort();
}

}  // namespace z8fuzz
