// The eZ8's table: every opcode row of its fact sheet decoded by hand from the layout column,
// both pages there and back, and the invariants of its rows, forms, aliases and names.
#include "isa/ez8.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "isa/codec.hpp"
#include "isa_test_support.hpp"

namespace {

using isa::Mode;
using isa::Op;
using isa::Operand;

// Checks the eZ8's instruction table from several sides: hand-written facts against decode, encode
// against decode, and the row, form and name tables against one another. all_facts joins the
// irregular rows with others generated from the opcode pattern, and the first test both compares
// them and counts the distinct rows they hit, so a row without a fact is noticed. Opcodes live on
// two pages, the second reached through the prefix byte 1Fh, so a page number goes with the opcode
// wherever a row is identified. The tests share constant data only and can run in any order.
const isa::CpuModel& EZ8 = isa::EZ8_MODEL;

// What decode must report for one instruction, whose bytes include the prefix if it has one. The
// operands are a vector because their number runs from none (NOP) to four (BTJ); places not listed
// are expected to be empty.
struct Fact {
    std::vector<std::uint8_t> bytes;
    Op op;
    std::vector<Operand> operands;  // in assembly order
};

// These helpers keep the facts below short, one for a mode. Lower case takes the number of a
// working register, 0 to 15, and upper case a register address, so r(4) and R(4) are different
// operands. The casts are needed because braces refuse to narrow an int to 16 bits.
constexpr Operand r(int n) {
    return {Mode::WORK_REG, static_cast<std::uint16_t>(n)};
}
constexpr Operand ir(int n) {
    return {Mode::IND_WORK_REG, static_cast<std::uint16_t>(n)};
}
constexpr Operand rr(int n) {
    return {Mode::WORK_PAIR, static_cast<std::uint16_t>(n)};
}
// The number is the nibble as it stands in the instruction: the 4 of 82 34 gives irr(4).
constexpr Operand irr(int n) {
    return {Mode::IND_WORK_PAIR, static_cast<std::uint16_t>(n)};
}
constexpr Operand R(int v) {
    return {Mode::REG, static_cast<std::uint16_t>(v)};
}
constexpr Operand IR(int v) {
    return {Mode::IND_REG, static_cast<std::uint16_t>(v)};
}
// A pair is given by a single address, the byte found in the instruction: 80 24 expects RR(0x24).
constexpr Operand RR(int v) {
    return {Mode::PAIR, static_cast<std::uint16_t>(v)};
}
constexpr Operand IRR(int v) {
    return {Mode::IND_PAIR, static_cast<std::uint16_t>(v)};
}
// Takes a byte just as IRR does but has a mode of its own: 86 24 31 goes through IRR(0x24) and 87
// E4 31 through IER(0xE4), so decode has to keep the two apart.
constexpr Operand IER(int v) {
    return {Mode::IND_EXT_PAIR, static_cast<std::uint16_t>(v)};
}
// Holds a 12-bit address, built from a whole byte and a nibble. In 84 38 76 the 3 is the working
// register and the rest, 8 and 76, gives ER(0x876).
constexpr Operand ER(int v) {
    return {Mode::EXT_REG, static_cast<std::uint16_t>(v)};
}
constexpr Operand IM(int v) {
    return {Mode::IMMEDIATE, static_cast<std::uint16_t>(v)};
}
constexpr Operand DA(int v) {
    return {Mode::DIRECT, static_cast<std::uint16_t>(v)};
}
// This is the raw displacement byte, neither a target address nor sign-extended: FDh is expected
// as 00FDh, not FFFDh.
constexpr Operand RA(int v) {
    return {Mode::RELATIVE, static_cast<std::uint16_t>(v)};
}
constexpr Operand CC(int v) {
    return {Mode::CONDITION, static_cast<std::uint16_t>(v)};
}
// The polarity of BIT and BTJ counts as an operand and shares a nibble with the bit number. In E2
// B5 the Bh is 1011b: the top bit gives P(1), the lower three B(3). In E2 45 the 4h is 0100b, so
// P(0) and B(4).
constexpr Operand P(int v) {
    return {Mode::POLARITY, static_cast<std::uint16_t>(v)};
}
constexpr Operand B(int v) {
    return {Mode::BIT, static_cast<std::uint16_t>(v)};
}
// The displacement goes into the value and the register number into the index: C7 34 F0 expects
// X(0xF0, 4), where 4 is the low nibble of the second byte.
constexpr Operand X(int x, int n) {
    return {Mode::INDEXED, static_cast<std::uint16_t>(x), static_cast<std::uint8_t>(n)};
}
// Differs from X by its mode alone. 98 24 10 expects X(0x10, 4) and 99 24 10 expects XP(0x10, 4),
// so only the opcode tells decode which to report.
constexpr Operand XP(int x, int n) {
    return {Mode::INDEXED_PAIR, static_cast<std::uint16_t>(x), static_cast<std::uint8_t>(n)};
}

// The rows of the fact sheet that are not families of an opcode nibble, with operand bytes
// that tell every field apart; the values read off the layout column.
// clang-format off
const Fact IRREGULAR[] = {
    {{0x00},                   Op::BRK,   {}},
    {{0x01, 0x2F},             Op::SRP,   {IM(0x2F)}},
    {{0x0F},                   Op::NOP,   {}},
    {{0x2F},                   Op::ATM,   {}},
    {{0x5F},                   Op::WDT,   {}},
    {{0x6F},                   Op::STOP,  {}},
    {{0x7F},                   Op::HALT,  {}},
    {{0x8F},                   Op::DI,    {}},
    {{0x9F},                   Op::EI,    {}},
    {{0xAF},                   Op::RET,   {}},
    {{0xBF},                   Op::IRET,  {}},
    {{0xCF},                   Op::RCF,   {}},
    {{0xDF},                   Op::SCF,   {}},
    {{0xEF},                   Op::CCF,   {}},
    {{0x70, 0x45},             Op::PUSH,  {R(0x45)}},
    {{0x71, 0xE6},             Op::PUSH,  {IR(0xE6)}},
    {{0x80, 0x24},             Op::DECW,  {RR(0x24)}},
    {{0x81, 0x24},             Op::DECW,  {IR(0x24)}},
    {{0xA0, 0xE4},             Op::INCW,  {RR(0xE4)}},
    {{0xA1, 0x24},             Op::INCW,  {IR(0x24)}},
    {{0x82, 0x34},             Op::LDE,   {r(3), irr(4)}},
    {{0x83, 0x34},             Op::LDEI,  {ir(3), irr(4)}},
    {{0x92, 0x34},             Op::LDE,   {irr(4), r(3)}},
    {{0x93, 0x34},             Op::LDEI,  {irr(4), ir(3)}},
    {{0xC2, 0x34},             Op::LDC,   {r(3), irr(4)}},
    {{0xC3, 0x34},             Op::LDCI,  {ir(3), irr(4)}},
    {{0xC5, 0x34},             Op::LDC,   {ir(3), irr(4)}},
    {{0xD2, 0x34},             Op::LDC,   {irr(4), r(3)}},
    {{0xD3, 0x34},             Op::LDCI,  {irr(4), ir(3)}},
    {{0xE3, 0x34},             Op::LD,    {r(3), ir(4)}},
    {{0xF3, 0x34},             Op::LD,    {ir(3), r(4)}},
    {{0xE4, 0x30, 0x20},       Op::LD,    {R(0x20), R(0x30)}},
    {{0xE5, 0x30, 0x20},       Op::LD,    {R(0x20), IR(0x30)}},
    {{0xE6, 0x20, 0x41},       Op::LD,    {R(0x20), IM(0x41)}},
    {{0xE7, 0x20, 0x41},       Op::LD,    {IR(0x20), IM(0x41)}},
    {{0xF5, 0x30, 0x20},       Op::LD,    {IR(0x20), R(0x30)}},
    {{0xC7, 0x34, 0xF0},       Op::LD,    {r(3), X(0xF0, 4)}},
    {{0xD7, 0x34, 0xF0},       Op::LD,    {X(0xF0, 4), r(3)}},
    {{0x84, 0x38, 0x76},       Op::LDX,   {r(3), ER(0x876)}},
    {{0x85, 0x45, 0x64},       Op::LDX,   {ir(4), ER(0x564)}},
    {{0x86, 0x24, 0x31},       Op::LDX,   {R(0x31), IRR(0x24)}},
    {{0x87, 0xE4, 0x31},       Op::LDX,   {IR(0x31), IER(0xE4)}},
    {{0x88, 0x42, 0x21},       Op::LDX,   {r(4), XP(0x21, 2)}},
    {{0x89, 0x24, 0xFE},       Op::LDX,   {XP(0xFE, 2), r(4)}},
    {{0x94, 0x42, 0x34},       Op::LDX,   {ER(0x234), r(4)}},
    {{0x95, 0x42, 0x34},       Op::LDX,   {ER(0x234), ir(4)}},
    {{0x96, 0x31, 0x24},       Op::LDX,   {IRR(0x24), R(0x31)}},
    {{0x97, 0x31, 0x24},       Op::LDX,   {IER(0x24), IR(0x31)}},
    {{0xE8, 0x87, 0x6E, 0xE3}, Op::LDX,   {ER(0xEE3), ER(0x876)}},
    {{0xE9, 0x35, 0x03, 0x64}, Op::LDX,   {ER(0x364), IM(0x35)}},
    {{0x98, 0x24, 0x10},       Op::LEA,   {r(2), X(0x10, 4)}},
    {{0x99, 0x24, 0x10},       Op::LEA,   {rr(2), XP(0x10, 4)}},
    {{0xC4, 0xE8},             Op::JP,    {IRR(0xE8)}},
    {{0xD4, 0x24},             Op::CALL,  {IRR(0x24)}},
    {{0xD6, 0x35, 0x21},       Op::CALL,  {DA(0x3521)}},
    {{0xC8, 0x45, 0x60},       Op::PUSHX, {ER(0x456)}},
    {{0xD8, 0x45, 0x60},       Op::POPX,  {ER(0x456)}},
    {{0xD5, 0x81},             Op::BSWAP, {R(0x81)}},
    {{0xE2, 0xB5},             Op::BIT,   {P(1), B(3), r(5)}},
    {{0xE2, 0x45},             Op::BIT,   {P(0), B(4), r(5)}},
    {{0xF2, 0x35},             Op::TRAP,  {IM(0x35)}},
    {{0xF4, 0xCC},             Op::MULT,  {RR(0xCC)}},
    {{0xF6, 0x57, 0x01},       Op::BTJ,   {P(0), B(5), r(7), RA(0x01)}},
    {{0xF6, 0xA7, 0xFD},       Op::BTJ,   {P(1), B(2), r(7), RA(0xFD)}},
    {{0xF7, 0xE3, 0x80},       Op::BTJ,   {P(1), B(6), ir(3), RA(0x80)}},
    {{0x1F, 0x70, 0x12},       Op::PUSH,  {IM(0x12)}},
    {{0x1F, 0xC0, 0x67},       Op::SRL,   {R(0x67)}},
    {{0x1F, 0xC1, 0x67},       Op::SRL,   {IR(0x67)}},
    {{0x1F, 0xE8, 0x45, 0x63, 0x51}, Op::LDWX, {ER(0x351), ER(0x456)}},
    {{0x1F, 0xA2, 0x57},       Op::CPC,   {r(5), r(7)}},
    {{0x1F, 0xA3, 0x57},       Op::CPC,   {r(5), ir(7)}},
    {{0x1F, 0xA4, 0x30, 0x20}, Op::CPC,   {R(0x20), R(0x30)}},
    {{0x1F, 0xA5, 0x30, 0x20}, Op::CPC,   {R(0x20), IR(0x30)}},
    {{0x1F, 0xA6, 0x20, 0x41}, Op::CPC,   {R(0x20), IM(0x41)}},
    {{0x1F, 0xA7, 0x20, 0x41}, Op::CPC,   {IR(0x20), IM(0x41)}},
    {{0x1F, 0xA8, 0x45, 0x63, 0x51}, Op::CPCX, {ER(0x351), ER(0x456)}},
    {{0x1F, 0xA9, 0x35, 0x03, 0x64}, Op::CPCX, {ER(0x364), IM(0x35)}},
};
// clang-format on

// The rows of the two-operand groups (x2-x9) and the one-operand ones (x0, x1), and the five
// families whose opcode's high nibble is a register or a condition.
std::vector<Fact> all_facts() {
    // The 77 irregular entries cover 75 opcodes, as E2 and F6 appear twice. The loops below add 10
    // x 8, 12 x 2 and 16 x 5 facts, and 75 + 80 + 24 + 80 makes the 259 rows that the first test
    // counts.
    std::vector<Fact> facts(std::begin(IRREGULAR), std::end(IRREGULAR));
    const std::pair<int, std::pair<Op, Op>> groups[] = {
        {0x0, {Op::ADD, Op::ADDX}}, {0x1, {Op::ADC, Op::ADCX}}, {0x2, {Op::SUB, Op::SUBX}},
        {0x3, {Op::SBC, Op::SBCX}}, {0x4, {Op::OR, Op::ORX}},   {0x5, {Op::AND, Op::ANDX}},
        {0x6, {Op::TCM, Op::TCMX}}, {0x7, {Op::TM, Op::TMX}},   {0xA, {Op::CP, Op::CPX}},
        {0xB, {Op::XOR, Op::XORX}},
    };
    // The number is the opcode's high nibble. The first operation fills columns 2 to 7 and the
    // second, with the extended addresses, columns 8 and 9: for Ah, A2 to A7 are CP, A8 and A9 are
    // CPX.
    for (const auto& [hi, ops] : groups) {
        const auto b = static_cast<std::uint8_t>(hi << 4);
        const Op op = ops.first, x = ops.second;
        facts.push_back({{std::uint8_t(b | 2), 0x34}, op, {r(3), r(4)}});
        facts.push_back({{std::uint8_t(b | 3), 0x34}, op, {r(3), ir(4)}});
        // Between two registers the source byte comes first: A4 E8 43 is CP 43h,E8h. The E8h must
        // come back as the plain address R(0xE8) and not be turned into working register 8.
        facts.push_back({{std::uint8_t(b | 4), 0xE8, 0x43}, op, {R(0x43), R(0xE8)}});
        facts.push_back({{std::uint8_t(b | 5), 0x30, 0x20}, op, {R(0x20), IR(0x30)}});
        // With an immediate the destination byte comes first, the reverse of the two rows above,
        // so 20h is the register and 41h the value.
        facts.push_back({{std::uint8_t(b | 6), 0x20, 0x41}, op, {R(0x20), IM(0x41)}});
        facts.push_back({{std::uint8_t(b | 7), 0x20, 0x41}, op, {IR(0x20), IM(0x41)}});
        // ADDX 351h,456h is 08 45 63 51; ADCX 364h,#35h is 19 35 03 64.
        facts.push_back({{std::uint8_t(b | 8), 0x45, 0x63, 0x51}, x, {ER(0x351), ER(0x456)}});
        // The destination is the low nibble of the third byte and the whole fourth: 03 64 gives
        // 364h. In the row before, 63h is shared between both operands: its 6 ends the source 456h
        // and its 3 begins the destination 351h.
        facts.push_back({{std::uint8_t(b | 9), 0x35, 0x03, 0x64}, x, {ER(0x364), IM(0x35)}});
    }
    const std::pair<int, Op> single[] = {
        {0x1, Op::RLC}, {0x2, Op::INC}, {0x3, Op::DEC}, {0x4, Op::DA},
        {0x5, Op::POP}, {0x6, Op::COM}, {0x9, Op::RL},  {0xB, Op::CLR},
        {0xC, Op::RRC}, {0xD, Op::SRA}, {0xE, Op::RR},  {0xF, Op::SWAP},
    };
    // Column 0 takes a register, column 1 goes through one. The high nibbles 0, 7, 8 and A are
    // absent because BRK, SRP, PUSH, DECW and INCW hold those places and stand in IRREGULAR.
    for (const auto& [hi, op] : single) {
        const auto b = static_cast<std::uint8_t>(hi << 4);
        facts.push_back({{b, 0x67}, op, {R(0x67)}});
        facts.push_back({{std::uint8_t(b | 1), 0xE7}, op, {IR(0xE7)}});
    }
    // In columns A to E the high nibble is itself an operand. For n = 7 the opcodes are 7A for
    // DJNZ r7, 7B for JR on condition 7, 7C for LD r7, 7D for JP on condition 7 and 7E for INC r7.
    for (int n = 0; n < 16; ++n) {
        const auto hi = static_cast<std::uint8_t>(n << 4);
        facts.push_back({{std::uint8_t(hi | 0xA), 0xFE}, Op::DJNZ, {r(n), RA(0xFE)}});
        facts.push_back({{std::uint8_t(hi | 0xB), 0x10}, Op::JR, {CC(n), RA(0x10)}});
        facts.push_back({{std::uint8_t(hi | 0xC), 0x41}, Op::LD, {r(n), IM(0x41)}});
        facts.push_back({{std::uint8_t(hi | 0xD), 0x12, 0x34}, Op::JP, {CC(n), DA(0x1234)}});
        // The whole operand sits in the opcode, so this INC is one byte long, where the forms at
        // 20h and 21h need two.
        facts.push_back({{std::uint8_t(hi | 0xE)}, Op::INC, {r(n)}});
    }
    return facts;
}

// Value and index count even for a mode that makes no use of them, so decode has to leave unused
// members at their defaults.
bool same(const Operand& a, const Operand& b) {
    return a.mode == b.mode && a.value == b.value && a.index == b.index;
}

TEST(Ez8Decode, EveryRowOfTheFactSheet) {
    const std::vector<Fact> facts = all_facts();
    // The page is part of the key because the same opcode byte can stand on both: 70h is PUSH R on
    // page 0 and PUSH #IM behind the prefix.
    std::set<std::pair<int, int>> rows_seen;
    for (const Fact& fact : facts) {
        std::string bytes;
        // Without the cast a uint8_t would print as a character. The numbers come out in decimal,
        // so 1F C0 reads as 31 192 in a failure message.
        for (std::uint8_t b : fact.bytes) bytes += testing::PrintToString(int(b)) + " ";
        SCOPED_TRACE(bytes);
        const isa::Instruction in = isa::decode(EZ8, fact.bytes.data(), fact.bytes.size());
        EXPECT_TRUE(in.complete);
        EXPECT_EQ(in.row->op, fact.op) << isa::mnemonic(in.row->op);
        // The number of bytes in a fact doubles as its expected length, prefix included: 3 for 1F
        // C0 67.
        EXPECT_EQ(in.row->length, fact.bytes.size());
        for (std::size_t i = 0; i < isa::MAX_OPERANDS; ++i) {
            // Places beyond the listed operands are compared with a default Operand, so a table
            // row with an operand too many fails as well as one with too few.
            const Operand expected = i < fact.operands.size() ? fact.operands[i] : Operand{};
            EXPECT_TRUE(same(in.operand[i], expected)) << "operand " << i;
        }
        // Taken from the row that decode returned and not from the fact, so the total counts rows
        // really reached. Repeated opcodes, such as the two E2 entries, fall together in the set:
        // 261 facts leave 259 rows.
        rows_seen.insert({in.row->page, in.row->opcode});
    }
    // 259 encodings: 247 on page 0 (all but 1Fh and the 8 unassigned), 12 behind 1Fh.
    EXPECT_EQ(rows_seen.size(), 259u);
}

TEST(Ez8Decode, UnassignedBytesAndThePrefixAlone) {
    for (std::uint8_t op : {0x3F, 0x4F, 0xC6, 0xC9, 0xD9, 0xF8, 0xF9, 0xFF}) {
        SCOPED_TRACE(int(op));
        // Two more bytes are on offer, so a length of 1 shows that an unassigned opcode does not
        // swallow what follows it.
        const std::uint8_t bytes[] = {op, 0x12, 0x34};
        EXPECT_EQ(isa::decode(EZ8, bytes, 3).row->op, Op::INVALID);
        EXPECT_EQ(isa::decode(EZ8, bytes, 3).row->length, 1);
    }
    // 1Fh before a byte that page 1 leaves unassigned is one unassigned byte; so is 1Fh last.
    for (std::uint8_t second : {0x00, 0x02, 0x1F, 0x71, 0xA1, 0xAA, 0xE9, 0xFF}) {
        SCOPED_TRACE(int(second));
        // Five bytes are enough for the longest prefixed instruction, so INVALID cannot come from
        // running out of input. 71 and A1 are direct neighbours of the assigned 70 and A2, and a
        // second 1F shows that a doubled prefix leads nowhere.
        const std::uint8_t bytes[] = {0x1F, second, 0x34, 0x56, 0x78};
        const isa::Instruction in = isa::decode(EZ8, bytes, 5);
        EXPECT_EQ(in.row->op, Op::INVALID);
        EXPECT_EQ(in.row->length, 1);
        EXPECT_EQ(in.operand[0].mode, Mode::NONE);
    }
    const std::uint8_t prefix = 0x1F;
    EXPECT_EQ(isa::decode(EZ8, &prefix, 1).row->op, Op::INVALID);
    // Cut short: the bytes not given read as 00.
    const std::uint8_t cut[] = {0x1F, 0xA8, 0x45};
    const isa::Instruction in = isa::decode(EZ8, cut, 3);
    EXPECT_FALSE(in.complete);
    // 1F A8 already settles the operation, so the cut affects the operands and complete but not
    // the choice of the row.
    EXPECT_EQ(in.row->op, Op::CPCX);
    EXPECT_TRUE(same(in.operand[0], ER(0x000)));
    // 45h supplies the first two digits of the source and the missing byte a 0 for the third,
    // hence 450h. The destination lies wholly in missing bytes.
    EXPECT_TRUE(same(in.operand[1], ER(0x450)));
}

// Every assigned opcode of both pages with a spread of operand bytes: what decoding read
// encodes to the same bytes, but for the nibbles that the layout fixes at 0000b (the ER,#IM
// forms' third byte's high nibble, PUSHX's and POPX's second byte's low nibble).
TEST(Ez8Codec, EveryOpcodeOfBothPagesThereAndBack) {
    const std::uint8_t spread[] = {0x00, 0x0F, 0x10, 0x5A, 0x7F, 0x80, 0xA5, 0xE3, 0xEE, 0xFF};
    for (unsigned page = 0; page < 2; ++page) {
        for (int op = 0; op < 256; ++op) {
            // Kept by reference because its address is compared with the row that decode picks.
            const isa::Row& row = isa::row_at(EZ8, page, static_cast<std::uint8_t>(op));
            // An unassigned byte on page 1 yields the row of the lone prefix, which is INVALID and
            // belongs to page 0. Without this skip the page check on the next line would fail for
            // it.
            if (row.op == Op::INVALID) continue;
            ASSERT_EQ(row.page, page);
            // Low nibble 9 alone is not enough: 89 is an LDX and 99 a LEA with indexed operands,
            // and neither has a nibble to mask. The immediate as operand 1 picks out 09, 19, E9
            // and the like, and A9 on either page.
            const bool im_with_er = (op & 0x0F) == 0x9 && row.operand[1].mode == Mode::IMMEDIATE;
            const bool push_pop_x = row.op == Op::PUSHX || row.op == Op::POPX;
            for (std::uint8_t b2 : spread) {
                for (std::uint8_t b3 : spread) {
                    // This byte matters to the forms with three bytes after the opcode. Three
                    // values here, with ten each for b2 and b3, give 300 tries for an assigned
                    // opcode.
                    for (std::uint8_t b4 : {0x00, 0x96, 0xFF}) {
                        std::vector<std::uint8_t> bytes;
                        if (page == 1) bytes.push_back(isa::EZ8_PREFIX);
                        // The index of the opcode: 0 on page 0, 1 behind the prefix. The masks
                        // below count from it, so they hit the same byte of the instruction on
                        // either page.
                        const std::size_t at = bytes.size();
                        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(op), b2, b3, b4});
                        SCOPED_TRACE(testing::Message()
                                     << std::hex << page << " " << op << " " << int(b2) << " "
                                     << int(b3) << " " << int(b4));
                        const isa::Instruction in = isa::decode(EZ8, bytes.data(), bytes.size());
                        // Compares addresses: decode and row_at have to arrive at the very same
                        // table entry. An ASSERT, as what follows encodes with this row and uses
                        // its length.
                        ASSERT_EQ(in.row, &row);
                        // The whole operand array goes in because BTJ has four. Handing over two,
                        // as the Z8 test does, would lose its register and its displacement.
                        const isa::Bytes out = isa::encode(EZ8, row, in.operand);
                        ASSERT_EQ(out.count, row.length);
                        // The spread bytes past the end of the instruction are dropped, since
                        // decode keeps nothing of them for encode to write.
                        std::vector<std::uint8_t> expected(bytes.begin(),
                                                           bytes.begin() + row.length);
                        // Decoding ignores this nibble and encoding writes it as 0: E9 5A A5 96 is
                        // read with the address 596h and comes back as E9 5A 05 96.
                        if (im_with_er) expected[at + 2] &= 0x0F;
                        // Here the address's last digit is the high nibble and the low one is
                        // dropped: C8 5A A5 is read as 5AAh and comes back as C8 5A A0.
                        if (push_pop_x) expected[at + 2] &= 0xF0;
                        EXPECT_EQ(std::vector<std::uint8_t>(out.byte, out.byte + out.count),
                                  expected);
                    }
                }
            }
        }
    }
}

