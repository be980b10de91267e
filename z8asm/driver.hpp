// The assembler's run: command line, the two passes, the one context object and the fatal exit.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "encoder.hpp"
#include "objwriter.hpp"
#include "scanner.hpp"
#include "symbols.hpp"

namespace z8asm {

enum OutputFormat : int { FORMAT_MOTOROLA = 1, FORMAT_INTEL = 2, FORMAT_PERCENT = 3 };

struct AssemblerContext;

// Buffered output straight to a file descriptor (the one mkstemp returned, so the file written
// is the file created); remembers whether any write or the close failed.
class DescriptorBuffer : public std::streambuf {
public:
    DescriptorBuffer() = default;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
    ~DescriptorBuffer() override { close(); }

    void open(int fd);
    bool is_open() const { return fd_ >= 0; }
    // Writes what is pending and closes; false when anything written since open was lost.
    bool close();

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    bool flush_pending();

    int fd_ = -1;
    bool failed_ = false;
    std::vector<char> buffer_;
};

// Seams for tests: each is called, when set, at the point its name gives.
struct RunHooks {
    std::function<void(AssemblerContext&)> between_passes;
    std::function<void()> before_table_allocation;  // may throw std::bad_alloc
    bool assemble_every_line = false;               // pass 2 repeats none of the lines pass 1 kept
};

// All state of one assembler run; made by run_assembler and passed by reference.
struct AssemblerContext {
    explicit AssemblerContext(std::ostream& console) : out(console) {}

    int pass = 0;                        // 0 before pass 1, then 1 and 2
    std::uint16_t location_counter = 0;  // wraps modulo 65536
    long line_number = 0;                // real source lines, 1-based within a pass
    long bytes_generated = 0;            // bytes passed to emit_byte in the current pass
    int output_format = FORMAT_MOTOROLA;
    bool listing_enabled = false;
    bool symbol_dump = false;
    std::uint16_t stmt_length = 0;
    std::uint8_t stmt_bytes[8] = {};  // emit_byte stores at most this many per listing line
    int stmt_byte_count = 0;
    bool show_source = true;
    int opcode_index = 0;
    std::string last_label;

    // The current line without its line end, as read: a view into the read block, or into
    // line_buffer when the line spans blocks or must outlive them.
    std::string_view line;
    std::string line_buffer;
    bool line_has_end = false;    // the line ended with a line end (not the end of the file)
    std::size_t line_cursor = 0;  // next character of line for the field readers
    FieldMasks field_masks;       // of line, when it is shorter than 64 bytes and lies in the block
    bool source_ended = false;    // a Ctrl-Z was met: no more blocks are read in this pass
    Statement stmt;
    std::string substitution_scratch;  // reused by substitute_define
    std::string listing_scratch;       // reused by list_line

    // Set by the evaluator when pass 1 meets a label that is not defined (yet).
    bool undefined_label_seen = false;
    // Set by the evaluator when a term names a label.
    bool label_used = false;

    // Pass 2 repeats, instead of assembling again, the lines whose bytes cannot differ from
    // pass 1: instructions after the last DEF that read no label, or only labels already
    // defined whose values no later EQU changed. One entry per line of pass 1: 0, or the line's
    // hash, whether it read labels, a valid bit, the byte count and up to three bytes.
    std::vector<std::uint64_t> repeatable_lines;
    bool line_repeatable = false;    // set while the line is assembled in pass 1
    bool line_reads_labels = false;  // likewise
    long last_define_line = 0;
    long last_label_line = 0;              // where last_label was defined
    bool label_changed_after_use = false;  // an EQU set a label of an earlier line

    std::string input_path, output_path, temp_path;
    std::ifstream input_file;
    std::vector<char> read_buffer;  // the source is read in blocks and cut into lines here;
                                    // 64 bytes more, so a block may be classified at any line
    std::size_t read_pos = 0, read_end = 0;
    BlockClasses classes;  // of the 64 bytes from classified_pos in read_buffer
    std::size_t classified_pos = 0;
    bool classified_valid = false;
    DescriptorBuffer object_buffer;
    std::ostream object_file{&object_buffer};

    SymbolTable symbols;
    DefineTable defines;
    RecordBuffer record;
    Operand dest_operand, source_operand;

    std::ostream& out;                    // console: banner, listing, messages
    std::ostream* output_file = nullptr;  // object stream, open in pass 2 only
    RunHooks hooks;
};

// The single exception of the assembler; only run_assembler catches it.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Only the low 8 bits of value are the byte; pass 1 counts and keeps it but writes nothing.
// Inline: every instruction emits its bytes through here, in both passes.
inline void emit_byte(AssemblerContext& ctx, std::uint16_t value) {
    const auto b = static_cast<std::uint8_t>(value & 0xFF);
    if (ctx.stmt_byte_count < static_cast<int>(sizeof ctx.stmt_bytes)) {
        ctx.stmt_bytes[ctx.stmt_byte_count++] = b;
    }
    if (ctx.pass == 2) write_object_byte(ctx, b);
    ++ctx.bytes_generated;
}

[[noreturn]] void fatal_error(AssemblerContext& ctx, const std::string& message);
[[noreturn]] void fatal_syntax_error(AssemblerContext& ctx);
void parse_option(AssemblerContext& ctx, const std::string& argument);

// args[0] is the base name (the program name is not included). Returns the exit status.
int run_assembler(const std::vector<std::string>& args, std::ostream& out);
int run_assembler(const std::vector<std::string>& args, std::ostream& out, const RunHooks& hooks);

}  // namespace z8asm
