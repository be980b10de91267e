// The three object formats: records, checksums, addresses, and what ORG and DS do to them.
#include "objwriter.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "asm_test_support.hpp"

namespace {

using z8asm_test::assemble;

// A source of n DB bytes 0, 1, 2, ... after an ORG.
std::string bytes_from(const char* origin, int n) {
    // The origin is pasted in as source text, so callers choose its notation: "0" or "$FFE0".
    std::string source = std::string("\tORG ") + origin + "\n";
    // One DB statement for each byte, so a full record has to be gathered across many statements.
    // The value equals the offset from the origin, which makes a lost or misplaced byte visible.
    for (int i = 0; i < n; ++i) source += "\tDB " + std::to_string(i) + "\n";
    return source;
}

// One source with its whole expected object text in each of the three formats, so a change in how
// ORG, DS or DB behaves has to be worked out for all three columns.
struct ObjectCase {
    const char* name;
    std::string source;
    // The count covers address, data and checksum, and the checksum is the ones' complement of the
    // sum's low byte. For NOP and RET at 1000: 05+10+00+FF+AF = 1C3, and C3 inverted is 3C.
    const char* motorola;
    // The count covers the data only, and the checksum is the two's complement of the sum's low
    // byte: 02+10+00+00+FF+AF = 1C0, and C0 negated is 40.
    const char* intel;
    // Data bytes have two digits, addresses no leading zeros: ORG $C gives %c. An ORG writes its
    // address even if no byte follows, whereas the record formats write nothing for it.
    const char* percent;
};

// In the DS 4 row the NOP is at 0 and the reserved bytes at 1 to 4, so RET lands at 5 in all three
// formats.
const ObjectCase OBJECT_CASES[] = {
    {"NOP and RET at 1000", "\tORG $1000\n\tNOP\n\tRET\n", "S1051000FFAF3C\nS9030000FC\n",
     ":02100000FFAF40\n:00000001FF\n", "%1000\n%ff\n%af\n+\n"},
    {"no ORG starts at 0000", "\tDB $12\n", "S104000012E9\nS9030000FC\n",
     ":0100000012ED\n:00000001FF\n", "%12\n+\n"},
    {"empty source holds the end record only", "", "S9030000FC\n", ":00000001FF\n", "+\n"},
    {"only comments", "; nothing\n\n", "S9030000FC\n", ":00000001FF\n", "+\n"},
    {"DW high byte first", "\tDW $8000\n", "S105000080007A\nS9030000FC\n",
     ":0200000080007E\n:00000001FF\n", "%80\n%00\n+\n"},
    {"DB 0-1 is FF", "\tDB 0-1,10\n", "S1050000FF0AF1\nS9030000FC\n",
     ":02000000FF0AF5\n:00000001FF\n", "%ff\n%0a\n+\n"},
    {"ORG without bytes writes no record", "\tORG $10\n\tORG $20\n\tNOP\n\tORG $30\n",
     "S1040020FFDC\nS9030000FC\n", ":01002000FFE0\n:00000001FF\n", "%10\n%20\n%ff\n%30\n+\n"},
    {"ORG flushes the pending record", "\tNOP\n\tORG $C\n\tRET\n",
     "S1040000FFFC\nS104000CAF40\nS9030000FC\n", ":01000000FF00\n:01000C00AF44\n:00000001FF\n",
     "%ff\n%c\n%af\n+\n"},
    {"DS moves the object address", "\tNOP\n\tDS 4\n\tRET\n",
     "S1040000FFFC\nS1040005AF47\nS9030000FC\n", ":01000000FF00\n:01000500AF4B\n:00000001FF\n",
     "%ff\n%5\n%af\n+\n"},
    {"DS 0 leaves the record alone", "\tNOP\n\tDS 0\n\tRET\n", "S1050000FFAF4C\nS9030000FC\n",
     ":02000000FFAF50\n:00000001FF\n", "%ff\n%af\n+\n"},
};

TEST(ObjectFormats, ProgramsToRecords) {
    for (const auto& c : OBJECT_CASES) {
        SCOPED_TRACE(c.name);
        // Pairs each format's option with its column, and the source is assembled afresh for each
        // pair.
        const struct {
            const char* option;
            std::string expected;
        } formats[] = {{"-m", c.motorola}, {"-i", c.intel}, {"-z", c.percent}};
        for (const auto& f : formats) {
            SCOPED_TRACE(f.option);
            auto run = assemble(c.source, {f.option});
            EXPECT_EQ(run.status, 0) << run.console;
            EXPECT_EQ(run.object, f.expected);
        }
    }
}

// A record holds at most 32 data bytes. The first has count 23 hex, which is 32 data bytes, two
// for the address and one for the checksum; the 33rd byte starts a record at 0020.
TEST(ObjectFormats, ThirtyThreeBytesMakeTwoRecords) {
    std::string source = bytes_from("0", 33);
    auto srec = assemble(source, {"-m"});
    EXPECT_EQ(srec.object,
              "S1230000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEC\n"
              "S104002020BB\n"
              "S9030000FC\n");
    auto intel = assemble(source, {"-i"});
    EXPECT_EQ(intel.object,
              ":20000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FF0\n"
              ":0100200020BF\n"
              ":00000001FF\n");
    // The count on the console is of program bytes, without addresses, checksums or the end
    // record.
    EXPECT_NE(srec.console.find("\t33 Bytes Generated.\n"), std::string::npos);
}

TEST(ObjectFormats, ThirtyTwoBytesFlushAtOnce) {
    // The record goes out with its 32nd byte: an ORG after it finds nothing pending.
    auto run = assemble(bytes_from("0", 32) + "\tORG $100\n", {"-m"});
    // An empty record for the ORG, or a second copy of the full one, would show up between these
    // two lines.
    EXPECT_EQ(run.object,
              "S1230000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEC\n"
              "S9030000FC\n");
}

// The first record fills FFE0 to FFFF, so the 33rd byte, value 20 hex, belongs at 0000 and not at
// 10000, which four digits can't hold.
TEST(ObjectFormats, RecordAddressWraps) {
    auto srec = assemble(bytes_from("$FFE0", 33), {"-m"});
    EXPECT_EQ(srec.object.substr(0, 8), "S123FFE0");
    // The leading line break ties the match to the start of a record, so the same digits inside
    // another record's data don't count.
    EXPECT_NE(srec.object.find("\nS104000020DB\n"), std::string::npos) << srec.object;
    auto intel = assemble(bytes_from("$FFE0", 33), {"-i"});
    EXPECT_NE(intel.object.find("\n:0100000020DF\n"), std::string::npos) << intel.object;
}

// Each pair names two options, and the object must be in the format of the second alone, with no
// trace of the first.
TEST(ObjectFormats, LastOptionWins) {
    const struct {
        std::vector<std::string> options;
        const char* object;
    } cases[] = {
        {{"-l", "-z"}, "%ff\n+\n"},
        {{"-z", "-m"}, "S1040000FFFC\nS9030000FC\n"},
        {{"-m", "-i"}, ":01000000FF00\n:00000001FF\n"},
        // -mx and a word without "-" are usage errors (Options.CommandLineErrorsOnStandardError)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0]);
        auto run = assemble("\tNOP\n", c.options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.object, c.object);
    }
}

// Three bytes are emitted but only the two after open may appear in the text and in the count. A
// first pass can thus run the same emitting code without producing output.
TEST(EmitByte, WritesOnlyWhileOpenAndCountsFromOpen) {
    std::ostringstream object;
    z8asm::ObjectWriter writer;
    writer.emit_byte(0xFF);  // pass 1: nothing is open
    writer.set_address(0x10);
    writer.open(object, z8asm::FORMAT_PERCENT);
    writer.emit_byte(0x0A);
    writer.emit_byte(0x80);
    writer.finish();
    EXPECT_EQ(object.str(), "%0a\n%80\n+\n");
    EXPECT_EQ(writer.bytes_generated(), 2);
}

// An instruction's bytes at once must write what they write one by one: across the end of a
// record, across FFFF, and in every format.
TEST(EmitByte, BytesAtOnceAsOneByOne) {
    // Covers the binary format too, which the table of programs above doesn't.
    const z8asm::OutputFormat formats[] = {z8asm::FORMAT_MOTOROLA, z8asm::FORMAT_INTEL,
                                           z8asm::FORMAT_PERCENT, z8asm::FORMAT_BINARY};
    for (const z8asm::OutputFormat format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        std::ostringstream at_once, one_by_one;
        z8asm::ObjectWriter a, b;
        a.open(at_once, format);
        b.open(one_by_one, format);
        a.set_address(0xFFE0);
        b.set_address(0xFFE0);
        std::uint8_t value = 0;
        for (int i = 0; i < 40; ++i) {
            // Groups of 1, 2 and 3 bytes in turn, 79 bytes in all. The 17th group holds bytes 32
            // and 33, so it straddles both the end of the first record and the step from FFFF to
            // 0000; the 33rd group straddles the end of the second record.
            const int count = 1 + i % 3;
            std::uint8_t bytes[3];
            for (int j = 0; j < count; ++j) bytes[j] = value++;
            a.emit_bytes(bytes, count);
            for (int j = 0; j < count; ++j) b.emit_byte(bytes[j]);
        }
        // Both writers are finished before comparing, so the closing part of each format is
        // compared as well.
        a.finish();
        b.finish();
        EXPECT_EQ(at_once.str(), one_by_one.str());
        EXPECT_EQ(a.bytes_generated(), b.bytes_generated());
        // The address passes FFFF in the middle of a group, so this shows that emit_bytes reports
        // the wrap just as single bytes do.
        EXPECT_EQ(a.take_wrap(), b.take_wrap());
    }
}

}  // namespace
