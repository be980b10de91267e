// The simulator against a second, deliberately simple model of the instruction set, written
// apart from it from the fact sheet: opcodes decoded from the sheet's own table text, operands
// by their notation, flags by arithmetic on wide integers, DA by the manual's table. Random
// programs run in both, compared after every instruction: PC, the whole register file, data
// (and program) memory and the cycle count.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/cpu.hpp"

namespace {

// The fact sheet's table: opcode, instruction, bytes, cycles (taken/not taken, or internal/
// external stack).
const char* const INSTRUCTION_TABLE = R"(
00 dec R|2|6
01 dec @R|2|6
02 add r,r|2|6
03 add r,@r|2|6
04 add R,R|3|10
05 add R,@R|3|10
06 add R,#IM|3|10
07 add @R,#IM|3|10
08 ld r0,R|2|6
09 ld R,r0|2|6
0A djnz r0,RA|2|12/10
0B jr f,RA|2|10
0C ld r0,#IM|2|6
0D jp f,DA|3|10
0E inc r0|1|6
10 rlc R|2|6
11 rlc @R|2|6
12 adc r,r|2|6
13 adc r,@r|2|6
14 adc R,R|3|10
15 adc R,@R|3|10
16 adc R,#IM|3|10
17 adc @R,#IM|3|10
18 ld r1,R|2|6
19 ld R,r1|2|6
1A djnz r1,RA|2|12/10
1B jr lt,RA|2|12/10
1C ld r1,#IM|2|6
1D jp lt,DA|3|12/10
1E inc r1|1|6
20 inc R|2|6
21 inc @R|2|6
22 sub r,r|2|6
23 sub r,@r|2|6
24 sub R,R|3|10
25 sub R,@R|3|10
26 sub R,#IM|3|10
27 sub @R,#IM|3|10
28 ld r2,R|2|6
29 ld R,r2|2|6
2A djnz r2,RA|2|12/10
2B jr le,RA|2|12/10
2C ld r2,#IM|2|6
2D jp le,DA|3|12/10
2E inc r2|1|6
30 jp @RR|2|8
31 srp #IM|2|6
32 sbc r,r|2|6
33 sbc r,@r|2|6
34 sbc R,R|3|10
35 sbc R,@R|3|10
36 sbc R,#IM|3|10
37 sbc @R,#IM|3|10
38 ld r3,R|2|6
39 ld R,r3|2|6
3A djnz r3,RA|2|12/10
3B jr ule,RA|2|12/10
3C ld r3,#IM|2|6
3D jp ule,DA|3|12/10
3E inc r3|1|6
40 da R|2|8
41 da @R|2|8
42 or r,r|2|6
43 or r,@r|2|6
44 or R,R|3|10
45 or R,@R|3|10
46 or R,#IM|3|10
47 or @R,#IM|3|10
48 ld r4,R|2|6
49 ld R,r4|2|6
4A djnz r4,RA|2|12/10
4B jr ov,RA|2|12/10
4C ld r4,#IM|2|6
4D jp ov,DA|3|12/10
4E inc r4|1|6
50 pop R|2|10/10
51 pop @R|2|10/10
52 and r,r|2|6
53 and r,@r|2|6
54 and R,R|3|10
55 and R,@R|3|10
56 and R,#IM|3|10
57 and @R,#IM|3|10
58 ld r5,R|2|6
59 ld R,r5|2|6
5A djnz r5,RA|2|12/10
5B jr mi,RA|2|12/10
5C ld r5,#IM|2|6
5D jp mi,DA|3|12/10
5E inc r5|1|6
60 com R|2|6
61 com @R|2|6
62 tcm r,r|2|6
63 tcm r,@r|2|6
64 tcm R,R|3|10
65 tcm R,@R|3|10
66 tcm R,#IM|3|10
67 tcm @R,#IM|3|10
68 ld r6,R|2|6
69 ld R,r6|2|6
6A djnz r6,RA|2|12/10
6B jr z,RA|2|12/10
6C ld r6,#IM|2|6
6D jp z,DA|3|12/10
6E inc r6|1|6
70 push R|2|10/12
71 push @R|2|10/10
72 tm r,r|2|6
73 tm r,@r|2|6
74 tm R,R|3|10
75 tm R,@R|3|10
76 tm R,#IM|3|10
77 tm @R,#IM|3|10
78 ld r7,R|2|6
79 ld R,r7|2|6
7A djnz r7,RA|2|12/10
7B jr c,RA|2|12/10
7C ld r7,#IM|2|6
7D jp c,DA|3|12/10
7E inc r7|1|6
80 decw RR|2|10
81 decw @R|2|10
82 lde r,@rr|2|12
83 ldei @r,@rr|2|18
88 ld r8,R|2|6
89 ld R,r8|2|6
8A djnz r8,RA|2|12/10
8B jr t,RA|2|12
8C ld r8,#IM|2|6
8D jp t,DA|3|12
8E inc r8|1|6
8F di|1|6
90 rl R|2|6
91 rl @R|2|6
92 lde @rr,r|2|12
93 ldei @rr,@r|2|18
98 ld r9,R|2|6
99 ld R,r9|2|6
9A djnz r9,RA|2|12/10
9B jr ge,RA|2|12/10
9C ld r9,#IM|2|6
9D jp ge,DA|3|12/10
9E inc r9|1|6
9F ei|1|6
A0 incw RR|2|10
A1 incw @R|2|10
A2 cp r,r|2|6
A3 cp r,@r|2|6
A4 cp R,R|3|10
A5 cp R,@R|3|10
A6 cp R,#IM|3|10
A7 cp @R,#IM|3|10
A8 ld r10,R|2|6
A9 ld R,r10|2|6
AA djnz r10,RA|2|12/10
AB jr gt,RA|2|12/10
AC ld r10,#IM|2|6
AD jp gt,DA|3|12/10
AE inc r10|1|6
AF ret|1|14/14
B0 clr R|2|6
B1 clr @R|2|6
B2 xor r,r|2|6
B3 xor r,@r|2|6
B4 xor R,R|3|10
B5 xor R,@R|3|10
B6 xor R,#IM|3|10
B7 xor @R,#IM|3|10
B8 ld r11,R|2|6
B9 ld R,r11|2|6
BA djnz r11,RA|2|12/10
BB jr ugt,RA|2|12/10
BC ld r11,#IM|2|6
BD jp ugt,DA|3|12/10
BE inc r11|1|6
BF iret|1|16/16
C0 rrc R|2|6
C1 rrc @R|2|6
C2 ldc r,@rr|2|12
C3 ldci @r,@rr|2|18
C7 ld r,X(r)|3|10
C8 ld r12,R|2|6
C9 ld R,r12|2|6
CA djnz r12,RA|2|12/10
CB jr nov,RA|2|12/10
CC ld r12,#IM|2|6
CD jp nov,DA|3|12/10
CE inc r12|1|6
CF rcf|1|6
D0 sra R|2|6
D1 sra @R|2|6
D2 ldc @rr,r|2|12
D3 ldci @rr,@r|2|18
D4 call @RR|2|20/20
D6 call DA|3|20/20
D7 ld X(r),r|3|10
D8 ld r13,R|2|6
D9 ld R,r13|2|6
DA djnz r13,RA|2|12/10
DB jr pl,RA|2|12/10
DC ld r13,#IM|2|6
DD jp pl,DA|3|12/10
DE inc r13|1|6
DF scf|1|6
E0 rr R|2|6
E1 rr @R|2|6
E3 ld r,@r|2|6
E4 ld R,R|3|10
E5 ld R,@R|3|10
E6 ld R,#IM|3|10
E7 ld @R,#IM|3|10
E8 ld r14,R|2|6
E9 ld R,r14|2|6
EA djnz r14,RA|2|12/10
EB jr nz,RA|2|12/10
EC ld r14,#IM|2|6
ED jp nz,DA|3|12/10
EE inc r14|1|6
EF ccf|1|6
F0 swap R|2|6
F1 swap @R|2|6
F3 ld @r,r|2|6
F5 ld @R,R|3|10
F8 ld r15,R|2|6
F9 ld R,r15|2|6
FA djnz r15,RA|2|12/10
FB jr nc,RA|2|12/10
FC ld r15,#IM|2|6
FD jp nc,DA|3|12/10
FE inc r15|1|6
FF nop|1|6
)";

