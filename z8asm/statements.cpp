// One source line: label, mnemonic or pseudo-op dispatch, and the listing line.
#include "statements.hpp"

#include <cstring>
#include <ostream>

#include "driver.hpp"
#include "expr.hpp"
#include "isa_tables.hpp"
#include "special_forms.hpp"

namespace z8asm {

namespace {

constexpr std::string_view PSEUDO_OPS[] = {"ORG", "DB", "DW", "DS", "EQU", "DEF"};
constexpr char HEX_DIGITS[] = "0123456789abcdef";

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i];
        char cb = b[i];
        if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
        if (ca != cb) return false;
    }
    return true;
}

// ORG, DS and EQU must know their value in pass 1, or the passes would disagree on addresses.
std::uint16_t eval_known_in_pass1(AssemblerContext& ctx, std::string_view text) {
    ctx.undefined_label_seen = false;
    std::uint16_t value = eval_expression(ctx, text);
    if (ctx.pass == 1 && ctx.undefined_label_seen) {
        fatal_error(ctx, "Forward reference in ORG, DS or EQU");
    }
    return value;
}

int encode_instruction(AssemblerContext& ctx) {
    switch (OPCODES[ctx.opcode_index].instruction_class) {
        case CLASS_TWO_OPERAND:
            return encode_two_operand(ctx);
        case CLASS_ONE_OPERAND:
            return encode_one_operand(ctx);
        case CLASS_NO_OPERAND:
            return encode_no_operand(ctx);
        case CLASS_JR:
            return encode_jr(ctx);
        case CLASS_DJNZ:
            return encode_djnz(ctx);
        case CLASS_JP:
            return encode_jp(ctx);
        default:
            return 0;
    }
}

// DB and DW print a listing line per three bytes or per word; only the first carries the text.
void end_data_line(AssemblerContext& ctx) {
    list_line(ctx);
    ctx.stmt_length = 0;
    ctx.stmt_byte_count = 0;
    ctx.show_source = false;
}

void do_db(AssemblerContext& ctx) {
    std::string_view& item = ctx.stmt.operand1;
    while (read_data_field(ctx, item) != 0) {
        if (item[0] == '\'') {
            for (std::size_t i = 1; i < item.size() && item[i] != '\''; ++i) {
                emit_byte(ctx, static_cast<unsigned char>(item[i]));
                if (++ctx.stmt_length == 3) end_data_line(ctx);
            }
        } else {
            emit_byte(ctx, eval_expression(ctx, item));
            if (++ctx.stmt_length == 3) end_data_line(ctx);
        }
    }
    if (ctx.stmt_length != 0) end_data_line(ctx);
    ctx.show_source = true;
}

void do_dw(AssemblerContext& ctx) {
    std::string_view& item = ctx.stmt.operand1;
    while (read_field(ctx, item) != 0) {
        std::uint16_t value = eval_expression(ctx, item);
        emit_byte(ctx, static_cast<std::uint16_t>(value >> 8));
        emit_byte(ctx, static_cast<std::uint16_t>(value & 0xFF));
        ctx.stmt_length = 2;
        end_data_line(ctx);
    }
    ctx.show_source = true;
}

// Out of line: every line passes through list_line, few of them print. The line is built in
// one buffer and handed to the stream's buffer whole: a listing is as long as the source.
[[gnu::noinline]] void print_listing_line(AssemblerContext& ctx) {
    if (!ctx.out.good()) return;
    // Address, blank, up to eight bytes of three characters, up to eleven blanks.
    char head[4 + 1 + 8 * 3 + 11];
    char* p = head;
    for (int shift = 12; shift >= 0; shift -= 4)
        *p++ = HEX_DIGITS[(ctx.location_counter >> shift) & 0xF];
    *p++ = ' ';
    for (int i = 0; i < ctx.stmt_byte_count; ++i) {
        *p++ = HEX_DIGITS[ctx.stmt_bytes[i] >> 4];
        *p++ = HEX_DIGITS[ctx.stmt_bytes[i] & 0xF];
        *p++ = ' ';
    }
    std::string_view text;
    if (ctx.show_source) {
        // The source text starts in column 17 whenever the line holds stmt_length bytes.
        for (int blanks = 11 - 3 * ctx.stmt_length; blanks > 0; --blanks) *p++ = ' ';
        text = ctx.line;
    }
    const bool line_end = !ctx.show_source || ctx.line_has_end;
    const auto head_length = static_cast<std::size_t>(p - head);
    const std::size_t length = head_length + text.size() + (line_end ? 1 : 0);
    char small[256];
    char* line = small;
    if (length > sizeof small) {
        ctx.listing_scratch.resize(length);
        line = ctx.listing_scratch.data();
    }
    std::memcpy(line, head, head_length);
    if (!text.empty()) std::memcpy(line + head_length, text.data(), text.size());
    if (line_end) line[length - 1] = '\n';
    const auto count = static_cast<std::streamsize>(length);
    if (ctx.out.rdbuf()->sputn(line, count) != count) ctx.out.setstate(std::ios::badbit);
}

}  // namespace

