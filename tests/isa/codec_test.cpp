// Decoding and encoding: the facts of the instruction set through bytes, every opcode there and
// back, and the lookups of the names.
#include "isa/codec.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "isa/z8.hpp"

namespace {

using isa::Mode;
using isa::Op;
using isa::Timing;

// Pins the Z8 and Z86C instruction tables by decoding hand-written bytes and comparing the
// operation, operands, length and cycle counts. A Fact pairs one byte sequence with what decode
// must report for it, and runs against both models because the rows listed are common to them.
// Further tests feed decode's results back through encode, check which rows and forms a model
// offers, and look names up in both directions. The tests share only constant tables, so they can
// run in any order. An ASSERT marks a result that later lines index, dereference or use as a
// bound.
struct Fact {
    std::vector<std::uint8_t> bytes;
    Op op;
    isa::Operand dest, source;
    int length;
    Timing timing;
    int cycles, other;  // other: not taken, or with an external stack
};

// From the fact sheet: the instruction each byte sequence is, on either CPU.
// clang-format off
const Fact FACTS[] = {
    // bytes              op         dest                          source                      len timing          cycles
    {{0x02, 0x34},        Op::ADD,   {Mode::WORK_REG, 3},          {Mode::WORK_REG, 4},          2, Timing::FIXED,  6, 6},
    {{0x13, 0x34},        Op::ADC,   {Mode::WORK_REG, 3},          {Mode::IND_WORK_REG, 4},      2, Timing::FIXED,  6, 6},
    {{0x24, 0x30, 0x20},  Op::SUB,   {Mode::REG, 0x20},            {Mode::REG, 0x30},            3, Timing::FIXED, 10, 10},
    {{0x35, 0x30, 0x20},  Op::SBC,   {Mode::REG, 0x20},            {Mode::IND_REG, 0x30},        3, Timing::FIXED, 10, 10},
    {{0x46, 0x20, 0x41},  Op::OR,    {Mode::REG, 0x20},            {Mode::IMMEDIATE, 0x41},      3, Timing::FIXED, 10, 10},
    {{0xB7, 0x20, 0x41},  Op::XOR,   {Mode::IND_REG, 0x20},        {Mode::IMMEDIATE, 0x41},      3, Timing::FIXED, 10, 10},
    {{0xA4, 0xE1, 0xE2},  Op::CP,    {Mode::REG, 0xE2},            {Mode::REG, 0xE1},            3, Timing::FIXED, 10, 10},
    {{0x00, 0x20},        Op::DEC,   {Mode::REG, 0x20},            {},                           2, Timing::FIXED,  6, 6},
    {{0x41, 0x20},        Op::DA,    {Mode::IND_REG, 0x20},        {},                           2, Timing::FIXED,  8, 8},
    {{0x70, 0x20},        Op::PUSH,  {Mode::REG, 0x20},            {},                           2, Timing::STACK, 10, 12},
    {{0x71, 0x20},        Op::PUSH,  {Mode::IND_REG, 0x20},        {},                           2, Timing::STACK, 10, 10},
    {{0x50, 0x20},        Op::POP,   {Mode::REG, 0x20},            {},                           2, Timing::STACK, 10, 10},
    {{0x80, 0x20},        Op::DECW,  {Mode::PAIR, 0x20},           {},                           2, Timing::FIXED, 10, 10},
    {{0xA1, 0x20},        Op::INCW,  {Mode::IND_REG, 0x20},        {},                           2, Timing::FIXED, 10, 10},
    {{0x5C, 0x41},        Op::LD,    {Mode::WORK_REG, 5},          {Mode::IMMEDIATE, 0x41},      2, Timing::FIXED,  6, 6},
    {{0x38, 0x20},        Op::LD,    {Mode::WORK_REG, 3},          {Mode::REG, 0x20},            2, Timing::FIXED,  6, 6},
    {{0x39, 0x20},        Op::LD,    {Mode::REG, 0x20},            {Mode::WORK_REG, 3},          2, Timing::FIXED,  6, 6},
    {{0xE3, 0x34},        Op::LD,    {Mode::WORK_REG, 3},          {Mode::IND_WORK_REG, 4},      2, Timing::FIXED,  6, 6},
    {{0xF3, 0x34},        Op::LD,    {Mode::IND_WORK_REG, 3},      {Mode::WORK_REG, 4},          2, Timing::FIXED,  6, 6},
    {{0xE4, 0x30, 0x20},  Op::LD,    {Mode::REG, 0x20},            {Mode::REG, 0x30},            3, Timing::FIXED, 10, 10},
    {{0xE6, 0x20, 0x41},  Op::LD,    {Mode::REG, 0x20},            {Mode::IMMEDIATE, 0x41},      3, Timing::FIXED, 10, 10},
    {{0xF5, 0x30, 0x20},  Op::LD,    {Mode::IND_REG, 0x20},        {Mode::REG, 0x30},            3, Timing::FIXED, 10, 10},
    {{0xC7, 0x34, 0x20},  Op::LD,    {Mode::WORK_REG, 3},          {Mode::INDEXED, 0x20, 4},     3, Timing::FIXED, 10, 10},
    {{0xD7, 0x34, 0x20},  Op::LD,    {Mode::INDEXED, 0x20, 4},     {Mode::WORK_REG, 3},          3, Timing::FIXED, 10, 10},
    {{0x82, 0x34},        Op::LDE,   {Mode::WORK_REG, 3},          {Mode::IND_WORK_PAIR, 4},     2, Timing::FIXED, 12, 12},
    {{0x93, 0x34},        Op::LDEI,  {Mode::IND_WORK_PAIR, 4},     {Mode::IND_WORK_REG, 3},      2, Timing::FIXED, 18, 18},
    {{0xD2, 0x34},        Op::LDC,   {Mode::IND_WORK_PAIR, 4},     {Mode::WORK_REG, 3},          2, Timing::FIXED, 12, 12},
    {{0xC3, 0x34},        Op::LDCI,  {Mode::IND_WORK_REG, 3},      {Mode::IND_WORK_PAIR, 4},     2, Timing::FIXED, 18, 18},
    {{0xFA, 0xFE},        Op::DJNZ,  {Mode::WORK_REG, 15},         {Mode::RELATIVE, 0xFE},       2, Timing::BRANCH, 12, 10},
    {{0x6B, 0x10},        Op::JR,    {Mode::CONDITION, 6},         {Mode::RELATIVE, 0x10},       2, Timing::BRANCH, 12, 10},
    {{0x8B, 0xFE},        Op::JR,    {Mode::CONDITION, 8},         {Mode::RELATIVE, 0xFE},       2, Timing::BRANCH, 12, 10},
    {{0x7D, 0x12, 0x34},  Op::JP,    {Mode::CONDITION, 7},         {Mode::DIRECT, 0x1234},       3, Timing::BRANCH, 12, 10},
    {{0x30, 0x20},        Op::JP,    {Mode::IND_PAIR, 0x20},       {},                           2, Timing::FIXED,  8, 8},
    {{0xD6, 0x12, 0x34},  Op::CALL,  {Mode::DIRECT, 0x1234},       {},                           3, Timing::STACK, 20, 20},
    {{0xD4, 0xE4},        Op::CALL,  {Mode::IND_PAIR, 0xE4},       {},                           2, Timing::STACK, 20, 20},
    {{0xAF},              Op::RET,   {},                           {},                           1, Timing::STACK, 14, 14},
    {{0xBF},              Op::IRET,  {},                           {},                           1, Timing::STACK, 16, 16},
    {{0x31, 0x70},        Op::SRP,   {Mode::IMMEDIATE, 0x70},      {},                           2, Timing::FIXED,  6, 6},
    {{0x9E},              Op::INC,   {Mode::WORK_REG, 9},          {},                           1, Timing::FIXED,  6, 6},
    {{0x21, 0x20},        Op::INC,   {Mode::IND_REG, 0x20},        {},                           2, Timing::FIXED,  6, 6},
    {{0x8F},              Op::DI,    {},                           {},                           1, Timing::FIXED,  6, 6},
    {{0xFF},              Op::NOP,   {},                           {},                           1, Timing::FIXED,  6, 6},
    {{0x0F},              Op::INVALID, {},                         {},                           1, Timing::FIXED,  0, 0},
    {{0xE2},              Op::INVALID, {},                         {},                           1, Timing::FIXED,  0, 0},
};
// clang-format on

bool same(const isa::Operand& a, const isa::Operand& b) {
    // The index matters for the indexed modes: in D7 34 20 the value is 20h and the index is
    // register 4, so leaving it out would accept a wrong index register. For absent operands the
    // facts hold a default Operand, which has to match what decode leaves in the slot.
    return a.mode == b.mode && a.value == b.value && a.index == b.index;
}

// A row added to FACTS has to hold for the Z8 and the Z86C alike. Opcodes on which the two differ
// belong in the next test.
TEST(Decode, TheFactsOfTheInstructionSet) {
    for (const isa::CpuModel* model : {&isa::Z8_MODEL, &isa::Z86C_MODEL}) {
        for (const Fact& fact : FACTS) {
            SCOPED_TRACE(testing::Message()
                         << model->name << " opcode " << std::hex << int(fact.bytes[0]));
            // The size passed is the exact number of bytes in the fact, so complete also proves
            // that decode did not want more than those. A table row one byte too long would fail
            // on it.
            const isa::Instruction in = isa::decode(*model, fact.bytes.data(), fact.bytes.size());
            EXPECT_TRUE(in.complete);
            EXPECT_EQ(in.row->op, fact.op);
            // Operand 0 is the destination, not the first operand byte. In 24 30 20, SUB 20h,30h,
            // the source byte 30h comes first in memory yet must arrive in operand 1. With an
            // immediate the order turns round: in 46 20 41 the destination 20h comes first.
            EXPECT_TRUE(same(in.operand[0], fact.dest));
            EXPECT_TRUE(same(in.operand[1], fact.source));
            // Needed besides complete, which only tells that enough bytes were there: a row one
            // byte too short would still count as complete.
            EXPECT_EQ(in.row->length, fact.length);
            EXPECT_EQ(in.row->cycles.timing, fact.timing);
            EXPECT_EQ(in.row->cycles.first, fact.cycles);
            // DJNZ has 12 cycles taken and 10 not taken; PUSH R has 10, and 12 with an external
            // stack. The FIXED facts repeat the same number, so a table row that leaves its second
            // count empty fails here.
            EXPECT_EQ(in.row->cycles.second, fact.other);
        }
    }
}

TEST(Decode, TheCmosOpcodesOnTheirPartsOnly) {
    const std::pair<std::uint8_t, Op> cases[] = {
        {0x4F, Op::WDH}, {0x5F, Op::WDT}, {0x6F, Op::STOP}, {0x7F, Op::HALT}};
    // The same byte goes through both models: the Z8 must report an unassigned opcode where the
    // Z86C reports the operation. A row given to the wrong CPU fails one of the two checks.
    for (const auto& [byte, op] : cases) {
        SCOPED_TRACE(isa::mnemonic(op));
        EXPECT_EQ(isa::decode(isa::Z8_MODEL, &byte, 1).row->op, Op::INVALID);
        // The reference binds to the row that the pointer leads to, not to the temporary
        // Instruction, which is gone at the end of this statement.
        const isa::Row& row = *isa::decode(isa::Z86C_MODEL, &byte, 1).row;
        EXPECT_EQ(row.op, op);
        EXPECT_EQ(row.length, 1);
        EXPECT_EQ(row.cycles.first, 6);
    }
}

TEST(Decode, MissingBytesReadAsZero) {
    // D6 is a three-byte CALL with its address high byte first. With the low byte cut off, 12h
    // still lands in the upper half, giving 1200h and not 0012h, and complete tells the caller
    // that the 00 was not read.
    const std::uint8_t call[] = {0xD6, 0x12};
    const isa::Instruction in = isa::decode(isa::Z8_MODEL, call, 2);
    EXPECT_FALSE(in.complete);
    EXPECT_EQ(in.operand[0].value, 0x1200);
}

// Every opcode with a spread of operand bytes: encoding what decoding read gives the bytes
// again, so that no bit of an instruction is lost between the two.
TEST(Codec, EveryOpcodeThereAndBack) {
    // 0F and 10 tell the two nibbles of a byte apart, 5A and A5 show whether they get swapped, and
    // 7F and 80 lie on either side of the sign bit. Ten values in two positions give 100 tries for
    // an opcode on one model.
    const std::uint8_t spread[] = {0x00, 0x01, 0x0F, 0x10, 0x5A, 0x7F, 0x80, 0xA5, 0xE3, 0xFF};
    for (const isa::CpuModel* model : {&isa::Z8_MODEL, &isa::Z86C_MODEL}) {
        // The counter is an int because a byte would wrap from 255 to 0 and the loop would not
        // end. Unassigned opcodes are not skipped, so an INVALID row has to encode back to its own
        // byte as well.
        for (int op = 0; op < 256; ++op) {
            for (std::uint8_t b2 : spread) {
                for (std::uint8_t b3 : spread) {
                    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(op), b2, b3};
                    SCOPED_TRACE(testing::Message() << model->name << std::hex << " " << op << " "
                                                    << int(b2) << " " << int(b3));
                    const isa::Instruction in = isa::decode(*model, bytes, 3);
                    const isa::Bytes out =
                        isa::encode(*model, *in.row, in.operand[0], in.operand[1]);
                    // An ASSERT, because count bounds the ranges built next. Only that many bytes
                    // are compared: for 9E, INC r9, the spread bytes behind the opcode are not
                    // part of the instruction.
                    ASSERT_EQ(out.count, in.row->length);
                    EXPECT_EQ(std::vector<std::uint8_t>(out.byte, out.byte + out.count),
                              std::vector<std::uint8_t>(bytes, bytes + out.count));
                }
            }
        }
    }
}

