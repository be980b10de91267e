// Opening input files and writing the image to a file.
#include "io/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

// The file a name finally stands for: a symbolic link is followed (a relative one from its own
// folder), so that the file behind it is replaced and the link stays. A loop of links, or one
// too deep, is left as the name; writing beside it then fails or replaces the last link.
std::string resolve_links(std::string name) {
    constexpr int MAX_LINKS = 40;
    for (int depth = 0; depth < MAX_LINKS; ++depth) {
        struct stat link {};
        if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return name;
        std::string points_to(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.c_str(), points_to.data(), points_to.size());
        if (length < 0 || static_cast<std::size_t>(length) >= points_to.size()) return name;
        points_to.resize(static_cast<std::size_t>(length));
        if (!points_to.empty() && points_to.front() != '/') {
            const std::size_t slash = name.rfind('/');
            if (slash != std::string::npos) points_to = name.substr(0, slash + 1) + points_to;
        }
        name = points_to;
    }
    return name;
}

}  // namespace

// A directory opens as a stream on Linux and then reads as an empty file.
bool open_input(const std::string& name, std::ifstream& in) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return false;
    in.open(name, std::ios::binary);
    return in.is_open();
}

bool write_output_file(const std::string& name, const void* bytes, std::size_t length,
                       std::ostream& out) {
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    const std::string target = resolve_links(name);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        out << "\n Unable to open output file\n";
        return false;
    }
    // A device or a pipe is written as it stands: putting a regular file in its place would
    // destroy the node.
    if (exists && !S_ISREG(existing.st_mode)) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            out << "\n Unable to open output file\n";
            return false;
        }
        const bool written = write_all(fd, data, length);
        if (::close(fd) != 0 || !written) {
            out << "\n Unable to write output file\n";
            return false;
        }
        return true;
    }

    // Renamed into place only when complete, so a failed write leaves an older file as it was.
    std::string temp_name;
    const int fd = create_temp_beside(target, temp_name);
    if (fd < 0) {
        out << "\n Unable to open output file\n";
        return false;
    }
    // The new file keeps the old one's permissions (and owner, where we may set it).
    if (exists) {
        (void)::fchmod(fd, existing.st_mode & 07777);
        (void)!::fchown(fd, existing.st_uid, existing.st_gid);
    }
    const bool written = write_all(fd, data, length) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp_name.c_str());
        out << "\n Unable to write output file\n";
        return false;
    }
    if (std::rename(temp_name.c_str(), target.c_str()) != 0) {
        ::unlink(temp_name.c_str());
        out << "\n Unable to open output file\n";
        return false;
    }
    return true;
}

bool write_binary(const MemoryImage& image, const std::string& name, std::uint16_t start,
                  std::uint16_t end, std::ostream& out) {
    if (end < start) {
        out << "\nEnd address below start address\n";
        return false;
    }
    return write_output_file(name, image.data() + start, std::size_t{end} - start + 1, out);
}

}  // namespace z8dis
