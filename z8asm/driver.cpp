// The assembler's run: command line, the two passes, the one context object and the fatal exit.
#include "driver.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <ostream>

#include "statements.hpp"

namespace z8asm {

namespace {

constexpr char USAGE[] =
    "Usage: z8asm name [-m | -i | -z] [-l] [-s]\n"
    "       z8asm -h | --help | --version\n"
    "Assembles name.asm into the object file name.hex.\n"
    "  -m  write Motorola S-records (the default)\n"
    "  -i  write Intel hex records\n"
    "  -z  write the percent format\n"
    "  -l  print a listing of pass 2\n"
    "  -s  print the symbol table\n";

constexpr char CTRL_Z = '\x1a';

constexpr std::size_t READ_BLOCK = 64 * 1024;
constexpr std::size_t CLASSIFIED_BYTES = 64;
constexpr std::size_t OBJECT_BLOCK = 64 * 1024;

// A Ctrl-Z ends the source: the block is cut there and nothing after it is read.
bool fill_read_buffer(AssemblerContext& ctx) {
    if (ctx.source_ended) return false;
    ctx.read_buffer.resize(READ_BLOCK + CLASSIFIED_BYTES);
    ctx.input_file.read(ctx.read_buffer.data(), static_cast<std::streamsize>(READ_BLOCK));
    ctx.read_pos = 0;
    ctx.read_end = static_cast<std::size_t>(ctx.input_file.gcount());
    ctx.classified_valid = false;
    // A source that cannot be read to its end must not pass for a shorter one.
    if (ctx.input_file.bad()) fatal_error(ctx, "Error reading input file");
    const void* ctrl_z = std::memchr(ctx.read_buffer.data(), CTRL_Z, ctx.read_end);
    if (ctrl_z != nullptr) {
        ctx.read_end =
            static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - ctx.read_buffer.data());
        ctx.source_ended = true;
    }
    return ctx.read_end > 0;
}

// Reads the next source line, of any length; false at the end of the source.
bool read_source_line(AssemblerContext& ctx) {
    if (ctx.read_pos == ctx.read_end && !fill_read_buffer(ctx)) return false;
    const char* start = ctx.read_buffer.data() + ctx.read_pos;
    std::size_t available = ctx.read_end - ctx.read_pos;
    // The common case: a short line whose line end is in the block is found, and its fields
    // classified, by one look at 64 bytes, which mostly covers the next lines as well.
    auto below = [](std::size_t n) {
        return n >= CLASSIFIED_BYTES ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    };
    BlockClasses classes;
    std::uint64_t newlines = 0;
    const std::size_t offset = ctx.read_pos - ctx.classified_pos;
    if (ctx.classified_valid && offset < CLASSIFIED_BYTES) {
        classes = shifted(ctx.classes, offset);
        newlines = classes.newlines & below(std::min(available, CLASSIFIED_BYTES - offset));
    }
    if (newlines == 0) {
        classes = ctx.classes = classify_block(start);
        ctx.classified_pos = ctx.read_pos;
        ctx.classified_valid = true;
        newlines = classes.newlines & below(available);
    }
    if (newlines != 0) {
        std::size_t length = static_cast<std::size_t>(__builtin_ctzll(newlines));
        ctx.read_pos += length + 1;
        if (length > 0 && start[length - 1] == '\r') --length;
        ctx.line = std::string_view(start, length);
        ctx.line_has_end = true;
        ctx.field_masks = field_masks(start, length, classes);
        return true;
    }
    ctx.field_masks = FieldMasks{};
    const void* newline = std::memchr(start, '\n', available);
    std::size_t length = 0;
    bool had_line_end = newline != nullptr;
    if (had_line_end) {
        // The common case: the whole line lies in the block and is used where it is.
        length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
        ctx.line = std::string_view(start, length);
        ctx.read_pos += length + 1;
    } else {
        std::string& line = ctx.line_buffer;
        line.assign(start, available);
        ctx.read_pos = ctx.read_end;
        while (fill_read_buffer(ctx)) {
            start = ctx.read_buffer.data();
            newline = std::memchr(start, '\n', ctx.read_end);
            if (newline != nullptr) {
                length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
                line.append(start, length);
                ctx.read_pos = length + 1;
                had_line_end = true;
                break;
            }
            line.append(start, ctx.read_end);
            ctx.read_pos = ctx.read_end;
        }
        ctx.line = line;
    }
    if (had_line_end && !ctx.line.empty() && ctx.line.back() == '\r') ctx.line.remove_suffix(1);
    ctx.line_has_end = had_line_end;
    return true;
}

void open_source(AssemblerContext& ctx, const char* failure) {
    ctx.input_file.close();
    ctx.input_file.clear();
    std::error_code ignored;
    if (std::filesystem::is_directory(ctx.input_path, ignored)) fatal_error(ctx, failure);
    ctx.input_file.open(ctx.input_path, std::ios::in | std::ios::binary);
    if (!ctx.input_file.is_open()) fatal_error(ctx, failure);
    ctx.source_ended = false;
    ctx.read_pos = ctx.read_end = 0;
    ctx.classified_valid = false;
}

constexpr std::uint64_t REPEAT_VALID = std::uint64_t{1} << 26;
constexpr std::uint64_t REPEAT_READS_LABELS = std::uint64_t{1} << 27;

// An entry holds up to three bytes, as many as an instruction has.
void remember_line(AssemblerContext& ctx) {
    std::uint64_t entry = 0;
    if (ctx.line_repeatable && ctx.stmt_byte_count <= 3) {
        entry = static_cast<std::uint64_t>(hash_text(ctx.line)) << 32 | REPEAT_VALID |
                static_cast<std::uint64_t>(ctx.stmt_byte_count) << 24 |
                (ctx.line_reads_labels ? REPEAT_READS_LABELS : 0);
        for (int i = 0; i < ctx.stmt_byte_count; ++i) {
            entry |= static_cast<std::uint64_t>(ctx.stmt_bytes[i]) << (8 * i);
        }
    }
    ctx.repeatable_lines.push_back(entry);
}

// Emits and lists the line as pass 1 assembled it, when its entry holds and the line is the
// one pass 1 read; false when it must be assembled again.
bool repeat_line(AssemblerContext& ctx) {
    const auto index = static_cast<std::size_t>(ctx.line_number - 1);
    if (ctx.hooks.assemble_every_line || ctx.line_number <= ctx.last_define_line ||
        index >= ctx.repeatable_lines.size()) {
        return false;
    }
    const std::uint64_t entry = ctx.repeatable_lines[index];
    if ((entry & REPEAT_VALID) == 0 || entry >> 32 != hash_text(ctx.line)) return false;
    if ((entry & REPEAT_READS_LABELS) != 0 && ctx.label_changed_after_use) return false;
    const auto count = static_cast<int>(entry >> 24 & 3);
    for (int i = 0; i < count; ++i)
        emit_byte(ctx, static_cast<std::uint16_t>(entry >> (8 * i) & 0xFF));
    ctx.stmt_length = static_cast<std::uint16_t>(count);
    list_line(ctx);
    return true;
}

void run_pass(AssemblerContext& ctx) {
    ctx.line_number = 1;
    while (read_source_line(ctx)) {
        ctx.line_cursor = 0;
        ctx.stmt_byte_count = 0;
        ctx.stmt_length = 0;
        if (ctx.pass == 1) {
            ctx.line_repeatable = false;
            process_line(ctx);
            remember_line(ctx);
        } else if (!repeat_line(ctx)) {
            process_line(ctx);
        }
        if (ctx.output_file != nullptr && ctx.output_file->fail()) {
            fatal_error(ctx, "Error writing output file");
        }
        ++ctx.line_number;
    }
    // The next pass reuses the block; an error between the passes still shows this line.
    if (ctx.line.data() != ctx.line_buffer.data()) {
        ctx.line_buffer.assign(ctx.line);
        ctx.line = ctx.line_buffer;
    }
    ctx.input_file.close();
}

// The object file is written under a temporary name beside its target and renamed into place
// at the end, so a failed run leaves an older object file untouched.
void create_object_file(AssemblerContext& ctx) {
    ctx.temp_path = ctx.output_path + ".XXXXXX";
    int fd = mkstemp(ctx.temp_path.data());
    if (fd < 0) {
        ctx.temp_path.clear();
        fatal_error(ctx, "Can't open output file");
    }
    // mkstemp creates the file private; an object file gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    ctx.object_buffer.open(fd);
    ctx.object_file.clear();
    ctx.output_file = &ctx.object_file;
}

void commit_object_file(AssemblerContext& ctx) {
    // A failure from here on belongs to the last line read, which the error block shows.
    if (ctx.line_number > 1) --ctx.line_number;
    ctx.output_file = nullptr;
    bool written = ctx.object_file.flush() && ctx.object_buffer.close();
    if (!written) fatal_error(ctx, "Error writing output file");
    if (std::rename(ctx.temp_path.c_str(), ctx.output_path.c_str()) != 0) {
        fatal_error(ctx, "Error writing output file");
    }
    ctx.temp_path.clear();
}

void discard_object_file(AssemblerContext& ctx) {
    ctx.output_file = nullptr;
    ctx.object_buffer.close();
    if (!ctx.temp_path.empty()) {
        std::remove(ctx.temp_path.c_str());
        ctx.temp_path.clear();
    }
}

void assemble(AssemblerContext& ctx, const std::vector<std::string>& args) {
    ctx.out << "\n\tz8 Cross Assembler Ver. 1.2\n";
    ctx.input_path = args[0] + ".asm";
    open_source(ctx, "Can't open input file");
    ctx.output_path = args[0] + ".hex";
    ctx.output_format = FORMAT_MOTOROLA;
    ctx.listing_enabled = false;
    for (std::size_t i = 1; i < args.size(); ++i) parse_option(ctx, args[i]);

    ctx.bytes_generated = 0;
    ctx.show_source = true;
    ctx.pass = 1;
    ctx.location_counter = 0;
    ctx.out << "Pass 1:\n";
    run_pass(ctx);

    ctx.pass = 2;
    ctx.line_number = 1;
    ctx.location_counter = 0;
    ctx.bytes_generated = 0;
    ctx.out << "Pass 2:\n";
    if (ctx.hooks.between_passes) ctx.hooks.between_passes(ctx);
    open_source(ctx, "Can't re-open input file");
    create_object_file(ctx);
    run_pass(ctx);

    switch (ctx.output_format) {
        case FORMAT_PERCENT:
            finish_percent(ctx);
            break;
        case FORMAT_MOTOROLA:
            finish_srec(ctx);
            break;
        default:
            finish_intel(ctx);
            break;
    }
    commit_object_file(ctx);
    ctx.out << "\n\tAssembly Complete..\n";
    ctx.out << '\t' << ctx.bytes_generated << " Bytes Generated.\n";
    dump_symbols(ctx);
}

void print_fatal_block(AssemblerContext& ctx, const char* message) {
    ctx.out << "\n ** Fatal Error ** at line # " << ctx.line_number << '\n';
    // Always with a line end, also for a last line that has none.
    if (ctx.line_has_end || !ctx.line.empty()) ctx.out << ctx.line << '\n';
    ctx.out << message << '\n';
    ctx.out << "Assembly Terminated\n";
}

}  // namespace