TEST(Encode, ValuesIntoTheirFields) {
    // A row is searched by operation and modes, and its opcode is a base: 0Ch still has the
    // register's nibble empty, which encode fills in below.
    const isa::Row* ld = isa::find_row({isa::Z8_ROWS, std::size(isa::Z8_ROWS)}, isa::CpuId::Z8,
                                       Op::LD, Mode::WORK_REG, Mode::IMMEDIATE);
    ASSERT_NE(ld, nullptr);
    EXPECT_EQ(ld->opcode, 0x0C);
    // Register 7 goes into the high nibble, 0Ch | 70h = 7Ch, and the immediate keeps just its low
    // byte, so 141h becomes 41h. The wide value is not rejected, so a caller that cares must check
    // the range first.
    const isa::Bytes b =
        isa::encode(isa::Z8_MODEL, *ld, {Mode::WORK_REG, 7}, {Mode::IMMEDIATE, 0x141});
    EXPECT_EQ(std::vector<std::uint8_t>(b.byte, b.byte + b.count),
              (std::vector<std::uint8_t>{0x7C, 0x41}));
    // HALT is a valid Op, but the plain Z8 has no row for it, and the search answers with null
    // where decode would give an INVALID row.
    EXPECT_EQ(isa::find_row({isa::Z8_ROWS, std::size(isa::Z8_ROWS)}, isa::CpuId::Z8, Op::HALT,
                            Mode::NONE),
              nullptr);
    // The displacement is a signed byte added to the first argument: FEh is -2 and gives 1000h,
    // 7Fh is +127 and gives 1081h. 0001h - 128 falls below zero and wraps in 16 bits to FF81h.
    EXPECT_EQ(isa::relative_target(0x1002, 0xFE), 0x1000);
    EXPECT_EQ(isa::relative_target(0x1002, 0x7F), 0x1081);
    EXPECT_EQ(isa::relative_target(0x0001, 0x80), 0xFF81);
}