// The CMOS parts' column F (fact sheet, Machine): HALT and STOP end a program here.
const char* const CMOS_ROWS = R"(
4F wdh|1|6
5F wdt|1|6
6F stop|1|6
7F halt|1|6
)";

struct Row {
    // Stays false for an opcode that the table has no line for, which is how the model recognises
    // an unassigned opcode.
    bool assigned = false;
    std::string mnemonic;
    // The notation split at the comma, such as "r" and "@rr"; the model chooses its decoding by
    // these strings, so their spelling matters.
    std::vector<std::string> operands;
    int length = 0;
    // The count for a taken jump or an internal stack, and the one used when the instruction has
    // no second count.
    int cycles = 0;
    int cycles_other = 0;  // not taken, or external stack
};

// Builds the array indexed by opcode from lines of the form opcode, instruction, length and
// cycles. "1A djnz r1,RA|2|12/10" becomes entry 0x1A with operands r1 and RA, length 2, cycles 12
// and cycles_other 10.
std::array<Row, 256> parse_table(bool cmos) {
    std::array<Row, 256> rows;
    std::string text = INSTRUCTION_TABLE;
    // The extra rows fill opcodes that the main table leaves out, so no entry is replaced.
    if (cmos) text += CMOS_ROWS;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The raw strings open with a line break, which yields an empty first line that has no
        // opcode to parse.
        if (line.empty()) continue;
        Row row;
        row.assigned = true;
        const int op = std::stoi(line.substr(0, 2), nullptr, 16);
        const std::size_t bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
        // The instruction starts after the two hex digits and a space, at column 3, and runs up to
        // the first bar.
        std::istringstream words(line.substr(3, bar1 - 3));
        words >> row.mnemonic;
        std::string operands;
        // The operands contain no spaces, so one read takes them all. For a row such as "di" the
        // read fails, the string stays empty and the loop below does not run.
        words >> operands;
        for (std::size_t start = 0; start < operands.size();) {
            std::size_t comma = operands.find(',', start);
            // The last operand has no comma after it, so the end of the string stands in: "r1,RA"
            // is cut at 2 and then at 5, and start = 6 ends the loop.
            if (comma == std::string::npos) comma = operands.size();
            row.operands.push_back(operands.substr(start, comma - start));
            start = comma + 1;
        }
        row.length = std::stoi(line.substr(bar1 + 1, bar2 - bar1 - 1));
        const std::string cycles = line.substr(bar2 + 1);
        const std::size_t slash = cycles.find('/');
        row.cycles = std::stoi(cycles.substr(0, slash));
        // A row with a single count gets it in both fields, so code that picks cycles_other needs
        // no special case.
        row.cycles_other =
            slash == std::string::npos ? row.cycles : std::stoi(cycles.substr(slash + 1));
        rows[op] = row;
    }
    return rows;
}

// The Z8 as the fact sheet describes it, step by step and without cleverness. Registers the
// model does not cover (SIO, the timers, P3M, IRQ) end the comparison when touched.
class Model {
public:
    // Without a split the second memory has size zero, and data() takes that emptiness as the sign
    // that data and program share one memory.
    Model(const std::array<Row, 256>& rows, bool split, bool extended)
        : rows_(rows), extended_(extended), program(0x10000), data_split(split ? 0x10000 : 0) {}

