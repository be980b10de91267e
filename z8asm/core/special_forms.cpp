// Indexed LD, JR, DJNZ and JP's direct and conditional jumps: sized in pass 1 from the operand
// text, encoded in pass 2.
#include "special_forms.hpp"

#include <cstdio>

#include "fatal.hpp"
#include "isa_tables.hpp"

namespace z8asm {
namespace {

// False covers both text that does not classify and an operand that cannot be read as mode, so the
// caller's error message has to serve for both. Every call in this file asks for AM_WORK_REG,
// which makes the last argument of classify_operand false.
bool classify_as(const AssemblerContext& ctx, std::string_view text, AddressMode mode,
                 Operand& result) {
    Operand operand;
    return classify_operand(ctx, text, operand, mode != AM_WORK_REG) &&
           reading_as(operand, mode, result);
}

// The base of an index: a register, or in the Zilog syntax an offset of -128 to 255.
bool classify_index_base(const AssemblerContext& ctx, std::string_view text, Operand& result) {
    Operand operand;
    if (!classify_operand(ctx, text, operand)) return false;
    if (operand.mode == AM_EXPRESSION) {
        // The range is checked before the mask, since the mask alone would quietly turn 256 into
        // 0.
        if (operand.value < -128 || operand.value > 255) fail_index_offset(ctx, text, false, text);
        // A negative offset becomes its two's complement byte: -1 gives FF, the same base as 255,
        // and -128 gives 80, the same as 128.
        result = Operand{AM_REG, static_cast<std::int16_t>(operand.value & 0xFF), false};
        return true;
    }
    return reading_as(operand, AM_REG, result);
}

// Empty when the current syntax has no condition of that name; the caller turns that into the
// error.
std::optional<std::uint16_t> condition_code(const AssemblerContext& ctx, std::string_view name) {
    return ctx.syntax().condition_code(name);
}

// An indexed operand x(rn): the base is the text before the "(", the index the text inside
// the parentheses, so that a label can name either.
struct IndexedOperand {
    std::string_view base;
    std::string_view index;
};

// paren must be the position of a "(" in operand. For 5(r3) it is 1, which gives the base 5 and
// the index r3. Without a ")" the index runs to the end of the text. Both views point into
// operand's text, so errors can mark the exact part at fault.
IndexedOperand split_indexed(std::string_view operand, std::size_t paren) {
    std::string_view index = operand.substr(paren + 1);
    const std::size_t close = index.find(')');
    if (close != std::string_view::npos) index = index.substr(0, close);
    return {operand.substr(0, paren), index};
}

struct JumpTarget {
    // The code stands above the low four bits; encode_jr and encode_jp shift it right by 4 before
    // they encode it.
    std::uint16_t condition;
    std::uint16_t target;
};

// The target is evaluated first: JR XX,NOWHERE reports the undefined label, not the condition.
JumpTarget condition_and_target(const AssemblerContext& ctx, std::string_view operand1,
                                std::string_view operand2) {
    // A lone operand is the target, and the jump is unconditional.
    if (operand2.empty()) return {CONDITION_ALWAYS, eval_expression(ctx, operand1)};
    const std::uint16_t target = eval_expression(ctx, operand2);
    const auto condition = condition_code(ctx, operand1);
    if (!condition) {
        fatal_error("Condition code invalid!!", "invalid condition code " + in_quotes(operand1),
                    operand1);
    }
    return {*condition, target};
}

// The row's bytes for the operands' values: the layout is isa's.
Encoding encode_at(const AssemblerContext& ctx, const isa::Row& row, const isa::Operand& dest,
                   const isa::Operand& source) {
    const isa::Bytes b = isa::encode(*ctx.cpu, row, dest, source);
    // Any count but 2 is taken as 3, so a row passed here must encode to two or three bytes.
    return b.count == 2 ? Encoding::of(b.byte[0], b.byte[1])
                        : Encoding::of(b.byte[0], b.byte[1], b.byte[2]);
}

isa::Operand working(const Operand& reg) {
    return {isa::Mode::WORK_REG, static_cast<std::uint16_t>(reg.value)};
}

// target_text is the operand the target was read from.
std::int16_t checked_offset(const AssemblerContext& ctx, std::uint16_t target,
                            std::string_view target_text) {
    // The location counter must still hold the address of the jump itself; put_bytes moves it on
    // only after the encoding. A jump at 1000 reaches 0F82 to 1081.
    const std::int16_t offset = relative_offset(target, ctx.location_counter);
    if (offset < -128 || offset > 127) {
        char detail[80];
        std::snprintf(detail, sizeof detail,
                      "relative branch to %04X out of range: %d bytes, -128 to 127 reach", target,
                      offset);
        fatal_error("Relative branch out of range!!", detail, target_text);
    }
    return offset;
}

}  // namespace

// The offset counts from the instruction after a two-byte jump. Both steps wrap at 16 bits: from
// FFFE the next address is 0000, so target 0005 gives 5, while target 0FF0 from 1000 gives FFEE,
// which is -18.
std::int16_t relative_offset(std::uint16_t target, std::uint16_t location) {
    const auto next = static_cast<std::uint16_t>(location + 2);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(target - next));
}

