// The instruction-set tables: invariants over every row, form and name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "isa/codec.hpp"
#include "isa_test_support.hpp"
#include "isa/z8.hpp"

namespace {

using isa::Field;
using isa::Mode;
using isa::Op;

// The loops below run every check once per entry, so a CPU model missing from this array escapes
// the per-model tests.
const isa::CpuModel* const MODELS[] = {&isa::Z8_MODEL, &isa::Z86C_MODEL};

using isa_test::bytes_for;

// The fields a mode's value can sit in: a nibble holds only a working register's number or a
// condition.
bool fits(Mode mode, Field field) {
    // Mode::NONE is accepted under Field::NONE and nowhere else, so a slot is either wholly empty
    // or wholly used. There is no default label: a field value the switch lacks falls through to
    // false and fails its row.
    switch (field) {
        case Field::NONE:
            return mode == Mode::NONE;
        case Field::OP_HIGH:
            return mode == Mode::WORK_REG || mode == Mode::CONDITION;
        case Field::B2_HIGH:
        case Field::B2_LOW:
            return mode == Mode::WORK_REG || mode == Mode::IND_WORK_REG ||
                   mode == Mode::IND_WORK_PAIR || mode == Mode::WORK_PAIR;
        case Field::B2:
        case Field::B3:
            return mode == Mode::REG || mode == Mode::IND_REG || mode == Mode::PAIR ||
                   mode == Mode::IND_PAIR || mode == Mode::IMMEDIATE || mode == Mode::RELATIVE ||
                   mode == Mode::IND_EXT_PAIR;
        case Field::B2_B3:
            return mode == Mode::DIRECT;
        case Field::INDEX:
        case Field::INDEX_HIGH:
            return mode == Mode::INDEXED || mode == Mode::INDEXED_PAIR;
        case Field::ER_B2_B3H:
        case Field::ER_B3L_B4:
        case Field::ER_B2L_B3:
            return mode == Mode::EXT_REG;
        case Field::B2_BIT7:
            return mode == Mode::POLARITY;
        case Field::B2_BITS6_4:
            return mode == Mode::BIT;
    }
    return false;
}

// The operations that may carry STACK timing. The row test asks this one way only: a row timed as
// STACK must be one of these, but one of these may have another timing.
bool uses_stack(Op op) {
    return op == Op::PUSH || op == Op::POP || op == Op::CALL || op == Op::RET || op == Op::IRET;
}

TEST(Rows, LengthsAndCyclesAgreeWithTheLayout) {
    for (const isa::Row& row : isa::Z8_ROWS) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << "opcode " << int(row.opcode) << " " << isa::mnemonic(row.op));
        const isa::Slot& dest = row.operand[0];
        const isa::Slot& source = row.operand[1];
        EXPECT_TRUE(fits(dest.mode, dest.field));
        EXPECT_TRUE(fits(source.mode, source.field));
        // Two empty slots both hold NONE, so equality counts as a clash only when the first slot
        // is in use.
        EXPECT_TRUE(dest.field == Field::NONE || dest.field != source.field) << "field twice";
        EXPECT_TRUE(dest.mode != Mode::NONE || source.mode == Mode::NONE) << "source alone";
        // The length is set by whichever operand reaches furthest, not by the sum. Fields B2 and
        // B3 give max(2, 3) = 3; a row without operands gives 1, the opcode alone.
        EXPECT_EQ(row.length, std::max(bytes_for(dest.field), bytes_for(source.field)));
        EXPECT_NE(row.cpus, 0);
        // JP branches conditionally only when its first operand is a condition. The comparison
        // below works both ways: these rows must have BRANCH timing and no other row may.
        const bool branches = row.op == Op::JR || row.op == Op::DJNZ ||
                              (row.op == Op::JP && dest.mode == Mode::CONDITION);
        EXPECT_EQ(row.cycles.timing == isa::Timing::BRANCH, branches);
        if (row.cycles.timing == isa::Timing::STACK) {
            EXPECT_TRUE(uses_stack(row.op));
        }
        if (row.cycles.timing == isa::Timing::FIXED) {
            EXPECT_EQ(row.cycles.first, row.cycles.second);
        }
        // With the first slot empty, the "source alone" check above forces the second to be empty
        // too, so an unassigned opcode is one byte long and has zero cycles.
        if (row.op == Op::INVALID) {
            EXPECT_EQ(dest.mode, Mode::NONE);
            EXPECT_EQ(row.cycles.first, 0);
        } else {
            EXPECT_GE(row.cycles.first, 6);
        }
    }
}

