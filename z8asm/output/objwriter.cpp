// The object file: the path of every object byte, the three formats and the file's safe
// creation, commit and removal.
#include "objwriter.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <streambuf>
#include <vector>

#include "fatal.hpp"
#include "text.hpp"

namespace z8asm {

// Buffered output straight to a file descriptor (the one mkstemp returned, so the file written
// is the file created); remembers whether any write or the close failed.
class DescriptorBuffer : public std::streambuf {
public:
    // The descriptor belongs to this object from here on. The put area spans the whole block, so
    // overflow runs only once 64 KiB are pending.
    explicit DescriptorBuffer(int fd) : fd_(fd), buffer_(BLOCK) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
    ~DescriptorBuffer() override { close(); }

    // Writes what is pending and closes; false when anything written was lost.
    bool close() {
        // A second close only repeats the first one's verdict, so close, discard and the
        // destructor may follow one another.
        if (fd_ < 0) return !failed_;
        flush_pending();
        if (::close(fd_) != 0) failed_ = true;
        fd_ = -1;
        // With no put area left, a later byte goes to overflow, which refuses it because fd_ is
        // negative.
        setp(nullptr, nullptr);
        return !failed_;
    }

protected:
    int_type overflow(int_type ch) override {
        if (fd_ < 0 || !flush_pending()) return traits_type::eof();
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
        return ch;
    }
    int sync() override { return fd_ >= 0 && flush_pending() ? 0 : -1; }

private:
    static constexpr std::size_t BLOCK = 64 * 1024;

    // Empties the put area even after a failure: failed_ stays set, the loop is then skipped and
    // the pending bytes are dropped.
    bool flush_pending() {
        const char* data = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0 && !failed_) {
            ssize_t n = ::write(fd_, data, left);
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed_ = true;
                break;
            }
            // A write may take only part of the data; the loop goes on with the rest.
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return !failed_;
    }

    int fd_;
    bool failed_ = false;
    std::vector<char> buffer_;
};

namespace {

// Longest record line: mark, count, address, type, 32 data bytes, checksum, line end.
constexpr int RECORD_LINE_MAX = 1 + 2 + 4 + 2 + 2 * 32 + 2 + 1;

// The two upper-case hex digits of every byte, so that a record line is built a pair at a time.
constexpr auto HEX_PAIRS = [] {
    struct Pairs {
        char text[256][2];
    } pairs{};
    for (int i = 0; i < 256; ++i) {
        pairs.text[i][0] = UPPER_HEX_DIGITS[i >> 4];
        pairs.text[i][1] = UPPER_HEX_DIGITS[i & 0xF];
    }
    return pairs;
}();

}  // namespace