int find_pseudo_op(std::string_view name) {
    for (std::size_t i = 0; i < std::size(PSEUDO_OPS); ++i) {
        if (equal_ignoring_case(name, PSEUDO_OPS[i])) return static_cast<int>(i) + 1;
    }
    return 0;
}

void do_pseudo_op(AssemblerContext& ctx, int index) {
    Statement& stmt = ctx.stmt;
    ctx.stmt_length = 0;
    switch (index) {
        case PSEUDO_ORG:
            read_field(ctx, stmt.operand1);
            ctx.location_counter = eval_known_in_pass1(ctx, stmt.operand1);
            if (ctx.pass == 2) set_object_address(ctx, ctx.location_counter);
            list_line(ctx);
            break;
        case PSEUDO_DB:
            do_db(ctx);
            break;
        case PSEUDO_DW:
            do_dw(ctx);
            break;
        case PSEUDO_DS: {
            read_field(ctx, stmt.operand1);
            std::uint16_t count = eval_known_in_pass1(ctx, stmt.operand1);
            list_line(ctx);
            ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + count);
            // The reserved bytes are not written, so the next record must start past them.
            if (ctx.pass == 2 && count != 0) set_object_address(ctx, ctx.location_counter);
            break;
        }
        case PSEUDO_EQU:
            if (ctx.pass == 1) {
                read_field(ctx, stmt.operand1);
                std::uint16_t value = eval_known_in_pass1(ctx, stmt.operand1);
                if (std::uint16_t* label = find_label(ctx, ctx.last_label)) {
                    // Lines since the label's own line may have read its old value.
                    if (ctx.last_label_line != ctx.line_number) ctx.label_changed_after_use = true;
                    *label = value;
                } else {
                    ctx.out << "can't find symbol for equate \n";
                }
            }
            list_line(ctx);
            break;
        case PSEUDO_DEF:
            if (ctx.pass == 1) {
                read_field(ctx, stmt.operand1);
                read_field(ctx, stmt.operand2);
                add_define(ctx, stmt.operand1, stmt.operand2);
                ctx.last_define_line = ctx.line_number;
            }
            list_line(ctx);
            break;
        default:
            break;
    }
}

void process_line(AssemblerContext& ctx) {
    Statement& stmt = ctx.stmt;
    if (read_field(ctx, stmt.opcode) == 0) {
        list_line(ctx);
        return;
    }
    if (strip_label_colon(stmt.opcode)) {
        if (ctx.pass == 1) {
            define_label(ctx, stmt.opcode, ctx.location_counter);
            ctx.last_label = stmt.opcode;
            ctx.last_label_line = ctx.line_number;
        }
        if (read_field(ctx, stmt.opcode) == 0) {
            list_line(ctx);
            return;
        }
    }
    ctx.opcode_index = find_mnemonic(stmt.opcode);
    if (ctx.opcode_index != 0) {
        read_field(ctx, stmt.operand1);
        read_field(ctx, stmt.operand2);
        // Most operands show by their first byte that no define begins them: no call for those.
        if (may_name_define(ctx.defines, stmt.operand1)) {
            substitute_define(ctx, stmt.operand1, stmt.operand1_text);
        }
        if (may_name_define(ctx.defines, stmt.operand2)) {
            substitute_define(ctx, stmt.operand2, stmt.operand2_text);
        }
        ctx.label_used = false;
        ctx.undefined_label_seen = false;
        if (encode_instruction(ctx) == 0) fatal_syntax_error(ctx);
        // The bytes of a line are the same in pass 2 as long as the line, the defines and the
        // labels it read are; a label it found defined keeps its value unless an EQU of a later
        // line changes it. Jumps and indexed loads are sized in pass 1 without their bytes.
        const std::uint16_t instruction_class = OPCODES[ctx.opcode_index].instruction_class;
        ctx.line_reads_labels = ctx.label_used;
        ctx.line_repeatable =
            !ctx.undefined_label_seen && ctx.stmt_byte_count == ctx.stmt_length &&
            (instruction_class == CLASS_TWO_OPERAND || instruction_class == CLASS_ONE_OPERAND ||
             instruction_class == CLASS_NO_OPERAND);
        list_line(ctx);
        return;
    }
    ctx.opcode_index = find_pseudo_op(stmt.opcode);
    if (ctx.opcode_index != 0) {
        do_pseudo_op(ctx, ctx.opcode_index);
        return;
    }
    ctx.out << "Syntax error, " << stmt.opcode << " is not a valid opcode or pseudo op\n";
    fatal_error(ctx, "** syntax **");
}

void list_line(AssemblerContext& ctx) {
    if (ctx.pass == 2 && ctx.listing_enabled) print_listing_line(ctx);
    ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + ctx.stmt_length);
}

}  // namespace z8asm