    // A reference, not a copy, so the table must outlive the model.
    const std::array<Row, 256>& rows_;
    bool extended_;
    // Sized for the whole 16-bit range, so an address cut to 16 bits is always a valid index.
    std::vector<std::uint8_t> program;
    std::vector<std::uint8_t> data_split;
    // Raw contents by address. Most accesses go through get and put, which apply the rules for
    // absent and uncovered registers; direct access is kept for the control registers the model
    // handles itself.
    std::uint8_t file[256] = {};
    std::uint16_t pc = 0;
    std::uint64_t cycles = 0;
    // Set by get and put but not acted on there: the instruction runs to its end with a result
    // that means nothing, so the caller must test this flag before comparing anything.
    bool outside = false;     // touched what the model leaves out
    bool unassigned = false;  // the opcode at pc has no row
    bool halted = false;

    std::uint8_t* data() { return data_split.empty() ? program.data() : data_split.data(); }

    // Leaves out F0 to F5, F7 and FA; the other control registers behave as plain storage here.
    static bool covered(unsigned a) { return !(a >= 0xF0 && a <= 0xF5) && a != 0xF7 && a != 0xFA; }
    // The register file as the program sees it.
    std::uint8_t view(unsigned a) const {
        // When the extended registers are off, 80 to EF read as FF whatever the array holds. This
        // has no side effect, so the comparison can use it on all 256 addresses.
        if (a >= 0x80 && a <= 0xEF && !extended_) return 0xFF;
        return file[a];
    }
    std::uint8_t get(unsigned a) {
        // The mask makes addresses wrap, so the low half of a pair starting at FF is register 00.
        a &= 0xFF;
        if (!covered(a)) outside = true;
        return view(a);
    }
    void put(unsigned a, unsigned v) {
        a &= 0xFF;
        if (!covered(a)) outside = true;
        // A write to an absent register is dropped, but the instruction's flags and cycles still
        // count.
        if (a >= 0x80 && a <= 0xEF && !extended_) return;
        // The value is cut to eight bits here, so callers may pass an unmasked sum or difference
        // such as 0x1FF.
        file[a] = static_cast<std::uint8_t>(v);
    }

    unsigned rp() const { return file[0xFD]; }
    // The high nibble of register FD picks the group of sixteen: with 0x70 there, working register
    // 5 is register 0x75.
    unsigned work(unsigned n) const { return (rp() & 0xF0) | (n & 0x0F); }
    // A field of E0 to EF names a working register, so with 0x70 in FD the field E3 means register
    // 0x73. Other values are register addresses as they stand.
    unsigned field(unsigned f) const { return (f & 0xF0) == 0xE0 ? work(f) : f; }
    unsigned flags() const { return file[0xFC]; }
    bool flag(unsigned bit) const { return (flags() & bit) != 0; }
    // Bit 2 of register F8 decides where the stack lives. It is read afresh on each push and pop,
    // since a program can change it between them.
    bool internal_stack() const { return (file[0xF8] & 0x04) != 0; }

    void push(unsigned v) {
        if (internal_stack()) {
            // The pointer moves before the write. An internal stack uses FF alone and leaves FE
            // untouched; going from 00 to FF, the pushed byte then lands on the pointer itself.
            file[0xFF] = static_cast<std::uint8_t>(file[0xFF] - 1);
            put(file[0xFF], v);
        } else {
            unsigned sp = (file[0xFE] << 8 | file[0xFF]);
            // An external stack uses FE and FF as one 16-bit pointer, and a push at 0000 wraps to
            // FFFF in data memory.
            sp = (sp - 1) & 0xFFFF;
            file[0xFE] = static_cast<std::uint8_t>(sp >> 8);
            file[0xFF] = static_cast<std::uint8_t>(sp);
            data()[sp] = static_cast<std::uint8_t>(v);
        }
    }
    unsigned pop() {
        if (internal_stack()) {
            // Read through get, so a stack pointer that has wandered onto an uncovered register
            // ends the comparison. The pointer moves after the read, the reverse of push.
            const unsigned v = get(file[0xFF]);
            file[0xFF] = static_cast<std::uint8_t>(file[0xFF] + 1);
            return v;
        }
        const unsigned sp = (file[0xFE] << 8 | file[0xFF]);
        const unsigned v = data()[sp];
        const unsigned next = (sp + 1) & 0xFFFF;
        file[0xFE] = static_cast<std::uint8_t>(next >> 8);
        file[0xFF] = static_cast<std::uint8_t>(next);
        return v;
    }

    // Z and S of an 8-bit result into the flags, the other bits as given.
    static unsigned zs(unsigned f, unsigned r) {
        // Clears Z (40) and S (20) before setting them again. The result may be wider than a byte:
        // 0x100 counts as zero because its low eight bits are.
        f &= ~0x60u;
        if ((r & 0xFF) == 0) f |= 0x40;
        if (r & 0x80) f |= 0x20;
        return f;
    }

    // Evaluates the condition in an opcode's high nibble from C (80), Z (40), S (20) and V (10).
    // Signed comparisons rest on S differing from V, since overflow inverts the sign; unsigned
    // ones use C and Z.
    bool condition(unsigned cc) const {
        const bool c = flag(0x80), z = flag(0x40), s = flag(0x20), v = flag(0x10);
        switch (cc) {
            case 0x0:
                return false;
            case 0x1:
                return s != v;
            case 0x2:
                return z || s != v;
            case 0x3:
                return c || z;
            case 0x4:
                return v;
            case 0x5:
                return s;
            case 0x6:
                return z;
            case 0x7:
                return c;
            case 0x8:
                return true;
            case 0x9:
                return s == v;
            case 0xA:
                return !z && s == v;
            case 0xB:
                return !c && !z;
            case 0xC:
                return !v;
            case 0xD:
                return !s;
            case 0xE:
                return !z;
            default:
                return !c;
        }
    }

