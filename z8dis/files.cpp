// Opening input files and writing the image to a file.
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace z8dis {
namespace {

bool write_all(int fd, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// O_EXCL: a file or link already standing under the temporary name is never written through.
int create_temp_beside(const std::string& name, std::string& temp_name) {
    const std::size_t slash = name.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_name = directory + ".z8dis-" + std::to_string(::getpid()) + "-" +
                    std::to_string(attempt) + ".tmp";
        const int fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

// A directory opens as a stream on Linux and then reads as an empty file.
bool open_input(const std::string& name, std::ifstream& in) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return false;
    in.open(name, std::ios::binary);
    return in.is_open();
}

void write_binary(const MemoryImage& image, const std::string& name, std::uint16_t start,
                  std::uint16_t end, std::ostream& out) {
    if (end < start) {
        out << "\nEnd address below start address\n";
        return;
    }
    const std::uint8_t* data = image.data() + start;
    const std::size_t length = std::size_t{end} - start + 1;

    struct stat target {};
    const bool exists = ::stat(name.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode)) {
        out << "\n Unable to open output file\n";
        return;
    }
    // A device or a pipe is written as it stands: putting a regular file in its place would
    // destroy the node.
    if (exists && !S_ISREG(target.st_mode)) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            out << "\n Unable to open output file\n";
            return;
        }
        const bool written = write_all(fd, data, length);
        if (::close(fd) != 0 || !written) out << "\n Unable to write output file\n";
        return;
    }

    // Renamed into place only when complete, so a failed write leaves an older file as it was.
    std::string temp_name;
    const int fd = create_temp_beside(name, temp_name);
    if (fd < 0) {
        out << "\n Unable to open output file\n";
        return;
    }
    const bool written = write_all(fd, data, length) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp_name.c_str());
        out << "\n Unable to write output file\n";
        return;
    }
    if (std::rename(temp_name.c_str(), name.c_str()) != 0) {
        ::unlink(temp_name.c_str());
        out << "\n Unable to open output file\n";
    }
}

}  // namespace z8dis
