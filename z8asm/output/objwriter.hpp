// The object file: the path of every object byte, the three formats and the file's safe
// creation, commit and removal.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace z8asm {

enum OutputFormat : int {
    FORMAT_MOTOROLA = 1,
    FORMAT_INTEL = 2,
    FORMAT_PERCENT = 3,
    FORMAT_BINARY = 4,  // the image from the lowest to the highest address written
};

class DescriptorBuffer;

// A file written under a temporary name beside its path and renamed into place by commit, so
// that a failed run leaves an older file untouched. A symbolic link is written through: its
// target is replaced, keeping its permissions. `what` names the file in the messages ("the
// object file").
class OutputFile {
public:
    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // "Can't open output file" when the temporary file cannot be made.
    std::ostream& create(const std::string& path, const std::string& what);
    // Writes what is pending and closes: "Error writing output file" when anything was lost,
    // or when a folder stands at the path, which no rename could replace. The last step that
    // can fail for a reason of the file's own, so that the commits of a run go together.
    void close();
    // Renames the closed file into place; "Error writing output file" on failure.
    void commit();
    // Closes and removes an uncommitted file; safe to call at any time.
    void discard();

private:
    std::string path_, temp_path_, what_;
    std::unique_ptr<DescriptorBuffer> buffer_;
    std::ostream stream_;
};

// Whether two paths name one file: the same device and inode where both exist, the same
// normalised path (symbolic links followed) where neither does.
bool same_file(const std::string& a, const std::string& b);

// Writes nothing until a stream is open, so that pass 1 passes its bytes through the same
// path as pass 2.
class ObjectWriter {
public:
    ObjectWriter();
    ~ObjectWriter();
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    // The object file, an OutputFile: written under a temporary name, closed, then committed.
    void create(const std::string& path, OutputFormat format);
    // The byte of the gaps in a binary image.
    void set_fill(std::uint8_t fill) { fill_ = fill; }
    // Writes to a stream the caller owns, until finish.
    void open(std::ostream& stream, OutputFormat format);
    // The path of every object byte; counted, and written in the format when a stream is open.
    void emit_byte(std::uint8_t b);
    // An instruction's or a word's bytes, as emit_byte would take them one by one. Most go
    // into the pending record in one step: byte by byte they cost 3% more instructions of an
    // assembly.
    void emit_bytes(const std::uint8_t* bytes, int count) {
        if (stream_ != nullptr && format_ != FORMAT_BINARY && format_ != FORMAT_PERCENT &&
            address_ + static_cast<std::uint32_t>(count) <= 0x10000 &&
            record_count_ + count < RECORD_CAPACITY) {
            std::memcpy(record_data_ + record_count_, bytes, static_cast<std::size_t>(count));
            record_count_ += count;
            address_ += static_cast<std::uint32_t>(count);
            bytes_generated_ += count;
            return;
        }
        for (int i = 0; i < count; ++i) emit_byte(bytes[i]);
    }
    // The next byte belongs at address: the pending record ends here.
    void set_address(std::uint16_t address);
    // The pending record and the end record of the format.
    void finish();
    // Flushes and closes the file; "Error writing output file" on failure.
    void close();
    // Renames the closed file into place; "Error writing output file" on failure.
    void commit() { file_.commit(); }
    // Closes and removes an uncommitted file; safe to call at any time.
    void discard();

    bool write_failed() const { return stream_ != nullptr && stream_->fail(); }
    // Whether a byte was written at an address from `from` up to, not including, `to` (both
    // while a stream is open).
    bool written_between(std::uint16_t from, std::uint16_t to);
    // True once after a byte was written past FFFF, at 0000 again.
    bool take_wrap() {
        const bool wrapped = wrapped_;
        wrapped_ = false;
        return wrapped;
    }
    long bytes_generated() const { return bytes_generated_; }

private:
    void flush_record();
    void write_text(const char* text, int length);
    void write_percent_line(std::uint16_t value, bool leading_zeros);

    static constexpr int RECORD_CAPACITY = 32;

    OutputFormat format_ = FORMAT_MOTOROLA;
    std::ostream* stream_ = nullptr;
    long bytes_generated_ = 0;
    std::uint8_t record_data_[RECORD_CAPACITY] = {};
    int record_count_ = 0;
    std::uint16_t record_address_ = 0;
    void close_run();
    bool written(std::uint32_t address) const {
        return (written_[address / 64] >> (address % 64)) & 1;
    }

    std::uint32_t address_ = 0;  // of the next byte; past FFFF only until that byte is written
    bool wrapped_ = false;
    // The addresses written, a bit each, marked a run at a time (from run_start_ to address_)
    // when the address moves or is asked for: emit_byte only counts.
    std::uint32_t run_start_ = 0;
    std::vector<std::uint64_t> written_ = std::vector<std::uint64_t>(65536 / 64);
    std::vector<std::uint8_t> image_;  // the binary format's bytes
    std::uint8_t fill_ = 0xFF;

    OutputFile file_;
};

}  // namespace z8asm