    // The manual's DA table first; outside it, the fact sheet's rule.
    void decimal_adjust(unsigned a) {
        // The value and the flags C (80), H (04) and D (08) are taken before anything is stored,
        // as the register being adjusted may be the flags register itself.
        const unsigned d = get(a);
        const bool c = flag(0x80), h = flag(0x04), sub = flag(0x08);
        const unsigned hi = d >> 4, lo = d & 0xF;
        // One table line: C and H must match exactly and both digit ranges are inclusive. With C
        // and H clear after an addition, 3C has digits 3 and 12, matches the second line and
        // becomes 3C + 06 = 42.
        struct Entry {
            bool c;
            unsigned hi_min, hi_max;
            bool h;
            unsigned lo_min, lo_max;
            unsigned add;
            bool c_after;
        };
        static const Entry ADD_TABLE[] = {
            {false, 0, 9, false, 0, 9, 0x00, false},   {false, 0, 8, false, 10, 15, 0x06, false},
            {false, 0, 9, true, 0, 3, 0x06, false},    {false, 10, 15, false, 0, 9, 0x60, true},
            {false, 9, 15, false, 10, 15, 0x66, true}, {false, 10, 15, true, 0, 3, 0x66, true},
            {true, 0, 2, false, 0, 9, 0x60, true},     {true, 0, 2, false, 10, 15, 0x66, true},
            {true, 0, 3, true, 0, 3, 0x66, true},
        };
        // The corrections are additions modulo 256, so FA takes away 06, A0 takes away 60 and 9A
        // takes away 66. After 35 - 06 = 2F with H set, 2F + FA gives 29.
        static const Entry SUB_TABLE[] = {
            {false, 0, 9, false, 0, 9, 0x00, false},
            {false, 0, 8, true, 6, 15, 0xFA, false},
            {true, 7, 15, false, 0, 9, 0xA0, true},
            {true, 6, 15, true, 6, 15, 0x9A, true},
        };
        const Entry* first = sub ? SUB_TABLE : ADD_TABLE;
        const Entry* last = first + (sub ? std::size(SUB_TABLE) : std::size(ADD_TABLE));
        unsigned result = 0;
        bool carry = false;
        bool found = false;
        for (const Entry* e = first; e != last && !found; ++e) {
            if (e->c == c && e->h == h && hi >= e->hi_min && hi <= e->hi_max && lo >= e->lo_min &&
                lo <= e->lo_max) {
                result = (d + e->add) & 0xFF;
                carry = e->c_after;
                found = true;
            }
        }
        // Reached by values that no valid decimal operation leaves behind, such as 15 with H set
        // after an addition: the low digit 5 is outside 0 to 3, so 06 is added and the result is
        // 1B.
        if (!found) {
            unsigned correction = 0;
            if (h || lo > 9) correction += 0x06;
            if (c || d > 0x99) correction += 0x60;
            // Signed arithmetic lets a subtraction below zero show as a negative number, which the
            // carry rule tests before the result is cut to a byte.
            const int wide = sub ? static_cast<int>(d) - static_cast<int>(correction)
                                 : static_cast<int>(d + correction);
            result = static_cast<unsigned>(wide) & 0xFF;
            carry = c || wide < 0 || wide > 0xFF;
        }
        // Z, S and C are replaced; V, D and H keep their values.
        unsigned f = zs(flags(), result) & ~0x80u;
        if (carry) f |= 0x80;
        file[0xFC] = static_cast<std::uint8_t>(f);
        put(a, result);
    }

    // dst is a register address and s an operand value already fetched. The wide results are kept
    // uncut so that carry and overflow can be read off by comparison.
    void arithmetic(const std::string& m, unsigned dst, unsigned s) {
        const unsigned d = get(dst);
        const unsigned c = flag(0x80) ? 1 : 0;
        // The same bytes read as signed numbers, from which V is found: a sum or difference
        // outside -128 to 127 has overflowed.
        const auto sd = static_cast<int>(static_cast<std::int8_t>(d));
        const auto ss = static_cast<int>(static_cast<std::int8_t>(s));
        unsigned f = flags();
        unsigned r = 0;
        if (m == "add" || m == "adc") {
            const unsigned k = m == "adc" ? c : 0;
            // For add, 7F + 01 gives 80: S and V are set because 128 exceeds 127, H because F + 1
            // exceeds F, and C stays clear because 0x80 does not exceed 0xFF.
            r = d + s + k;
            const int signed_sum = sd + ss + static_cast<int>(k);
            f = zs(f, r) & ~0x9Cu;  // C V D H
            if (r > 0xFF) f |= 0x80;
            if (signed_sum < -128 || signed_sum > 127) f |= 0x10;
            if ((d & 0xF) + (s & 0xF) + k > 0xF) f |= 0x04;
        } else {  // sub, sbc, cp
            const unsigned k = m == "sbc" ? c : 0;
            r = d - s - k;
            const int signed_difference = sd - ss - static_cast<int>(k);
            f = zs(f, r) & ~0x90u;  // C V
            // The borrow is tested on the operands because the unsigned difference has already
            // wrapped. For sbc of 00 and FF with carry, 0 < 0x100 sets C, while the low byte of
            // the result is 00 and sets Z.
            if (d < s + k) f |= 0x80;
            if (signed_difference < -128 || signed_difference > 127) f |= 0x10;
            // A compare leaves D and H alone; sub and sbc set D, which later tells da to correct
            // for a subtraction.
            if (m != "cp") {
                f = (f & ~0x04u) | 0x08;
                if ((d & 0xF) < (s & 0xF) + k) f |= 0x04;
            }
        }
        // Flags are stored before the result, here and in the other operations. When the
        // destination is register FC, the result therefore overwrites the flags just computed.
        file[0xFC] = static_cast<std::uint8_t>(f);
        if (m != "cp") put(dst, r);
    }

    void logical(const std::string& m, unsigned dst, unsigned s) {
        const unsigned d = get(dst);
        unsigned r = 0;
        if (m == "and" || m == "tm") r = d & s;
        if (m == "or") r = d | s;
        if (m == "xor") r = d ^ s;
        // Keeps the bits chosen by the mask that are clear in the register, so Z means that all
        // chosen bits are set: register F0 with mask 30 gives 0.
        if (m == "tcm") r = ~d & s & 0xFF;
        // Z and S follow the result and V is cleared, while C, D and H are kept. tm and tcm stop
        // here, without writing a register.
        file[0xFC] = static_cast<std::uint8_t>(zs(flags(), r) & ~0x10u);
        if (m == "and" || m == "or" || m == "xor") put(dst, r);
    }