// The order the assembler tries a mnemonic's forms in decides its bytes.
TEST(Forms, InTheAssemblersOrder) {
    // LD r,#IM takes two bytes (5C 41) and LD R,#IM three (E6 20 41), so the earlier place of 0Ch
    // gives the shorter code to an operand that fits both patterns.
    const isa::Table<isa::Form> ld = isa::forms(isa::Z8_MODEL, Op::LD);
    ASSERT_EQ(ld.size, 12u);
    EXPECT_EQ(ld[0].opcode, 0x0C);  // r,#IM before R,#IM
    EXPECT_EQ(ld[1].opcode, 0x08);
    const isa::Table<isa::Form> call = isa::forms(isa::Z8_MODEL, Op::CALL);
    ASSERT_EQ(call.size, 2u);
    EXPECT_EQ(call[0].opcode, 0xD6);
    // The indirect form is checked by its place in the table, so a form inserted before it shows
    // up here.
    const isa::Table<isa::Form> decw = isa::forms(isa::Z8_MODEL, Op::DECW);
    ASSERT_EQ(decw.size, 3u);
    EXPECT_EQ(decw[2].mode[0], Mode::IND_REG);
    EXPECT_EQ(decw[2].opcode, 0x81);
    // An operation that the CPU lacks gives an empty table and no error, so a caller has to look
    // at size before taking element 0.
    EXPECT_EQ(isa::forms(isa::Z8_MODEL, Op::HALT).size, 0u);
    ASSERT_EQ(isa::forms(isa::Z86C_MODEL, Op::HALT).size, 1u);
    EXPECT_EQ(isa::forms(isa::Z86C_MODEL, Op::HALT)[0].opcode, 0x7F);
}