TEST(Rows, EveryByteHasOneRowPerCpu) {
    for (const isa::CpuModel* model : MODELS) {
        SCOPED_TRACE(model->name);
        // Indexing a missing key yields 0, so a byte without a row fails the count of 1 below just
        // as a doubled one does.
        std::map<int, int> rows_of_byte;
        for (const isa::Row& row : model->rows) {
            // One byte may have separate rows for different CPUs; without this filter such a pair
            // would count as a duplicate.
            if ((row.cpus & isa::cpu_bit(model->id)) != 0) ++rows_of_byte[row.opcode];
        }
        for (int op = 0; op < 256; ++op) {
            SCOPED_TRACE(op);
            EXPECT_EQ(rows_of_byte[op], 1);
            // Counting proves the table complete; this proves that the lookup lands on the right
            // row, with the byte asked for and this CPU's bit set.
            const isa::Row& row = isa::row_at(*model, 0, static_cast<std::uint8_t>(op));
            EXPECT_EQ(row.opcode, op);
            EXPECT_NE(row.cpus & isa::cpu_bit(model->id), 0);
        }
    }
}

// The CMOS parts differ from the Z8 in four opcodes, and there only.
TEST(Rows, TheCmosPartsAddFourOpcodes) {
    std::map<int, Op> differing;
    for (int op = 0; op < 256; ++op) {
        const auto byte = static_cast<std::uint8_t>(op);
        const isa::Row& z8 = isa::row_at(isa::Z8_MODEL, 0, byte);
        const isa::Row& cmos = isa::row_at(isa::Z86C_MODEL, 0, byte);
        // Addresses are compared, not contents: a byte that means the same on both CPUs must
        // resolve to one shared row. An identical copy would be recorded here and break the
        // expected map.
        if (&z8 != &cmos) {
            EXPECT_EQ(z8.op, Op::INVALID);
            differing[op] = cmos.op;
        }
    }
    const std::map<int, Op> expected = {
        {0x4F, Op::WDH}, {0x5F, Op::WDT}, {0x6F, Op::STOP}, {0x7F, Op::HALT}};
    // Map equality catches a missing byte, an extra one and a wrong operation alike.
    EXPECT_EQ(differing, expected);
    EXPECT_FALSE(isa::Z8_MODEL.has(isa::FEATURE_HALT_STOP));
    EXPECT_TRUE(isa::Z86C_MODEL.has(isa::FEATURE_HALT_STOP));
    EXPECT_TRUE(isa::Z86C_MODEL.has(isa::FEATURE_WATCHDOG));
}