    void rotate(const std::string& m, unsigned a) {
        const unsigned d = get(a);
        const unsigned c = flag(0x80) ? 1 : 0;
        // out is the bit that leaves the byte and becomes the new C. For rlc of 80 with C set, r
        // is 01 and out is 1.
        unsigned r = 0, out = 0;
        if (m == "rl") {
            r = ((d << 1) | (d >> 7)) & 0xFF;
            out = d >> 7;
        }
        if (m == "rlc") {
            r = ((d << 1) | c) & 0xFF;
            out = d >> 7;
        }
        if (m == "rr") {
            r = (d >> 1) | ((d & 1) << 7);
            out = d & 1;
        }
        if (m == "rrc") {
            r = (d >> 1) | (c << 7);
            out = d & 1;
        }
        if (m == "sra") {
            // Bit 7 is copied back in, so the sign is kept: 82 becomes C1 with C clear.
            r = (d >> 1) | (d & 0x80);
            out = d & 1;
        }
        unsigned f = zs(flags(), r) & ~0x90u;
        if (out) f |= 0x80;
        // V reports that a rotation changed bit 7; for sra it stays cleared.
        if (m != "sra" && ((d ^ r) & 0x80)) f |= 0x10;
        file[0xFC] = static_cast<std::uint8_t>(f);
        put(a, r);
    }

    // The high byte sits at the lower address. An odd address is not rounded down; the pair is
    // simply the register and the next one.
    unsigned pair(unsigned a) { return get(a) << 8 | get(a + 1); }
    void put_pair(unsigned a, unsigned v) {
        put(a, v >> 8);
        put(a + 1, v & 0xFF);
    }