// The same spelling can be a condition for one user and unknown to another: F is code 0 in
// ZILOG_SYNTAX but not taken in NATIVE_SYNTAX.
TEST(Names, ConditionsByUser) {
    struct Case {
        const char* name;
        isa::NameUse user;
        int code;  // -1: not taken
    };
    const Case cases[] = {
        {"eq", isa::NATIVE_SYNTAX, 0x6},     {"ULT", isa::NATIVE_SYNTAX, 0x7},
        {"always", isa::NATIVE_SYNTAX, 0x8}, {"Never", isa::ZILOG_SYNTAX, 0x0},
        {"t", isa::ZILOG_SYNTAX, 0x8},       {"F", isa::ZILOG_SYNTAX, 0x0},
        {"T", isa::NATIVE_SYNTAX, -1},       {"F", isa::NATIVE_SYNTAX, -1},
        {"NZ ", isa::NATIVE_SYNTAX, -1},     {"", isa::ZILOG_SYNTAX, -1},
    };
    // The spellings mix upper and lower case, and eq, ULT and Never must still be found. NZ with a
    // trailing blank must not, so the lookup does no trimming and expects a bare token.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const isa::Condition* found = isa::find_condition(isa::Z8_MODEL, c.name, c.user);
        // Null becomes -1, which lies outside the codes 0 to 15, so a miss can be compared like a
        // hit without following the pointer.
        EXPECT_EQ(found == nullptr ? -1 : found->code, c.code);
    }
    const std::tuple<int, const char*, const char*> printed[] = {
        {0x7, "C", "C"},     {0x6, "Z", "Z"},     {0xF, "NC", "NC"},
        {0x3, "ULE", "ULE"}, {0x8, "ALWAYS", ""}, {0x0, "NEVER", "F"},
    };
    // Several names can lead to one code, but a listing prints just one of them: ULT reads as 7
    // and 7 prints as C, eq reads as 6 and 6 prints as Z. The two listings part at 8 and 0.
    for (const auto& [code, native, zilog] : printed) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(isa::condition_name(isa::Z8_MODEL, c, isa::NATIVE_LISTING), native);
        EXPECT_EQ(isa::condition_name(isa::Z8_MODEL, c, isa::ZILOG_LISTING), zilog);
    }
}

