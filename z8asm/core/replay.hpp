// Pass 2 from what pass 1 learned: the bytes of the lines that cannot come out otherwise in
// pass 2, so that pass 2 writes them without reading their operands again. It takes a fifth
// off the time of the benchmark's million-line programs in both syntaxes, a sixth with macros
// (a quarter of the instructions, a fifth); without it z8asm is less than four times as fast
// as GNU as on the same lines.
//
// A line's bytes depend on its text, its address and what the tables hold when it is read.
// Both passes read the same lines in the same order, so pass 1 logs one record per line the
// statements see, and pass 2 takes them in turn. A line is logged with its bytes only when
// pass 2 must give the same: its bytes all known in pass 1 (no jump it only sizes), at
// most one plain label, whose operands found every name they looked up (no forward reference),
// that raised no warning (pass 1 reads warnings too, and drops them), and after which no table
// changed a thing an earlier line may have read (a DEF, an EQU of a label already read, a
// FUNCTION: all entered in pass 1 alone). Pass 2 takes the bytes only where the line has the
// text pass 1 read (a source rewritten between the passes is read anew) and stands at the
// address pass 1 gave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace z8asm {

// What the tables have done so far in pass 1: names looked up in vain, and revisions of what
// was entered before. A line is replayable when neither changes while it is read.
struct TableHistory {
    std::size_t misses = 0;
    std::size_t revisions = 0;
    bool operator==(const TableHistory& other) const {
        return misses == other.misses && revisions == other.revisions;
    }
};

// A line as pass 2 writes it again: its label (empty when none), then its bytes, group of them
// to a listing line (an instruction's all, DB's three, DW's two; the last line may hold fewer).
struct ReplayedLine {
    static constexpr int MAX_BYTES = 16;
    std::string_view label;
    std::uint8_t bytes[MAX_BYTES];
    int count = 0;
    int group = 0;
};

class Replay {
public:
    // Pass 1 logs from its start; pass 2 reads from the first record, unless disabled. history
    // is the tables' at the start of the pass: a revision made after pass 1's last record (by
    // the structure) voids the records.
    void start_pass(int pass, const TableHistory& history);
    void enable(bool enabled) { enabled_ = enabled; }

    // Pass 1, around each line the statements see, and what the line tells in between.
    void begin_line(const TableHistory& history) {
        at_begin_ = history;
        pending_.count = 0;
        pending_.group = 0;
        pending_.label = {};
        offered_ = false;
        refused_ = false;
    }
    // The bytes of a listing line of length bytes, count of them known: a jump that pass 1 only
    // sizes makes the line one to assemble again.
    void offer(const std::uint8_t* bytes, int count, int length);
    // A label the line defines, at its own address and starting a scope; any other label, or a
    // second one, makes the line one to assemble again.
    void note_label(std::string_view name, bool plain);
    void end_line(std::string_view text, std::uint16_t address, const TableHistory& history,
                  bool warned) {
        // A revision may change what any line before read, this one included.
        if (history.revisions != last_revisions_) {
            void_records_ = records_ + 1;
            last_revisions_ = history.revisions;
        }
        if (BLOCK - used_ < MAX_RECORD) new_block();
        ++records_;
        if (!offered_ || refused_ || warned || !(history == at_begin_)) {
            blocks_.back()[used_++] = 0;
            return;
        }
        log_line(text, address);
    }
    // Pass 2, for each line the statements see, in the same order: true with the line when it
    // may be written from its record.
    bool take(std::string_view text, std::uint16_t address, ReplayedLine& out);

private:
    static constexpr std::size_t BLOCK = 64 * 1024;
    // Group and count, hash, address, label place, bytes.
    static constexpr std::size_t MAX_RECORD = 1 + 8 + 2 + 2 + ReplayedLine::MAX_BYTES;

    // Records in blocks, so that the log of a million lines (about ten megabytes) grows without
    // copying itself. A record is a byte of 0 (assemble the line again), or a byte of flags,
    // group and count, a 64-bit hash of the line's text, its address, with a label its place in the text,
    // and the bytes. A record never straddles two blocks.
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::size_t used_ = BLOCK;  // of the last block
    std::size_t records_ = 0;
    std::size_t void_records_ = 0;  // the records before this one may be stale
    void new_block();
    void log_line(std::string_view text, std::uint16_t address);

    TableHistory at_begin_;
    std::size_t last_revisions_ = 0;
    ReplayedLine pending_;
    bool offered_ = false, refused_ = false;

    // Pass 2's place in the log; reading stops where a line differs from its record.
    bool enabled_ = true, reading_ = false;
    std::size_t block_ = 0, pos_ = 0, record_ = 0;
};

}  // namespace z8asm