void DescriptorBuffer::open(int fd) {
    close();
    fd_ = fd;
    failed_ = false;
    buffer_.resize(OBJECT_BLOCK);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool DescriptorBuffer::flush_pending() {
    const char* data = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0 && !failed_) {
        ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !failed_;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type ch) {
    if (fd_ < 0 || !flush_pending()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

int DescriptorBuffer::sync() {
    return fd_ >= 0 && flush_pending() ? 0 : -1;
}

bool DescriptorBuffer::close() {
    if (fd_ < 0) return !failed_;
    flush_pending();
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    setp(nullptr, nullptr);
    return !failed_;
}

void fatal_error(AssemblerContext&, const std::string& message) {
    throw FatalError(message);
}

void fatal_syntax_error(AssemblerContext& ctx) {
    fatal_error(ctx, "Syntax Error .. Unable to evaluate..");
}

void parse_option(AssemblerContext& ctx, const std::string& argument) {
    if (argument.empty() || argument[0] != '-') return;
    char letter = argument.size() > 1 ? argument[1] : '\0';
    switch (letter) {
        case 'm':
            ctx.output_format = FORMAT_MOTOROLA;
            break;
        case 'i':
            ctx.output_format = FORMAT_INTEL;
            break;
        case 'z':
            ctx.output_format = FORMAT_PERCENT;
            break;
        case 'l':
            ctx.listing_enabled = true;
            break;
        case 's':
            ctx.symbol_dump = true;
            break;
        default:
            fatal_error(ctx, "Invalid assembler option");
    }
}

int run_assembler(const std::vector<std::string>& args, std::ostream& out) {
    return run_assembler(args, out, RunHooks{});
}

int run_assembler(const std::vector<std::string>& args, std::ostream& out, const RunHooks& hooks) {
    if (args.empty()) {
        out << USAGE;
        return 2;
    }
    if (args[0] == "-h" || args[0] == "--help") {
        out << USAGE;
        return 0;
    }
    if (args[0] == "--version") {
        out << "z8asm " << Z8_VERSION << '\n';
        return 0;
    }
    AssemblerContext ctx(out);
    ctx.hooks = hooks;
    int status = 0;
    try {
        assemble(ctx, args);
    } catch (const FatalError& error) {
        print_fatal_block(ctx, error.what());
        status = 1;
    } catch (const std::bad_alloc&) {
        print_fatal_block(ctx, "Out of memory");
        status = 1;
    }
    ctx.input_file.close();
    discard_object_file(ctx);
    out.flush();
    return status;
}

}  // namespace z8asm