    void step() {
        const Row& row = rows_[program[pc]];
        if (!row.assigned) {
            // Returns with the PC and the cycle count untouched, because the caller expects the
            // simulator to stop at this same address.
            unassigned = true;
            return;
        }
        const std::uint16_t at = pc;
        const unsigned op = program[at];
        // Operand addresses wrap at the end of memory, so the second byte of an instruction at
        // FFFF comes from 0000. Both bytes are fetched whatever the length; shorter forms ignore
        // the surplus.
        const unsigned b2 = program[static_cast<std::uint16_t>(at + 1)];
        const unsigned b3 = program[static_cast<std::uint16_t>(at + 2)];
        // The PC moves past the instruction before it executes. Relative jumps add to this value
        // and call pushes it, so moving it later would shift both.
        pc = static_cast<std::uint16_t>(at + row.length);
        const std::string& m = row.mnemonic;
        const std::vector<std::string>& o = row.operands;
        // The operands joined back into one string, such as "r,@r", which the decoding below
        // matches as a whole; it is empty for instructions like di.
        const std::string form = o.empty() ? "" : o.size() == 1 ? o[0] : o[0] + "," + o[1];
        int spent = row.cycles;

        // The operands' locations (register addresses) or values, by the notation of the row.
        // Two-operand register forms of three bytes carry the source first.
        unsigned dst = 0, src = 0;
        const unsigned hi = b2 >> 4, lo = b2 & 0xF;
        if (form == "r,r" || form == "r,@r") {
            dst = work(hi);
            // An indirect operand uses the register's contents directly as an address, with no
            // second pass through field(): a pointer holding E3 means register E3, not a working
            // register.
            src = form == "r,r" ? get(work(lo)) : get(get(work(lo)));
        } else if (form == "R,R" || form == "R,@R") {
            // For 04 20 E3 the source is register 20 and the destination is working register 3.
            dst = field(b3);
            src = form == "R,R" ? get(field(b2)) : get(get(field(b2)));
        } else if (form == "R,#IM") {
            dst = field(b2);
            src = b3;
        } else if (form == "@R,#IM") {
            dst = get(field(b2));
            src = b3;
        }

        if (m == "add" || m == "adc" || m == "sub" || m == "sbc" || m == "cp") {
            arithmetic(m, dst, src);
        } else if (m == "and" || m == "or" || m == "xor" || m == "tcm" || m == "tm") {
            logical(m, dst, src);
        } else if (m == "ld") {
            load(form, op, b2, b3, dst, src);
        } else if (m == "inc" || m == "dec") {
            // The one-byte form, for instance 1E, has no operand byte: its register number is the
            // opcode's high nibble.
            const unsigned a = form == "R"    ? field(b2)
                               : form == "@R" ? get(field(b2))
                                              : work(op >> 4);
            // Decrement is done by adding FF and cutting to eight bits. Overflow can then be seen
            // from the result alone: 80 after inc came from 7F, and 7F after dec came from 80.
            const unsigned r = (get(a) + (m == "inc" ? 1 : 0xFF)) & 0xFF;
            unsigned f = zs(flags(), r) & ~0x10u;
            if (r == (m == "inc" ? 0x80u : 0x7Fu)) f |= 0x10;
            file[0xFC] = static_cast<std::uint8_t>(f);
            put(a, r);
        } else if (m == "incw" || m == "decw") {
            const unsigned a = form == "RR" ? field(b2) : get(field(b2));
            const unsigned r = (pair(a) + (m == "incw" ? 1 : 0xFFFF)) & 0xFFFF;
            // Z, S and V describe the whole 16-bit result, so 00FF + 1 = 0100 does not set Z
            // although its low byte is zero.
            unsigned f = flags() & ~0x70u;
            if (r == 0) f |= 0x40;
            if (r & 0x8000) f |= 0x20;
            if (r == (m == "incw" ? 0x8000u : 0x7FFFu)) f |= 0x10;
            file[0xFC] = static_cast<std::uint8_t>(f);
            put_pair(a, r);
        } else if (m == "rl" || m == "rlc" || m == "rr" || m == "rrc" || m == "sra") {
            rotate(m, form == "R" ? field(b2) : get(field(b2)));
        } else if (m == "com" || m == "swap" || m == "clr" || m == "da") {
            const unsigned a = form == "R" ? field(b2) : get(field(b2));
            if (m == "da") {
                decimal_adjust(a);
            } else if (m == "clr") {
                // Clearing leaves the flags as they were, unlike the other instructions in this
                // branch.
                put(a, 0);
            } else {
                const unsigned d = get(a);
                const unsigned r = m == "com" ? (~d & 0xFF) : ((d << 4) | (d >> 4)) & 0xFF;
                unsigned f = zs(flags(), r);
                // com clears V whereas swap leaves it; swap exchanges the two digits, so 3A
                // becomes A3.
                if (m == "com") f &= ~0x10u;
                file[0xFC] = static_cast<std::uint8_t>(f);
                put(a, r);
            }
        } else if (m == "push") {
            // The value is fetched before the pointer moves, so pushing register FF stores the
            // pointer's old value.
            const unsigned v = form == "R" ? get(field(b2)) : get(get(field(b2)));
            if (!internal_stack()) spent = row.cycles_other;
            push(v);
        } else if (m == "pop") {
            const unsigned a = form == "R" ? field(b2) : get(field(b2));
            // The stack mode is looked up before the pop, which may write the very register that
            // selects it.
            if (!internal_stack()) spent = row.cycles_other;
            // pop() runs before put stores its value, so popping into register FF leaves the
            // popped byte there and not the incremented pointer.
            put(a, pop());
        } else if (m == "djnz") {
            const unsigned a = work(op >> 4);
            // A counter of 00 becomes FF and the jump is taken, so a loop entered with 00 runs 256
            // times. No flag changes.
            const unsigned count = (get(a) + 0xFF) & 0xFF;
            put(a, count);
            if (count != 0) {
                pc = static_cast<std::uint16_t>(pc + static_cast<std::int8_t>(b2));
            } else {
                spent = row.cycles_other;
            }
        } else if (m == "jr" || (m == "jp" && form != "@RR")) {
            // "jp @RR" is kept out of this branch because the high nibble of its opcode 30 is not
            // a condition.
            if (condition(op >> 4)) {
                pc = m == "jr" ? static_cast<std::uint16_t>(pc + static_cast<std::int8_t>(b2))
                               : static_cast<std::uint16_t>(b2 << 8 | b3);
            } else {
                spent = row.cycles_other;
            }
        } else if (m == "jp") {
            pc = static_cast<std::uint16_t>(pair(field(b2)));
        } else if (m == "call") {
            // The target is read before the return address is pushed, since an internal stack may
            // overlap the register pair that holds it.
            const unsigned target = form == "DA" ? (b2 << 8 | b3) : pair(field(b2));
            // The low byte goes first, which leaves the high byte on top of the stack, where ret
            // expects it.
            push(pc & 0xFF);
            push(pc >> 8);
            pc = static_cast<std::uint16_t>(target);
        } else if (m == "ret" || m == "iret") {
            if (m == "iret") file[0xFC] = static_cast<std::uint8_t>(pop());
            // A statement of its own fixes the order of the two pops; inside one expression C++
            // would not promise that the high byte comes off first.
            const unsigned high = pop();
            pc = static_cast<std::uint16_t>(high << 8 | pop());
            // iret also sets bit 7 of register FB, the same bit that ei sets and di clears.
            if (m == "iret") file[0xFB] |= 0x80;
        } else if (m == "ldc" || m == "ldci" || m == "lde" || m == "ldei") {
            // r in the high nibble, rr in the low one, whatever the written order.
            std::uint8_t* memory = m[2] == 'c' ? program.data() : data();
            const unsigned r = work(hi), rr = work(lo);
            // The four-letter names ldci and ldei are the incrementing forms; in those r holds the
            // address of a register instead of the data.
            const bool increment = m.size() == 4;
            const unsigned address = pair(rr);
            // A first operand of "@rr" means a store to memory. Through ldc or ldci this writes
            // program memory, so a program can change its own code.
            if (o[0][0] == '@' && o[0][1] == 'r' && o[0][2] == 'r') {
                memory[address] = static_cast<std::uint8_t>(increment ? get(get(r)) : get(r));
            } else {
                put(increment ? get(r) : r, memory[address]);
            }
            // Both pointers advance after the transfer and are read again for it, so a loaded byte
            // that landed on one of them is incremented from its new value. The register pointer
            // wraps at 8 bits, the memory pointer at 16.
            if (increment) {
                put(r, get(r) + 1);
                put_pair(rr, (pair(rr) + 1) & 0xFFFF);
            }
        } else if (m == "srp") {
            // The whole byte is stored, so reading FD returns the low nibble too, even though
            // work() ignores it.
            file[0xFD] = static_cast<std::uint8_t>(b2);
        } else if (m == "di" || m == "ei") {
            file[0xFB] =
                static_cast<std::uint8_t>(m == "ei" ? file[0xFB] | 0x80 : file[0xFB] & 0x7F);
        } else if (m == "rcf" || m == "scf" || m == "ccf") {
            const unsigned f = flags();
            file[0xFC] = static_cast<std::uint8_t>(m == "rcf"   ? f & 0x7F
                                                   : m == "scf" ? f | 0x80
                                                                : f ^ 0x80);
        } else if (m == "halt" || m == "stop") {
            halted = true;
        }  // nop, wdt, wdh: only their cycles
        cycles += static_cast<unsigned>(spent);
    }