// Pass 1 does not read the operands: the length is 3 whatever they hold.
Encoding encode_indexed_ld(const AssemblerContext& ctx, std::string_view operand1,
                           std::string_view operand2) {
    if (ctx.pass == 1) return Encoding::sized(3);
    Operand base, index, reg;
    bool indexed_dest = false;
    const std::size_t dest_paren = index_position(ctx, operand1);
    // An index on the first operand makes this a store with reg as the source; otherwise reg is
    // the destination.
    if (dest_paren != std::string_view::npos) {
        const IndexedOperand dest = split_indexed(operand1, dest_paren);
        if (!classify_index_base(ctx, dest.base, base)) {
            fatal_error("dest INDEX Base not absolute", {}, dest.base);
        }
        if (!classify_as(ctx, dest.index, AM_WORK_REG, index)) {
            fatal_error("dest INDEX must be working reg.", {}, dest.index);
        }
        if (!classify_as(ctx, operand2, AM_WORK_REG, reg)) {
            fatal_error("source must be working reg.", {}, operand2);
        }
        indexed_dest = true;
    } else {
        if (!classify_as(ctx, operand1, AM_WORK_REG, reg)) {
            fatal_error("dest must be working reg.", {}, operand1);
        }
        // encode_instruction comes here only when one of the operands has an index, so with none
        // in the first the position in the second is valid.
        const IndexedOperand source = split_indexed(operand2, index_position(ctx, operand2));
        if (!classify_index_base(ctx, source.base, base)) {
            fatal_error("source INDEX Base not absolute", {}, source.base);
        }
        if (!classify_as(ctx, source.index, AM_WORK_REG, index)) {
            fatal_error("source INDEX must be working reg.", {}, source.index);
        }
    }
    const isa::Operand indexed{isa::Mode::INDEXED, static_cast<std::uint16_t>(base.value),
                               static_cast<std::uint8_t>(index.value)};
    if (indexed_dest) return encode_at(ctx, ROW_LD_INDEXED_DEST, indexed, working(reg));
    return encode_at(ctx, ROW_LD_INDEXED_SOURCE, working(reg), indexed);
}

Encoding encode_jr(const AssemblerContext& ctx, std::string_view operand1,
                   std::string_view operand2) {
    if (ctx.pass == 1) return Encoding::sized(2);  // the target may be a label further down
    const JumpTarget jump = condition_and_target(ctx, operand1, operand2);
    // The error must point at the operand that held the target, which is the first when no
    // condition is given.
    const std::int16_t offset =
        checked_offset(ctx, jump.target, operand2.empty() ? operand1 : operand2);
    return encode_at(ctx, ROW_JR,
                     {isa::Mode::CONDITION, static_cast<std::uint16_t>(jump.condition >> 4)},
                     {isa::Mode::RELATIVE, static_cast<std::uint16_t>(offset)});
}

Encoding encode_djnz(const AssemblerContext& ctx, std::string_view operand1,
                     std::string_view operand2) {
    // This must equal the length encoded in pass 2, or later labels would move and check_phase
    // would find them at another address.
    if (ctx.pass == 1) return Encoding::sized(2);
    Operand operand, reg;
    // Shared by two failures: text that cannot be classified, and an operand that is no working
    // register.
    const std::string counter =
        "DJNZ counts in a working register, r0 to r15: " + in_quotes(operand1) + " is none";
    if (!classify_operand(ctx, operand1, operand)) fatal_error("Syntax error", counter, operand1);
    if (!reading_as(operand, AM_WORK_REG, reg)) {
        fatal_error("Invalid reg. spec", counter, operand1);
    }
    // The counter is checked before the target is evaluated, so a bad register is reported ahead
    // of an undefined label, the reverse of the order in condition_and_target.
    const std::int16_t offset = checked_offset(ctx, eval_expression(ctx, operand2), operand2);
    return encode_at(ctx, ROW_DJNZ, working(reg),
                     {isa::Mode::RELATIVE, static_cast<std::uint16_t>(offset)});
}

Encoding encode_jp(const AssemblerContext& ctx, std::string_view operand1,
                   std::string_view operand2) {
    // The two-byte indirect forms are taken by encode_instruction before this call, so 3 holds for
    // what is left.
    if (ctx.pass == 1) return Encoding::sized(3);
    const JumpTarget jump = condition_and_target(ctx, operand1, operand2);
    // The target goes in as a full address, so unlike JR it needs neither a range check nor the
    // location counter.
    return encode_at(ctx, ROW_JP,
                     {isa::Mode::CONDITION, static_cast<std::uint16_t>(jump.condition >> 4)},
                     {isa::Mode::DIRECT, jump.target});
}

}  // namespace z8asm