namespace {

// The file a path names after its symbolic links, which need not exist yet.
std::string link_target(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target = path;
    std::error_code error;
    // The limit on hops ends the walk when links point at each other in a circle.
    for (int hops = 0; hops < 40 && fs::is_symlink(target, error); ++hops) {
        const fs::path next = fs::read_symlink(target, error);
        if (error) break;
        // A relative link counts from its own folder: out/a.hex pointing to b.hex gives out/b.hex.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    const bool first_exists = ::stat(a.c_str(), &first) == 0;
    const bool second_exists = ::stat(b.c_str(), &second) == 0;
    // When just one of the two exists they cannot be the same file, and the result is false
    // without comparing names.
    if (first_exists || second_exists) {
        return first_exists && second_exists && first.st_dev == second.st_dev &&
               first.st_ino == second.st_ino;
    }
    namespace fs = std::filesystem;
    auto normal = [](const std::string& path) {
        std::error_code error;
        // A link whose target does not exist yet would stay unresolved in weakly_canonical, so
        // link_target follows it first.
        fs::path absolute = fs::absolute(link_target(path), error);
        if (error) return fs::path(path).lexically_normal();
        fs::path canonical = fs::weakly_canonical(absolute, error);
        return error ? absolute.lexically_normal() : canonical;
    };
    return normal(a) == normal(b);
}

OutputFile::OutputFile() : stream_(nullptr) {}

OutputFile::~OutputFile() {
    discard();
}

std::ostream& OutputFile::create(const std::string& path, const std::string& what) {
    // An earlier uncommitted file must go before temp_path_ is overwritten, or nothing would
    // remember its name.
    discard();
    what_ = what;
    path_ = link_target(path);
    // The temporary file lies in the target's own folder, so commit's rename stays within one
    // directory. mkstemp replaces the six X's in place.
    temp_path_ = path_ + ".XXXXXX";
    int fd = mkstemp(temp_path_.data());
    if (fd < 0) {
        // No file was made, so discard must find no name to remove.
        temp_path_.clear();
        fatal_error("Can't open output file", "cannot create " + what + " " + in_quotes(path));
    }
    // mkstemp creates the file private; an output file keeps the permissions of the one it
    // replaces, or gets the usual ones.
    struct stat existing {};
    if (::stat(path_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        fchmod(fd, existing.st_mode & 07777);
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0644.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    }
    buffer_ = std::make_unique<DescriptorBuffer>(fd);
    stream_.rdbuf(buffer_.get());
    stream_.clear();
    return stream_;
}

void OutputFile::close() {
    // The flush comes first, so a stream that failed earlier counts as an error even if the
    // descriptor would still close cleanly. In that case discard closes the descriptor.
    const bool written = stream_.flush() && buffer_->close();
    std::error_code ignored;
    if (!written || std::filesystem::is_directory(path_, ignored)) {
        fatal_error("Error writing output file", "cannot write " + what_ + " " + in_quotes(path_));
    }
}

void OutputFile::commit() {
    if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
        fatal_error("Error writing output file", "cannot write " + what_ + " " + in_quotes(path_));
    }
    // Nothing is left under the temporary name, so a later discard removes nothing. After a failed
    // rename the name stays set for it.
    temp_path_.clear();
}

void OutputFile::discard() {
    if (buffer_) buffer_->close();
    if (!temp_path_.empty()) {
        std::remove(temp_path_.c_str());
        temp_path_.clear();
    }
}

ObjectWriter::ObjectWriter() = default;

ObjectWriter::~ObjectWriter() {
    discard();
}

// Starts from an empty address map at address 0. fill_ is left alone, so set_fill may come before
// or after.
void ObjectWriter::open(std::ostream& stream, OutputFormat format) {
    format_ = format;
    stream_ = &stream;
    bytes_generated_ = 0;
    record_count_ = 0;
    record_address_ = 0;
    address_ = 0;
    run_start_ = 0;
    wrapped_ = false;
    written_.assign(written_.size(), 0);
    if (format == FORMAT_BINARY) image_.assign(65536, 0);
}

void ObjectWriter::create(const std::string& path, OutputFormat format) {
    open(file_.create(path, "the object file"), format);
}

void ObjectWriter::close() {
    // Dropped before the file closes: from here emit_byte only counts.
    stream_ = nullptr;
    file_.close();
}

void ObjectWriter::discard() {
    stream_ = nullptr;
    file_.discard();
}

// Straight into the stream's buffer: a record line needs none of the stream's formatting. A
// short write marks the stream failed, as its own write would.
void ObjectWriter::write_text(const char* text, int length) {
    if (stream_ != nullptr && stream_->rdbuf()->sputn(text, length) != length) {
        stream_->setstate(std::ios::badbit);
    }
}

// Shared by both record formats: count, address and data, each added to the checksum. The line
// is built through a local pointer, which the stores of its characters cannot alias.
void ObjectWriter::flush_record() {
    // Two address changes in a row leave no empty record between them.
    if (record_count_ == 0) return;
    const bool intel = format_ == FORMAT_INTEL;
    char text[RECORD_LINE_MAX];
    char* end = text;
    unsigned checksum = 0;
    auto hex_byte = [&end](unsigned value) {
        end[0] = HEX_PAIRS.text[value][0];
        end[1] = HEX_PAIRS.text[value][1];
        end += 2;
    };
    auto summed_byte = [&](unsigned value) {
        hex_byte(value);
        checksum += value;
    };
    const auto count = static_cast<unsigned>(record_count_);
    *end++ = intel ? ':' : 'S';
    if (!intel) *end++ = '1';
    // A Motorola count includes the two address bytes and the checksum, an Intel count only the
    // data.
    summed_byte(intel ? count : count + 3);
    summed_byte(record_address_ >> 8);
    summed_byte(record_address_ & 0xFF);
    // The Intel record type is zero, so leaving it out of the checksum changes nothing.
    if (intel) hex_byte(0x00);
    for (unsigned i = 0; i < count; ++i) summed_byte(record_data_[i]);
    // Intel takes the two's complement, Motorola the one's. Bytes 21 46 at 0100 sum to 6A with
    // count 2, giving :02010000214696, and to 6D with count 5, giving S1050100214692. The outer
    // mask turns 0x100 into 00.
    hex_byte(intel ? (0x100 - (checksum & 0xFF)) & 0xFF : ~checksum & 0xFF);
    *end++ = '\n';
    write_text(text, static_cast<int>(end - text));
    // The next record continues where this one ended, so a long run needs no set_address.
    record_address_ = static_cast<std::uint16_t>(record_address_ + record_count_);
    record_count_ = 0;
}

void ObjectWriter::write_percent_line(std::uint16_t value, bool leading_zeros) {
    char text[8];
    int length = 0;
    text[length++] = '%';
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        int digit = (value >> shift) & 0xF;
        // A data byte has at least two digits, an address no leading zeros: byte 0C gives %0c,
        // address 0100 gives %100 and address 0 gives %0.
        started = started || digit != 0 || shift == 0 || (leading_zeros && shift <= 4);
        if (started) text[length++] = LOWER_HEX_DIGITS[digit];
    }
    text[length++] = '\n';
    write_text(text, length);
}

// Marks the run word by word: addresses 60 to 69 set four bits in the first word and six in the
// second. Calling it again marks nothing, as the run is then empty.
void ObjectWriter::close_run() {
    for (std::uint32_t a = run_start_; a < address_;) {
        const std::uint32_t bit = a % 64;
        const std::uint32_t count = std::min<std::uint32_t>(64 - bit, address_ - a);
        // Shifting a 64-bit value by 64 is undefined, so a full word has its own case.
        const std::uint64_t ones =
            count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        written_[a / 64] |= ones << bit;
        a += count;
    }
    run_start_ = address_;
}

bool ObjectWriter::written_between(std::uint16_t from, std::uint16_t to) {
    // The bytes since the last address change are not in the map yet.
    close_run();
    for (std::uint32_t a = from; a < to; ++a) {
        if (written(a)) return true;
    }
    return false;
}

void ObjectWriter::emit_byte(std::uint8_t b) {
    ++bytes_generated_;
    if (stream_ == nullptr) return;
    // Wrapping waits for the next byte, so code that ends exactly at FFFF reports no wrap. The run
    // must be closed before the address is reset, or its marks would be lost.
    if (address_ > 0xFFFF) {
        close_run();
        address_ = run_start_ = 0;
        wrapped_ = true;
    }
    if (format_ == FORMAT_BINARY) image_[address_] = b;
    ++address_;
    if (format_ == FORMAT_BINARY) return;
    if (format_ == FORMAT_PERCENT) {
        write_percent_line(b, true);
        return;
    }
    record_data_[record_count_++] = b;
    // A full record is flushed at once, so there is always room for the next byte.
    if (record_count_ == RECORD_CAPACITY) flush_record();
}

void ObjectWriter::set_address(std::uint16_t address) {
    if (stream_ == nullptr) return;
    close_run();
    address_ = run_start_ = address;
    if (format_ == FORMAT_BINARY) return;
    if (format_ == FORMAT_PERCENT) {
        write_percent_line(address, false);
        return;
    }
    // The pending bytes belong to the old address. flush_record both writes and advances
    // record_address_, so the new one is set after it.
    flush_record();
    record_address_ = address;
}

void ObjectWriter::finish() {
    switch (format_) {
        case FORMAT_MOTOROLA:
            flush_record();
            write_text("S9030000FC\n", 11);
            break;
        case FORMAT_INTEL:
            flush_record();
            write_text(":00000001FF\n", 12);
            break;
        case FORMAT_PERCENT:
            write_text("+\n", 2);
            break;
        case FORMAT_BINARY: {
            close_run();
            // If nothing was written, low reaches 65536 and no output follows. Otherwise the
            // search down from high needs no bound, as it stops at low at the latest.
            std::uint32_t low = 0, high = 65535;
            while (low < 65536 && !written(low)) ++low;
            if (low == 65536) break;
            while (!written(high)) --high;
            // Only the gaps are filled: bytes at 0100 and 0103 give four bytes, the middle two
            // being fill_.
            for (std::uint32_t a = low; a <= high; ++a) {
                if (!written(a)) image_[a] = fill_;
            }
            write_text(reinterpret_cast<const char*>(image_.data() + low),
                       static_cast<int>(high - low + 1));
            break;
        }
    }
}

}  // namespace z8asm