    // Picks the move by notation. The order of the tests matters: "R,#IM" must be taken by the
    // first branch, because a later one accepts any form containing "#IM" and would write the
    // register named in the opcode.
    void load(const std::string& form, unsigned op, unsigned b2, unsigned b3, unsigned dst,
              unsigned src) {
        const unsigned hi = b2 >> 4, lo = b2 & 0xF, n = op >> 4;
        if (form == "R,R" || form == "R,@R" || form == "R,#IM" || form == "@R,#IM") {
            put(dst, src);
        } else if (form.size() >= 4 && form.compare(form.size() - 2, 2, ",R") == 0 &&
                   form[0] == 'r') {  // ld rN,R
            put(work(n), get(field(b2)));
        } else if (form[0] == 'R' && form[2] == 'r') {  // ld R,rN
            put(field(b2), get(work(n)));
        } else if (form.find("#IM") != std::string::npos) {  // ld rN,#IM
            put(work(n), b2);
        } else if (form == "r,@r") {
            put(work(hi), get(get(work(lo))));
        } else if (form == "@r,r") {
            put(get(work(hi)), get(work(lo)));
        } else if (form == "@R,R") {
            // Here too the source comes first: F5 E1 30 stores working register 1 in the register
            // that register 30 points to.
            put(get(field(b3)), get(field(b2)));
        } else if (form == "r,X(r)") {
            // Base and index are added modulo 256, so base 20 with an index of F0 reaches register
            // 10. The high nibble of b2 is the data register in both indexed forms, the low one
            // the index.
            put(work(hi), get((field(b3) + get(work(lo))) & 0xFF));
        } else if (form == "X(r),r") {
            put((field(b3) + get(work(lo))) & 0xFF, get(work(hi)));
        } else {
            // A notation that none of the branches know fails the test instead of passing as an
            // instruction that does nothing.
            ADD_FAILURE() << "no load form " << form;
        }
    }
};

using z8dis::Cpu;
using z8dis::RunOptions;
using z8dis::StopReason;

// One machine setup, applied to the model and the simulator alike; cmos picks both the extra table
// rows and the simulator's CPU type.
struct Variant {
    const char* name;
    bool split;
    bool extended;
    bool cmos;
};