// The assembler's forms: each names a row of its mnemonic, under the row's modes or, where a
// register names a pair, the other's; no mode pair twice; every assigned opcode reachable.
TEST(Forms, NameTheirRowsOnceEach) {
    for (const isa::CpuModel* model : MODELS) {
        SCOPED_TRACE(model->name);
        std::set<int> reached;
        for (std::size_t k = 0; k < isa::OP_COUNT; ++k) {
            const auto op = static_cast<Op>(k);
            SCOPED_TRACE(isa::mnemonic(op));
            // The set starts afresh for each operation, since different mnemonics may take the
            // same pair of modes.
            std::set<std::pair<Mode, Mode>> mode_pairs;
            for (const isa::Form& form : isa::forms(*model, op)) {
                EXPECT_EQ(form.op, op);
                EXPECT_TRUE(mode_pairs.insert({form.mode[0], form.mode[1]}).second)
                    << "mode pair twice";
                const isa::Row& row = isa::row_at(*model, form.page, form.opcode);
                EXPECT_EQ(row.op, op);
                for (int i = 0; i < 2; ++i) {
                    const Mode as_row = row.operand[i].mode;
                    // The alias covers only the two indirect modes, in either direction; any other
                    // difference between form and row is an error.
                    const bool pair_alias =
                        (as_row == Mode::IND_PAIR && form.mode[i] == Mode::IND_REG) ||
                        (as_row == Mode::IND_REG && form.mode[i] == Mode::IND_PAIR);
                    EXPECT_TRUE(form.mode[i] == as_row || pair_alias) << "operand " << i;
                }
                reached.insert(form.opcode);
            }
            // An operation may lack forms only if it is one of the four CMOS additions, and then
            // only on the plain Z8.
            if (op != Op::INVALID && isa::forms(*model, op).size == 0) {
                EXPECT_TRUE(op == Op::HALT || op == Op::STOP || op == Op::WDH || op == Op::WDT);
                EXPECT_EQ(model->id, isa::CpuId::Z8);
            }
        }
        // A row whose opcode nibble is a field is reached through its family's first opcode.
        for (int op = 0; op < 256; ++op) {
            const isa::Row& row = isa::row_at(*model, 0, static_cast<std::uint8_t>(op));
            if (row.op == Op::INVALID) continue;
            const bool family =
                row.operand[0].field == Field::OP_HIGH || row.operand[1].field == Field::OP_HIGH;
            // In a family the high nibble is operand data, so only the low one identifies it: byte
            // 0x3C is looked up as 0x0C, the opcode its form must carry.
            EXPECT_TRUE(reached.count(family ? op & 0x0F : op)) << "opcode " << op;
        }
    }
}

// Each name is written once, and each code has the one name each listing prints.
TEST(Names, WrittenOnceAndPrintedOncePerCode) {
    for (const isa::CpuModel* model : MODELS) {
        std::set<std::string> names;
        std::map<int, int> native_printed, zilog_printed;
        for (const isa::Condition& condition : model->conditions) {
            SCOPED_TRACE(condition.name);
            // A name valid in both syntaxes must therefore be one entry with both use bits, not
            // two entries.
            EXPECT_TRUE(names.insert(std::string(condition.name)).second);
            EXPECT_LT(condition.code, 16);
            if (condition.uses & isa::NATIVE_LISTING) ++native_printed[condition.code];
            if (condition.uses & isa::ZILOG_LISTING) ++zilog_printed[condition.code];
            // A listing's name reads back in its syntax.
            if (condition.uses & isa::NATIVE_LISTING) {
                EXPECT_TRUE(condition.uses & isa::NATIVE_SYNTAX);
            }
            if (condition.uses & isa::ZILOG_LISTING) {
                EXPECT_TRUE(condition.uses & isa::ZILOG_SYNTAX);
            }
        }
        for (int code = 0; code < 16; ++code) {
            SCOPED_TRACE(code);
            EXPECT_EQ(native_printed[code], 1);
            // Code 8 must have no Zilog listing name, while the native listing names all sixteen
            // codes.
            EXPECT_EQ(zilog_printed[code], code == 8 ? 0 : 1) << "always goes without a name";
        }
        std::set<std::string> register_names;
        std::map<isa::RegisterAddress, int> printed;
        for (const isa::ControlRegister& reg : model->control_registers) {
            SCOPED_TRACE(reg.name);
            EXPECT_TRUE(register_names.insert(std::string(reg.name)).second);
            // The address must fit the model's width: with 8 bits the limit is 1 << 8 = 256, so
            // 255 is the last one allowed.
            EXPECT_LT(reg.address, 1u << model->register_address_bits);
            // Several names may share an address, but only one of them may be marked for the
            // listing.
            if (reg.uses & isa::ZILOG_LISTING) ++printed[reg.address];
        }
        EXPECT_EQ(printed.size(), 20u);
        // Only addresses counted at least once are in the map, so this finds doubled names; a lost
        // address shows in the size check above.
        for (const auto& [address, count] : printed) EXPECT_EQ(count, 1) << address;
    }
}

}  // namespace