TEST(Names, ControlRegistersAndCpus) {
    // A synonym in lower case is enough to find the register: flgs leads to FCh, the address that
    // prints as FLAGS further down.
    const isa::ControlRegister* flgs =
        isa::find_control_register(isa::Z8_MODEL, "flgs", isa::ZILOG_SYNTAX);
    ASSERT_NE(flgs, nullptr);
    EXPECT_EQ(flgs->address, 0xFC);
    // What is found depends on the user as well as the CPU: MONITOR refuses flgs, which
    // ZILOG_SYNTAX takes, yet accepts P01m. A pc asked for by the monitor has no entry here
    // either.
    EXPECT_EQ(isa::find_control_register(isa::Z8_MODEL, "flgs", isa::MONITOR), nullptr);
    EXPECT_EQ(isa::find_control_register(isa::Z8_MODEL, "P01m", isa::MONITOR)->address, 0xF8);
    EXPECT_EQ(isa::find_control_register(isa::Z8_MODEL, "pc", isa::MONITOR), nullptr);
    EXPECT_EQ(isa::control_register_name(isa::Z8_MODEL, 0xFC, isa::ZILOG_LISTING), "FLAGS");
    EXPECT_EQ(isa::control_register_name(isa::Z8_MODEL, 0x03, isa::ZILOG_LISTING), "P3");
    EXPECT_EQ(isa::control_register_name(isa::Z8_MODEL, 0x04, isa::ZILOG_LISTING), "");

    // Compared by address, since the lookup hands out the model object itself and not a copy. Case
    // is ignored, but the whole name has to match, so z86 is not taken as short for z86c.
    EXPECT_EQ(isa::find_cpu("Z8"), &isa::Z8_MODEL);
    EXPECT_EQ(isa::find_cpu("z86c"), &isa::Z86C_MODEL);
    EXPECT_EQ(isa::find_cpu("Z86C"), &isa::Z86C_MODEL);
    EXPECT_EQ(isa::find_cpu("z86"), nullptr);
    EXPECT_EQ(isa::find_cpu(""), nullptr);
    EXPECT_EQ(&isa::cpu_model(isa::CpuId::Z86C), &isa::Z86C_MODEL);
    EXPECT_EQ(isa::Z8_MODEL.register_address_bits, 8u);
    EXPECT_EQ(isa::mnemonic(Op::LDCI), "LDCI");
    EXPECT_EQ(isa::mnemonic(Op::WDT), "WDT");
}

}  // namespace