using isa_test::bytes_for;

TEST(Ez8Rows, OperandsAndLengthsAgreeWithTheLayout) {
    // Walks the raw table and not row_at, so a row that no lookup returns is checked too.
    for (const isa::Row& row : isa::EZ8_ROWS) {
        SCOPED_TRACE(testing::Message() << std::hex << "page " << int(row.page) << " opcode "
                                        << int(row.opcode) << " " << isa::mnemonic(row.op));
        EXPECT_EQ(row.cpus, isa::EZ8_ONLY);
        EXPECT_EQ(row.cycles.first, 0) << "the eZ8's cycles are not counted";
        EXPECT_EQ(row.cycles.second, 0);
        // Starts with the opcode alone, which is the final answer for a row without operands.
        unsigned length = 1;
        std::set<isa::Field> fields;
        // Set by the first empty slot. Operands have to be packed to the front, so one that
        // follows an empty slot fails.
        bool ended = false;
        for (const isa::Slot& slot : row.operand) {
            if (slot.mode == Mode::NONE) {
                EXPECT_EQ(slot.field, isa::Field::NONE);
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "an operand after none";
            // insert gives false for a field already in the set: two operands of a row must not be
            // read from the same bits.
            EXPECT_TRUE(fields.insert(slot.field).second) << "field twice";
            // The furthest byte counts and not the sum, because operands can share a byte: in 02
            // 34 both registers sit in the second byte, and the length is 2, not 3.
            length = std::max(length, bytes_for(slot.field));
        }
        // The page number is 0 or 1 and so adds just the prefix byte: 1F C0 67 has two bytes up to
        // its operand and one more for 1Fh.
        EXPECT_EQ(row.length, length + row.page);
        if (row.op == Op::INVALID) {
            EXPECT_EQ(row.operand[0].mode, Mode::NONE);
            EXPECT_EQ(row.length, 1);
        }
    }
}

TEST(Ez8Rows, OneRowPerBytePerPage) {
    // A new key starts at 0, so a duplicate row shows as 2. Lookups return one row for an opcode
    // and would hide the second.
    std::map<std::pair<int, int>, int> rows_of;
    for (const isa::Row& row : isa::EZ8_ROWS) ++rows_of[{row.page, row.opcode}];
    for (const auto& [key, count] : rows_of) EXPECT_EQ(count, 1) << key.first << " " << key.second;
    // This row is also the answer for unassigned bytes on page 1. Holding it by reference lets the
    // loop recognise it by address and leave those bytes out of the count.
    const isa::Row& prefix_alone = isa::row_at(EZ8, 0, isa::EZ8_PREFIX);
    EXPECT_EQ(prefix_alone.op, Op::INVALID);
    int assigned_on_page_1 = 0;
    for (int op = 0; op < 256; ++op) {
        const auto byte = static_cast<std::uint8_t>(op);
        // Page 0 has no gaps: even the unassigned bytes and 1Fh have rows, INVALID ones, that
        // carry their own opcode.
        EXPECT_EQ(isa::row_at(EZ8, 0, byte).opcode, op);
        EXPECT_EQ(isa::row_at(EZ8, 0, byte).page, 0);
        const isa::Row& second = isa::row_at(EZ8, 1, byte);
        if (&second == &prefix_alone) continue;
        ++assigned_on_page_1;
        EXPECT_EQ(second.page, 1);
        EXPECT_EQ(second.opcode, op);
    }
    // The same number as the entries with 1Fh in IRREGULAR. An instruction added to page 1 needs a
    // fact there and a new count here.
    EXPECT_EQ(assigned_on_page_1, 12);
    ASSERT_EQ(EZ8.pages.size, 2u);
    EXPECT_EQ(EZ8.pages[1].prefix, 0x1F);
}

// The forms: each names a row of its mnemonic under the row's modes (or @R for @RR); no mode
// list twice; every assigned opcode of both pages reached, LDX r,ER (84) first by the E8 form.
TEST(Ez8Forms, NameTheirRowsInTheAssemblersOrder) {
    // Collects what the forms lead to, and the second half compares it with the rows that exist.
    // Together the two loops find forms without a row and rows without a form.
    std::set<std::pair<int, int>> reached;
    // This runs over operations that the eZ8 lacks too, such as WDH. Their list of forms is empty,
    // so the inner loop does nothing.
    for (std::size_t k = 0; k < isa::ALL_OP_COUNT; ++k) {
        const auto op = static_cast<Op>(k);
        SCOPED_TRACE(isa::mnemonic(op));
        std::set<std::vector<Mode>> mode_lists;
        for (const isa::Form& form : isa::forms(EZ8, op)) {
            EXPECT_EQ(form.op, op);
            // Two forms with the same modes could not be told apart by their operands, and their
            // order alone would decide which is used.
            EXPECT_TRUE(mode_lists.insert({std::begin(form.mode), std::end(form.mode)}).second);
            const isa::Row& row = isa::row_at(EZ8, form.page, form.opcode);
            EXPECT_EQ(row.op, op);
            EXPECT_EQ(row.page, form.page);
            for (std::size_t i = 0; i < isa::MAX_OPERANDS; ++i) {
                const Mode as_row = row.operand[i].mode;
                // The exchange is allowed in both directions, since rows use both modes: DECW's 81
                // has IND_REG and JP's C4 has IND_PAIR. Other differences between a form and its
                // row fail.
                const bool pair_alias =
                    (as_row == Mode::IND_PAIR && form.mode[i] == Mode::IND_REG) ||
                    (as_row == Mode::IND_REG && form.mode[i] == Mode::IND_PAIR);
                EXPECT_TRUE(form.mode[i] == as_row || pair_alias) << "operand " << i;
            }
            reached.insert({form.page, form.opcode});
        }
    }
    for (unsigned page = 0; page < 2; ++page) {
        for (int op = 0; op < 256; ++op) {
            const isa::Row& row = isa::row_at(EZ8, page, static_cast<std::uint8_t>(op));
            // Drops the unassigned bytes, and on page 1 the lone prefix row that stands in for
            // them.
            if (row.op == Op::INVALID || row.page != page) continue;
            const bool family = row.operand[0].field == isa::Field::OP_HIGH ||
                                row.operand[1].field == isa::Field::OP_HIGH;
            // Forms name a family by its base opcode, so 7Ch, LD r7,#IM, is looked up as 0Ch.
            // Other opcodes are looked up as they are.
            EXPECT_TRUE(reached.count({page, family ? op & 0x0F : op})) << page << " " << op;
        }
    }
    // The manual's choices: LDX r3,876h takes E8 before 84; LD r,#IM is 0C before E6; the
    // classic LD r,R (08) is gone, and ADDX is 08.
    const isa::Table<isa::Form> ldx = isa::forms(EZ8, Op::LDX);
    // -1 means not found, and both checks below are needed. A missing E8 would leave -1, which is
    // less than 84's place, so only e8 >= 0 catches it; a missing 84 fails the first check.
    int e8 = -1, x84 = -1;
    for (std::size_t i = 0; i < ldx.size; ++i) {
        if (ldx[i].opcode == 0xE8) e8 = static_cast<int>(i);
        if (ldx[i].opcode == 0x84) x84 = static_cast<int>(i);
    }
    EXPECT_LT(e8, x84);
    EXPECT_GE(e8, 0);
    const isa::Table<isa::Form> ld = isa::forms(EZ8, Op::LD);
    ASSERT_GE(ld.size, 1u);
    EXPECT_EQ(ld[0].opcode, 0x0C);
    for (const isa::Form& form : ld) EXPECT_NE(form.opcode, 0x08);
    const isa::Table<isa::Form> push = isa::forms(EZ8, Op::PUSH);
    ASSERT_EQ(push.size, 3u);
    // The third form is PUSH #IM, 1F 70. It has to carry its page, because 70h on page 0 is PUSH
    // R.
    EXPECT_EQ(push[2].page, 1);
    EXPECT_EQ(isa::forms(EZ8, Op::WDH).size, 0u);
    // These opcodes differ from the Z8's: there DEC R is 00h, SRP 31h, NOP FFh and the indirect JP
    // 30h. A form taken over unchanged is caught here.
    EXPECT_EQ(isa::forms(EZ8, Op::DEC)[0].opcode, 0x30);
    EXPECT_EQ(isa::forms(EZ8, Op::SRP)[0].opcode, 0x01);
    EXPECT_EQ(isa::forms(EZ8, Op::NOP)[0].opcode, 0x0F);
    EXPECT_EQ(isa::forms(EZ8, Op::JP)[0].opcode, 0xC4);
}

TEST(Ez8Names, AliasesConditionsControlRegistersAndTheModel) {
    const std::tuple<const char*, Op, int> aliases[] = {
        {"bset", Op::BIT, 1}, {"BCLR", Op::BIT, 0}, {"BtjNz", Op::BTJ, 1}, {"btjz", Op::BTJ, 0}};
    // An alias is an operation with its first operand already chosen: BSET is BIT with polarity 1,
    // so setting bit 3 of r5 is E2 B5, and BCLR is the same with 0. The names are matched without
    // regard to case.
    for (const auto& [name, op, polarity] : aliases) {
        SCOPED_TRACE(name);
        const isa::Alias* alias = isa::find_alias(EZ8, name);
        ASSERT_NE(alias, nullptr);
        EXPECT_EQ(alias->op, op);
        EXPECT_EQ(alias->first_operand, polarity);
        // Ties the two tables together: an alias can supply the polarity only if the forms of its
        // operation begin with that operand.
        EXPECT_EQ(isa::forms(EZ8, op)[0].mode[0], Mode::POLARITY);
        EXPECT_EQ(isa::find_alias(isa::Z8_MODEL, name), nullptr);
    }
    // BIT is a mnemonic in its own right, so the alias lookup has to miss it.
    EXPECT_EQ(isa::find_alias(EZ8, "BIT"), nullptr);

    // The sixteen codes, with the fact sheet's synonyms.
    const std::pair<const char*, int> conditions[] = {
        {"F", 0x0},  {"LT", 0x1}, {"LE", 0x2}, {"ULE", 0x3}, {"OV", 0x4},
        {"MI", 0x5}, {"Z", 0x6},  {"EQ", 0x6}, {"C", 0x7},   {"ULT", 0x7},
        {"T", 0x8},  {"GE", 0x9}, {"GT", 0xA}, {"UGT", 0xB}, {"NOV", 0xC},
        {"PL", 0xD}, {"NZ", 0xE}, {"NE", 0xE}, {"NC", 0xF},  {"UGE", 0xF},
    };
    // Twenty names share sixteen codes: 6, 7, Eh and Fh have two each, such as Z and EQ for 6.
    for (const auto& [name, code] : conditions) {
        SCOPED_TRACE(name);
        const isa::Condition* found = isa::find_condition(EZ8, name, isa::ZILOG_SYNTAX);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->code, code);
    }
    EXPECT_EQ(isa::condition_name(EZ8, 0x8, isa::ZILOG_LISTING), "");

    const std::pair<const char*, int> registers[] = {
        {"flags", 0xFFC}, {"RP", 0xFFD}, {"sph", 0xFFE}, {"SPL", 0xFFF}};
    for (const auto& [name, address] : registers) {
        SCOPED_TRACE(name);
        const isa::ControlRegister* reg = isa::find_control_register(EZ8, name, isa::ZILOG_SYNTAX);
        ASSERT_NE(reg, nullptr);
        EXPECT_EQ(reg->address, address);
        // Goes back from the address to a name. For flags the expected text is fixed as FLAGS,
        // while the other three must print as their entry spells itself, not as the query was
        // typed.
        EXPECT_EQ(isa::control_register_name(EZ8, reg->address, isa::ZILOG_LISTING),
                  isa::equal_ignoring_case(name, "flags") ? "FLAGS" : reg->name);
    }
    EXPECT_EQ(EZ8.control_registers.size, 4u);
    // The Z8's model finds P01M and FLGS, but the lookup goes by model, and this one has just the
    // four entries counted above.
    for (const char* classic : {"P01M", "P2M", "P3M", "IMR", "SIO", "FLGS"})
        EXPECT_EQ(isa::find_control_register(EZ8, classic, isa::ZILOG_SYNTAX), nullptr) << classic;
    EXPECT_EQ(isa::control_register_name(EZ8, 0xFC, isa::ZILOG_LISTING), "");

    EXPECT_EQ(isa::find_cpu("ez8"), &EZ8);
    EXPECT_EQ(isa::find_cpu("eZ8"), &EZ8);
    EXPECT_EQ(isa::find_cpu("EZ8"), &EZ8);
    EXPECT_EQ(&isa::cpu_model(isa::CpuId::EZ8), &EZ8);
    // Twelve bits reach FFFh, the address of SPL above, where the Z8's eight stop at FFh.
    EXPECT_EQ(EZ8.register_address_bits, 12u);
    EXPECT_TRUE(EZ8.has(isa::FEATURE_PREFIX_PAGE));
    EXPECT_EQ(isa::mnemonic(Op::BSWAP), "BSWAP");
    EXPECT_EQ(isa::mnemonic(Op::XORX), "XORX");
}

}  // namespace