// A register field: mostly working registers and general registers, some control registers
// the model covers, a few of the absent 80-EF.
std::uint8_t register_field(std::mt19937& random) {
    // The shares are 45 percent working registers, 40 percent 00 to 7F, 10 percent control
    // registers and 5 percent 80 to EF. Uncovered registers are not drawn, as each touch of one
    // ends a program; pointers can still reach them.
    const unsigned pick = random() % 100;
    if (pick < 45) return static_cast<std::uint8_t>(0xE0 + random() % 16);
    if (pick < 85) return static_cast<std::uint8_t>(random() % 0x80);
    if (pick < 95) {
        static const std::uint8_t CONTROL[] = {0xF6, 0xF8, 0xF9, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
        return CONTROL[random() % std::size(CONTROL)];
    }
    return static_cast<std::uint8_t>(0x80 + random() % 0x70);
}

// A byte for a register or an immediate: half of them at the edges where flags change.
std::uint8_t edgy_value(std::mt19937& random) {
    static const std::uint8_t EDGES[] = {0x00, 0x01, 0x09, 0x0F, 0x10, 0x7F,
                                         0x80, 0x99, 0x9A, 0xF0, 0xFF, 0x66};
    if (random() % 2) return static_cast<std::uint8_t>(random());
    return EDGES[random() % std::size(EDGES)];
}

// Instructions of the table back to back over the whole memory, register fields drawn as above;
// a jump may still land inside an instruction, which then reads its bytes as code.
void fill_with_program(std::vector<std::uint8_t>& memory, const std::array<Row, 256>& rows,
                       std::mt19937& random) {
    std::vector<unsigned> assigned;
    for (unsigned op = 0; op < 256; ++op) {
        // halt and stop would cut programs short, so they are not placed as instructions; an
        // operand byte or a stored value run as code can still be one.
        if (rows[op].assigned && rows[op].mnemonic != "halt" && rows[op].mnemonic != "stop")
            assigned.push_back(op);
    }
    for (std::size_t at = 0; at < memory.size();) {
        const unsigned op = assigned[random() % assigned.size()];
        const Row& row = rows[op];
        memory[at] = static_cast<std::uint8_t>(op);
        // The bound on at + k cuts off an instruction that would run past the end of memory; its
        // missing bytes are then read from address 0000.
        for (int k = 1; k < row.length && at + k < memory.size(); ++k) {
            // Drawn without regard to what the byte means, so immediates and jump offsets come
            // from the same mix as register fields.
            memory[at + k] = random() % 4 == 0 ? edgy_value(random) : register_field(random);
        }
        at += static_cast<std::size_t>(row.length);
    }
    // A sprinkling of bytes no row has: the unassigned-opcode stop is compared too.
    for (int k = 0; k < 64; ++k) memory[random() % memory.size()] = 0x0F;
}

struct Totals {
    std::uint64_t steps = 0;
    std::uint64_t programs = 0;
    std::uint64_t unassigned = 0;
};

// Runs one random program in both until the model leaves what it covers, an unassigned opcode,
// HALT/STOP or the step limit; returns false at the first disagreement, which it reports.
bool compare_program(const Variant& variant, const std::array<Row, 256>& rows, unsigned seed,
                     Totals& totals) {
    // The program and the starting state come from this one generator, so a variant and a seed
    // from a failure message bring back the same run. Adding or moving a draw changes the programs
    // of all seeds.
    std::mt19937 random(seed);
    Model model(rows, variant.split, variant.extended);
    fill_with_program(model.program, rows, random);
    // The simulator works from its own copy; with shared memory a wrong store would appear on both
    // sides and the comparison could not see it.
    std::vector<std::uint8_t> image = model.program;
    Cpu cpu(image.data());
    cpu.set_cpu(variant.cmos ? isa::CpuId::Z86C : isa::CpuId::Z8);
    cpu.set_extended_registers(variant.extended);
    cpu.set_split_data_memory(variant.split);
    if (variant.split) {
        for (auto& byte : model.data_split) byte = static_cast<std::uint8_t>(random());
        std::memcpy(cpu.data_memory(), model.data_split.data(), 0x10000);
    }
    for (unsigned a = 0; a < 0xF0; ++a) {
        cpu.write_register(static_cast<std::uint8_t>(a), edgy_value(random));
    }
    // Some pairs where INCW and DECW overflow.
    for (unsigned a = 0; a < 0xF0; a += 2) {
        // About one even pair in eight gets 7FFF, where INCW overflows, or 8000, where DECW does;
        // random bytes would seldom produce either.
        if (random() % 8 != 0) continue;
        const bool high = random() % 2;
        cpu.write_register(static_cast<std::uint8_t>(a), high ? 0x80 : 0x7F);
        cpu.write_register(static_cast<std::uint8_t>(a + 1), high ? 0x00 : 0xFF);
    }
    cpu.write_register(z8dis::REG_RP, static_cast<std::uint8_t>(random()));
    cpu.write_register(z8dis::REG_FLAGS, static_cast<std::uint8_t>(random()));
    cpu.write_register(z8dis::REG_SPH, static_cast<std::uint8_t>(random()));
    cpu.write_register(z8dis::REG_SPL, static_cast<std::uint8_t>(random()));
    // The two values differ in bit 2, so about half the programs start with an internal stack and
    // half with an external one.
    cpu.write_register(z8dis::REG_P01M, random() % 2 ? 0x4D : 0x49);
    // The mask keeps bit 7 clear, so a program starts in the state that di leaves.
    cpu.write_register(z8dis::REG_IMR, static_cast<std::uint8_t>(random() & 0x3F));
    cpu.set_pc(static_cast<std::uint16_t>(random()));
    // The model starts from what the simulator reports, not from the values drawn, so both begin
    // equal even for registers that were never written above.
    for (unsigned a = 0; a < 256; ++a)
        model.file[a] = cpu.read_register(static_cast<std::uint8_t>(a));
    // The model's file holds what was written; the absent registers read FF either way.
    model.pc = cpu.pc();
    ++totals.programs;

    RunOptions one;
    // One instruction per call, so that a difference is caught at the instruction that caused it.
    one.max_steps = 1;
    // A jump to itself is an ordinary step for the model, so the simulator must not treat it as a
    // reason to stop.
    one.stop_at_self_jump = false;
    for (int n = 0; n < 2000; ++n) {
        // Saved before the step, which moves the PC and may overwrite the opcode that the message
        // should name.
        const std::uint16_t at = model.pc;
        const std::uint8_t opcode = model.program[at];
        model.step();
        // Must come before the simulator runs and before any comparison: the model's state is
        // meaningless after such a step. It counts as agreement, and the step is not added to the
        // totals.
        if (model.outside) return true;
        const StopReason why = cpu.run(one);
        std::ostringstream where;
        where << variant.name << " seed " << seed << " step " << n << " at " << std::hex << at
              << " opcode " << unsigned{opcode} << ": ";
        if (model.unassigned) {
            ++totals.unassigned;
            EXPECT_EQ(why, StopReason::UNASSIGNED) << where.str();
            EXPECT_EQ(cpu.pc(), at) << where.str();
            return why == StopReason::UNASSIGNED;
        }
        ++totals.steps;
        if (cpu.pc() != model.pc) {
            ADD_FAILURE() << where.str() << "PC " << cpu.pc() << " model " << model.pc;
            return false;
        }
        for (unsigned a = 0; a < 256; ++a) {
            const unsigned real = cpu.read_register(static_cast<std::uint8_t>(a));
            // view() is used instead of get(), which would set outside on the uncovered registers
            // and end the program after its first step.
            if (real != model.view(a)) {
                ADD_FAILURE() << where.str() << "register " << a << " is " << real << ", model "
                              << unsigned{model.view(a)};
                return false;
            }
        }
        // Both counts run from the start of the program, so they must agree in total after each
        // instruction.
        if (cpu.cycles() != model.cycles) {
            ADD_FAILURE() << where.str() << "cycles " << std::dec << cpu.cycles() << ", model "
                          << model.cycles;
            return false;
        }
        // Without a split, data() is the program memory, and both comparisons then look at the
        // same bytes on the model's side.
        if (std::memcmp(cpu.data_memory(), model.data(), 0x10000) != 0 ||
            std::memcmp(cpu.program_memory(), model.program.data(), 0x10000) != 0) {
            ADD_FAILURE() << where.str() << "memory differs";
            return false;
        }
        // Tested last, so that the halt or stop instruction itself is compared like the others.
        if (model.halted) return true;
    }
    return true;
}

TEST(ReferenceModel, AgreesStepByStepOnRandomPrograms) {
    const Variant VARIANTS[] = {
        {"Z8601, one memory", false, false, false},
        {"data memory split", true, false, false},
        {"registers 80-EF on, CMOS", false, true, true},
    };
    for (const Variant& variant : VARIANTS) {
        SCOPED_TRACE(variant.name);
        // Lives for the whole pass over the seeds, as each model keeps a reference to it.
        const std::array<Row, 256> rows = parse_table(variant.cmos);
        Totals totals;
        for (unsigned seed = 1; seed <= 300; ++seed) {
            // The first disagreement ends this variant, since later seeds would probably repeat
            // the same fault; the remaining variants still run.
            if (!compare_program(variant, rows, seed, totals)) break;
        }
        // Enough of every program must be compared for the agreement to mean something.
        EXPECT_GT(totals.steps, 3000u) << variant.name;
        // Programs may end early without failing, so the counts are printed to show how much was
        // really compared. The limit of 3000 over 300 programs asks for an average above ten
        // instructions each.
        std::printf(
            "[ model   ] %s: %llu programs, %llu instructions compared, %llu unassigned stops\n",
            variant.name, static_cast<unsigned long long>(totals.programs),
            static_cast<unsigned long long>(totals.steps),
            static_cast<unsigned long long>(totals.unassigned));
    }
}

// The table the model reads is the fact sheet's whole table.
TEST(ReferenceModel, ReadsEveryRowOfTheTable) {
    const std::array<Row, 256> rows = parse_table(false);
    int assigned = 0;
    for (const Row& row : rows) assigned += row.assigned;
    // 256 opcodes less 25 unassigned ones; a line lost or given a repeated opcode would lower the
    // count.
    EXPECT_EQ(assigned, 231);
    // These two rows check the second cycle count in both its meanings: push R on an external
    // stack takes 12, and djnz without a jump takes 10.
    EXPECT_EQ(rows[0x70].cycles_other, 12);
    EXPECT_EQ(rows[0x0A].cycles_other, 10);
}

}  // namespace
