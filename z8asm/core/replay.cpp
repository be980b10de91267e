// Pass 2 from what pass 1 learned: the log of the lines pass 2 may write again.
#include "replay.hpp"

#include <cstring>

#include "text.hpp"

namespace z8asm {

namespace {

constexpr std::uint8_t HAS_LABEL = 0x80;
constexpr int GROUP_SHIFT = 5;  // the group less one, 0 to 2
constexpr std::uint8_t COUNT_MASK = 0x1F;

// 64 bits, so that a line rewritten between the passes keeps its hash about once in 10^19.
// Every line is hashed in both passes, a whole word at a time.
std::uint64_t text_hash(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325u ^ text.size();
    const char* p = text.data();
    std::size_t left = text.size();
    const auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * 0x9E3779B97F4A7C15u;
        h ^= h >> 29;
    };
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        mix(word);
    }
    if (left != 0) mix(load_word(std::string_view(p, left)));
    h *= 0xD6E8FEB86659FD93u;
    return h ^ (h >> 32);
}

}  // namespace

void Replay::start_pass(int pass, const TableHistory& history) {
    if (pass == 2 && history.revisions != last_revisions_) void_records_ = records_;
    if (pass == 1) {
        blocks_.clear();
        used_ = BLOCK;
        records_ = 0;
        void_records_ = 0;
        last_revisions_ = 0;
    }
    reading_ = pass == 2 && enabled_;
    block_ = 0;
    pos_ = 0;
    record_ = 0;
}

void Replay::offer(const std::uint8_t* bytes, int count, int length) {
    // Only the last listing line of a record may hold fewer bytes than the first.
    if (count != length || count == 0 || count > 3 ||
        (offered_ && pending_.count % pending_.group != 0) || (offered_ && count > pending_.group) ||
        pending_.count + count > ReplayedLine::MAX_BYTES) {
        refused_ = true;
    }
    if (refused_) return;
    if (!offered_) pending_.group = count;
    offered_ = true;
    if (count == 3 && pending_.count == 0) {
        std::memcpy(pending_.bytes, bytes, 3);
        pending_.count = 3;
        return;
    }
    for (int i = 0; i < count; ++i) pending_.bytes[pending_.count++] = bytes[i];
}

void Replay::note_label(std::string_view name, bool plain) {
    if (!plain || !pending_.label.empty() || name.empty()) refused_ = true;
    pending_.label = name;
}

void Replay::new_block() {
    blocks_.emplace_back(new std::uint8_t[BLOCK]);
    used_ = 0;
}

void Replay::log_line(std::string_view text, std::uint16_t address) {
    // Pass 2 finds the label in the line's text again.
    const std::string_view label = pending_.label;
    const auto label_at = reinterpret_cast<std::uintptr_t>(label.data()) -
                          reinterpret_cast<std::uintptr_t>(text.data());
    std::uint8_t* record = blocks_.back().get() + used_;
    if (!label.empty() &&
        (label_at >= 256 || label.size() >= 256 || label_at + label.size() > text.size())) {
        record[0] = 0;
        used_ += 1;
        return;
    }
    std::uint8_t* p = record;
    *p++ = static_cast<std::uint8_t>((label.empty() ? 0 : HAS_LABEL) |
                                     (pending_.group - 1) << GROUP_SHIFT | pending_.count);
    const std::uint64_t hash = text_hash(text);
    std::memcpy(p, &hash, sizeof hash);
    p += sizeof hash;
    *p++ = static_cast<std::uint8_t>(address & 0xFF);
    *p++ = static_cast<std::uint8_t>(address >> 8);
    if (!label.empty()) {
        *p++ = static_cast<std::uint8_t>(label_at);
        *p++ = static_cast<std::uint8_t>(label.size());
    }
    // Always the whole array, which the record has room for: a copy of constant size.
    std::memcpy(p, pending_.bytes, sizeof pending_.bytes);
    used_ += static_cast<std::size_t>(p - record) + static_cast<std::size_t>(pending_.count);
}

bool Replay::take(std::string_view text, std::uint16_t address, ReplayedLine& out) {
    if (!reading_ || record_ >= records_) return false;
    if (BLOCK - pos_ < MAX_RECORD) {
        ++block_;
        pos_ = 0;
    }
    const std::uint8_t* record = blocks_[block_].get() + pos_;
    const bool stale = record_++ < void_records_;
    const std::uint8_t flags = record[0];
    if (flags == 0) {
        pos_ += 1;
        return false;
    }
    const int count = flags & COUNT_MASK;
    const bool has_label = (flags & HAS_LABEL) != 0;
    pos_ += 1 + 8 + 2 + (has_label ? 2 : 0) + static_cast<std::size_t>(count);
    if (stale || (record[9] | record[10] << 8) != address) return false;
    std::uint64_t hash;
    std::memcpy(&hash, record + 1, sizeof hash);
    if (hash != text_hash(text)) {
        // Another text than pass 1 read: the source was rewritten, or the passes went apart.
        // Either way no record after this one can be trusted.
        reading_ = false;
        return false;
    }
    const std::uint8_t* bytes = record + 11;
    out.label = {};
    if (has_label) {
        out.label = text.substr(bytes[0], bytes[1]);
        bytes += 2;
    }
    out.group = ((flags >> GROUP_SHIFT) & 3) + 1;
    // The whole array, as log_line wrote it: a copy of constant size, inside the record's room.
    std::memcpy(out.bytes, bytes, sizeof out.bytes);
    out.count = count;
    return true;
}

}  // namespace z8asm
