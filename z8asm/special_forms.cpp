// Indexed LD, JR, DJNZ and JP: sized in pass 1 from the operand text, encoded in pass 2.
#include "special_forms.hpp"

#include "driver.hpp"
#include "encoder.hpp"
#include "expr.hpp"
#include "objwriter.hpp"

namespace z8asm {
namespace {

void emit(AssemblerContext& ctx, int value) {
    emit_byte(ctx, static_cast<std::uint16_t>(value & 0xFF));
}

bool classify_as(AssemblerContext& ctx, std::string_view text, std::uint16_t mode,
                 Operand& result) {
    return classify_operand(ctx, text, result) && result.mode == mode;
}

// An indexed operand x(rn): the base is the text before the "(", the index the text inside
// the parentheses, so that a label can name either.
struct IndexedOperand {
    std::string_view base;
    std::string_view index;
};

// paren must be the position of the "(" in operand. TAB(R3) with paren 3 gives base TAB and index
// R3; without a ")" the index runs to the end of the text. Both parts are views into operand, not
// copies.
IndexedOperand split_indexed(std::string_view operand, std::size_t paren) {
    std::string_view index = operand.substr(paren + 1);
    const std::size_t close = index.find(')');
    if (close != std::string_view::npos) index = index.substr(0, close);
    return {operand.substr(0, paren), index};
}

struct JumpTarget {
    // Already in the bits it takes in the opcode: the encoders OR it in without a shift.
    std::uint16_t condition;
    std::uint16_t target;
};

// The target is evaluated first: JR XX,NOWHERE reports the undefined label, not the condition.
JumpTarget condition_and_target(AssemblerContext& ctx) {
    const Statement& stmt = ctx.stmt;
    if (is_empty(stmt.operand2)) return {CONDITION_ALWAYS, eval_expression(ctx, stmt.operand1)};
    const std::uint16_t target = eval_expression(ctx, stmt.operand2);
    const auto condition = find_condition_code(stmt.operand1);
    if (!condition) fatal_error(ctx, "Condition code invalid!!");
    return {*condition, target};
}

std::int16_t checked_offset(AssemblerContext& ctx, std::uint16_t target) {
    const std::int16_t offset = relative_offset(target, ctx.location_counter);
    if (offset < -128 || offset > 127) fatal_error(ctx, "Relative branch out of range!!");
    return offset;
}

}  // namespace

std::int16_t relative_offset(std::uint16_t target, std::uint16_t location) {
    // Offsets count from the instruction after the jump, and JR and DJNZ are both 2 bytes long.
    const auto next = static_cast<std::uint16_t>(location + 2);
    // The subtraction is done in int, so it is cut to 16 bits before the sign is read. A jump at
    // 0010 to 0000 gives 0000 - 0012 = FFEE, which is -18; one at FFFE to 0005 wraps to +5.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(target - next));
}

std::size_t index_paren(std::string_view operand) {
    for (std::size_t i = 0; i < operand.size(); ++i) {
        if (operand[i] == '(') return i;
        if (operand[i] == '\'') {
            ++i;  // the constant's character; its closing quote is passed over next
            if (i + 1 < operand.size() && operand[i + 1] == '\'') ++i;
        }
    }
    return std::string_view::npos;
}

// Pass 1 does not read the operands: the length is 3 whatever they hold.
int encode_indexed_ld(AssemblerContext& ctx) {
    ctx.stmt_length = 3;
    if (ctx.pass == 1) return 1;
    const std::string_view operand1 = ctx.stmt.operand1;
    const std::string_view operand2 = ctx.stmt.operand2;
    Operand base, index, reg;
    const std::size_t dest_paren = index_paren(operand1);
    if (dest_paren != std::string_view::npos) {
        const IndexedOperand dest = split_indexed(operand1, dest_paren);
        if (!classify_as(ctx, dest.base, AM_REG, base)) {
            fatal_error(ctx, "dest INDEX Base not absolute");
        }
        if (!classify_as(ctx, dest.index, AM_WORK_REG, index)) {
            fatal_error(ctx, "dest INDEX must be working reg.");
        }
        if (!classify_as(ctx, operand2, AM_WORK_REG, reg)) {
            fatal_error(ctx, "source must be working reg.");
        }
        emit(ctx, OP_LD_INDEXED_DEST);
    } else {
        if (!classify_as(ctx, operand1, AM_WORK_REG, reg)) {
            fatal_error(ctx, "dest must be working reg.");
        }
        const IndexedOperand source = split_indexed(operand2, index_paren(operand2));
        if (!classify_as(ctx, source.base, AM_REG, base)) {
            fatal_error(ctx, "source INDEX Base not absolute");
        }
        if (!classify_as(ctx, source.index, AM_WORK_REG, index)) {
            fatal_error(ctx, "source INDEX must be working reg.");
        }
        emit(ctx, OP_LD_INDEXED_SOURCE);
    }
    emit(ctx, reg.value * 16 + index.value);
    emit(ctx, base.value);
    return 1;
}

int encode_jr(AssemblerContext& ctx) {
    ctx.stmt_length = 2;
    if (ctx.pass == 1) return 1;  // the target may be a label further down
    const JumpTarget jump = condition_and_target(ctx);
    const std::int16_t offset = checked_offset(ctx, jump.target);
    emit(ctx, jump.condition | OP_JR);
    emit(ctx, offset);
    return 1;
}

int encode_djnz(AssemblerContext& ctx) {
    ctx.stmt_length = 2;
    if (ctx.pass == 1) return 1;
    Operand reg;
    if (!classify_operand(ctx, ctx.stmt.operand1, reg)) fatal_error(ctx, "Syntax error");
    if (reg.mode != AM_WORK_REG) fatal_error(ctx, "Invalid reg. spec");
    const std::int16_t offset = checked_offset(ctx, eval_expression(ctx, ctx.stmt.operand2));
    emit(ctx, reg.value * 16 + OP_DJNZ);
    emit(ctx, offset);
    return 1;
}

// JP's length follows from the form of its first operand alone, so it is the same in both
// passes: 2 for the indirect forms of its pattern list, 3 for every other text. In pass 2 a
// first operand of two is a condition name and is never classified.
int encode_jp(AssemblerContext& ctx) {
    const OperandPattern* patterns = OPCODES[ctx.opcode_index].patterns;
    const bool sizing = ctx.pass == 1;
    if (sizing || is_empty(ctx.stmt.operand2)) {
        Operand dest;
        const int k =
            classify_operand(ctx, ctx.stmt.operand1, dest) ? find_dest_pattern(patterns, dest) : -1;
        if (sizing) {
            ctx.stmt_length = k >= 0 ? 2 : 3;
            return 1;
        }
        if (k >= 0) {
            ctx.dest_operand = dest;
            emit_pattern(ctx, patterns, k);
            return 1;
        }
    }
    const JumpTarget jump = condition_and_target(ctx);
    ctx.stmt_length = 3;
    emit(ctx, jump.condition | OP_JP);
    emit(ctx, jump.target >> 8);
    emit(ctx, jump.target & 0xFF);
    return 1;
}

}  // namespace z8asm
