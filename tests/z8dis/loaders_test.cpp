// The four loaders: file text in, image bytes and messages out.
#include "io/loaders.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "test_support.hpp"

namespace {

using z8dis_test::image_with;
using z8dis_test::Stores;

// No row uses this address for its data, so a start that still reads 4242 after a load proves that
// the loader left the variable alone.
constexpr std::uint16_t EARLIER_START = 0x4242;  // hex_load_start left by an earlier load

// The success texts stop right before the address; a row adds the four lower-case digits and the
// line end. On a failed load the heading is followed by an error line, which names the line in the
// file, and then by the failure text.
const std::string MOTOROLA_OK = "Loading Motorola Hex file\n\nHex load starting at ";
const std::string MOTOROLA_FAILED = "Unable to load file (not Motorola format?)\n";
const std::string INTEL_OK = "Loading Intel Hex file\n\nHex load starting at ";
const std::string INTEL_FAILED = "Unable to load file (not Intel format?)\n";

// One load through a hex loader: the file's text and the three effects that check_hex_load
// compares. A failed load can have stores too, because good records before the bad one stay in the
// image.
struct HexCase {
    const char* what;
    std::string text;
    std::string output;
    Stores stores;  // over an all-zero image
    // In the Motorola and Intel rows this comes from the first data record in file order, not from
    // the lowest address: records for 0x0200 and then 0x0100 give 0x0200. It stays at
    // EARLIER_START when no data record was accepted, and a later error does not take it back.
    std::uint16_t hex_load_start;
};

using HexLoader = bool (*)(z8dis::MemoryImage&, const std::string&, std::uint16_t&, std::ostream&);

// The loader comes in as a plain function pointer, so one routine serves both hex loaders and the
// percent rows. The directory and the bench are new for each row, so no image byte or start
// address carries over.
void check_hex_load(HexLoader load, const HexCase& test) {
    SCOPED_TRACE(test.what);
    z8dis_test::TempDir dir;
    z8dis_test::write_file(dir.file("in.hex"), test.text);
    z8dis_test::Bench bench;
    // Must be set before the call: the loader gets this variable by reference and may leave it
    // untouched.
    bench.hex_load_start = EARLIER_START;
    load(bench.image, dir.file("in.hex"), bench.hex_load_start, bench.out);
    EXPECT_EQ(bench.out.str(), test.output);
    // The expected image is zeros with the row's stores laid over them, so a byte stored at a
    // wrong address shows up just as a missing one does.
    EXPECT_EQ(z8dis_test::first_difference(bench.image, image_with(0, test.stores)), -1);
    EXPECT_EQ(bench.hex_load_start, test.hex_load_start);
}

// clang-format off
const HexCase MOTOROLA_CASES[] = {
    {"S1 records closed by S9, each at its own address",
     "S1040200CC2D\nS1050100AABB94\nS9030000FC\n",
     MOTOROLA_OK + "0200\n", {{0x0100, {0xAA, 0xBB}}, {0x0200, {0xCC}}}, 0x0200},
    {"lower-case digits, CR LF line ends",
     "S1050100aabb94\r\nS9030000fc\r\n",
     MOTOROLA_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"S0 header, S5 and S6 counts are skipped",
     "S00600004844521B\nS1050100AABB94\nS5030001FB\nS604000001FA\nS1040200CC2D\n",
     MOTOROLA_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}, {0x0200, {0xCC}}}, 0x0100},
    {"S9 ends the load: what follows is never read",
     "S1050100AABB94\nS9030000FC\nS1040200CC2D\nnot a record\n",
     MOTOROLA_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"S7 and S8 end the load too",
     "S70500000000FA\nS1050100AABB94\n", MOTOROLA_OK + "4242\n", {}, EARLIER_START},
    {"S8", "S804000000FB\nS1050100AABB94\n", MOTOROLA_OK + "4242\n", {}, EARLIER_START},
    {"an empty file keeps the earlier start address",
     "", MOTOROLA_OK + "4242\n", {}, EARLIER_START},
    {"S1 with byte count 03 stores nothing and still gives the start",
     "S1031234B6\nS1050100AABB94\n", MOTOROLA_OK + "1234\n", {{0x0100, {0xAA, 0xBB}}}, 0x1234},
    {"addresses from 0x8000 up, start printed in lower case",
     "S1058000112247\n", MOTOROLA_OK + "8000\n", {{0x8000, {0x11, 0x22}}}, 0x8000},
    {"S1 running past 0xFFFF continues at 0x0000",
     "S105FFFF1122C9\n", MOTOROLA_OK + "ffff\n", {{0xFFFF, {0x11}}, {0x0000, {0x22}}}, 0xFFFF},
    {"S2 and S3 below 64 KiB load",
     "S2060012340102B0\nS3070000FFFE0102F8\n",
     MOTOROLA_OK + "1234\n", {{0x1234, {0x01, 0x02}}, {0xFFFE, {0x01, 0x02}}}, 0x1234},
    {"S2 at 0x10000",
     "S1050100AABB94\nS20501000001F8\nS1040200CC2D\n",
     "Loading Motorola Hex file\nAddress beyond 64 KiB at line 2\n" + MOTOROLA_FAILED,
     {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"S2 whose second byte would be at 0x10000",
     "S20600FFFF0102F8\n",
     "Loading Motorola Hex file\nAddress beyond 64 KiB at line 1\n" + MOTOROLA_FAILED, {},
     EARLIER_START},
    {"checksum error: earlier records stay, the bad one loads nothing",
     "S1050100AABB94\nS1040200CC2E\nS1058000112247\n",
     "Loading Motorola Hex file\nChecksum error at line 2\n" + MOTOROLA_FAILED,
     {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"invalid hex digit",
     "S1050100AAGB94\n",
     "Loading Motorola Hex file\nInvalid hex digit at line 1\n" + MOTOROLA_FAILED, {},
     EARLIER_START},
    {"record cut short by its line end",
     "S1050100AABB\nS1040200CC2D\n",
     "Loading Motorola Hex file\nRecord cut short at line 1\n" + MOTOROLA_FAILED, {},
     EARLIER_START},
    {"record cut short by the end of the file",
     "S1050100AABB94\nS10402",
     "Loading Motorola Hex file\nRecord cut short at line 2\n" + MOTOROLA_FAILED,
     {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"a byte count too small for the address and checksum",
     "S1020000FD\n",
     "Loading Motorola Hex file\nRecord cut short at line 1\n" + MOTOROLA_FAILED, {},
     EARLIER_START},
    {"a lone S", "S\n", "Loading Motorola Hex file\nRecord cut short at line 1\n" + MOTOROLA_FAILED,
     {}, EARLIER_START},
    {"blank lines and trailing blanks or CR are skipped; line numbers count them",
     "\nS1050100AABB94  \r\n\n   \nS1040200CC2D\r\r\nS1040300XX2D\n",
     "Loading Motorola Hex file\nInvalid hex digit at line 6\n" + MOTOROLA_FAILED,
     {{0x0100, {0xAA, 0xBB}}, {0x0200, {0xCC}}}, 0x0100},
    {"an Intel record in a Motorola file",
     "S1050100AABB94\n:02010000AABB98\n",
     "Loading Motorola Hex file\nNot motorola format at line 2\n" + MOTOROLA_FAILED,
     {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"a leading blank is not a record mark",
     " S1050100AABB94\n",
     "Loading Motorola Hex file\nNot motorola format at line 1\n" + MOTOROLA_FAILED, {},
     EARLIER_START},
    {"S4 is no record type",
     "S4030000FC\n", "Loading Motorola Hex file\nNot motorola format at line 1\n" + MOTOROLA_FAILED,
     {}, EARLIER_START},
    {"characters after the checksum",
     "S1050100AABB9400\n",
     "Loading Motorola Hex file\nNot motorola format at line 1\n" + MOTOROLA_FAILED, {},
     EARLIER_START},
    {"a Ctrl-Z ends the file",
     "S1050100AABB94\n\x1aS1040200CC2D\n", MOTOROLA_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}},
     0x0100},
    {"a last record without line end loads",
     "S1040200CC2D\nS1050100AABB94", MOTOROLA_OK + "0200\n",
     {{0x0100, {0xAA, 0xBB}}, {0x0200, {0xCC}}}, 0x0200},
};

// The checksum brings the sum of a record's bytes to zero in the low eight bits: in
// :02010000AABB98 the bytes before it add up to 0x168, and 0x68 + 0x98 = 0x100. A record of type
// 00 without data still sets the start, as 0x1234 shows. Types 02 and 04 pass with a base of zero
// and fail above it, while a data record that runs past 0xFFFF wraps.
const HexCase INTEL_CASES[] = {
    {"data records closed by the end record",
     ":01020000CC31\n:02010000AABB98\n:00000001FF\n",
     INTEL_OK + "0200\n", {{0x0100, {0xAA, 0xBB}}, {0x0200, {0xCC}}}, 0x0200},
    {"lower-case digits, CR LF line ends",
     ":02010000aabb98\r\n:00000001ff\r\n", INTEL_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"type 01 ends the load: what follows is never read",
     ":00000001FF\n:02010000AABB98\n", INTEL_OK + "4242\n", {}, EARLIER_START},
    {"type 00 without data loads nothing, gives the start and the load goes on",
     ":00123400BA\n:0101000055A9\n", INTEL_OK + "1234\n", {{0x0100, {0x55}}}, 0x1234},
    {"types 02 and 04 with a zero base, 03 and 05 are skipped",
     ":020000040000FA\n:020000020000FC\n:0400000300001234B3\n:0400000500001234B1\n"
     ":02010000AABB98\n",
     INTEL_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"type 04 with a base above zero",
     ":02010000AABB98\n:020000040001F9\n:01020000CC31\n",
     "Loading Intel Hex file\nAddress beyond 64 KiB at line 2\n" + INTEL_FAILED,
     {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"type 02 with a base above zero",
     ":020000021000EC\n", "Loading Intel Hex file\nAddress beyond 64 KiB at line 1\n" + INTEL_FAILED,
     {}, EARLIER_START},
    {"an unknown record type",
     ":00000006FA\n", "Loading Intel Hex file\nNot Intel format at line 1\n" + INTEL_FAILED, {},
     EARLIER_START},
    {"a record running past 0xFFFF continues at 0x0000",
     ":02FFFF00AABB9B\n", INTEL_OK + "ffff\n", {{0xFFFF, {0xAA}}, {0x0000, {0xBB}}}, 0xFFFF},
    {"addresses from 0x8000 up",
     ":0280000011224B\n", INTEL_OK + "8000\n", {{0x8000, {0x11, 0x22}}}, 0x8000},
    {"checksum error: earlier records stay",
     ":02010000AABB98\n:01020000CC32\n",
     "Loading Intel Hex file\nChecksum error at line 2\n" + INTEL_FAILED,
     {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"invalid hex digit",
     ":02010000AABX98\n", "Loading Intel Hex file\nInvalid hex digit at line 1\n" + INTEL_FAILED,
     {}, EARLIER_START},
    {"record cut short",
     ":02010000AABB\n", "Loading Intel Hex file\nRecord cut short at line 1\n" + INTEL_FAILED, {},
     EARLIER_START},
    {"a Motorola record in an Intel file",
     "\n:02010000AABB98\nS1050100AABB94\n",
     "Loading Intel Hex file\nNot Intel format at line 3\n" + INTEL_FAILED,
     {{0x0100, {0xAA, 0xBB}}}, 0x0100},
    {"a last record without line end loads",
     ":02010000AABB98", INTEL_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}}, 0x0100},
};
// clang-format on

TEST(MotorolaLoader, RecordsToImageOrError) {
    // The byte count covers address, data and checksum, and the checksum is the inverted low byte
    // of the sum: for S1050100AABB94, 05 + 01 + 00 + AA + BB is 0x16B, and 0x6B inverted is 0x94.
    // S1 records wrap after 0xFFFF, but an S2 record that would reach 0x10000 is refused before
    // its first byte is stored, so S20600FFFF0102F8 leaves 0xFFFF at zero.
    for (const HexCase& test : MOTOROLA_CASES) check_hex_load(z8dis::load_motorola_hex, test);
}

TEST(IntelLoader, RecordsToImageOrError) {
    for (const HexCase& test : INTEL_CASES) check_hex_load(z8dis::load_intel_hex, test);
}

TEST(HexLoaders, MissingFileLoadsNothing) {
    z8dis_test::TempDir dir;
    // Both loaders must turn down an absent name and a directory alike. The directory is a case of
    // its own, since POSIX systems let a program open one for reading and fail only when it reads.
    for (auto load : {z8dis::load_motorola_hex, z8dis::load_intel_hex}) {
        for (const std::string& name : {dir.file("absent.hex"), dir.path().string()}) {
            SCOPED_TRACE(name);
            z8dis_test::Bench bench;
            EXPECT_FALSE(load(bench.image, name, bench.hex_load_start, bench.out));
            // No heading comes before this message. Which heading applies depends on the first
            // record, and none could be read.
            EXPECT_EQ(bench.out.str(), "Can't open input file\n");
        }
    }
}

// Either hex loader prints these once the text turns out to be in percent format, so the wording
// does not tell which of them was called.
const std::string PERCENT_OK = "Loading percent format file\n\nHex load starting at ";
const std::string PERCENT_FAILED = "Unable to load file (not percent format?)\n";

// z8asm -z writes its percent format under the name NAME.hex: ri and rm both read it as that.
// clang-format off
const HexCase PERCENT_CASES[] = {
    {"what z8asm -z writes for ORG $1000, NOP, RET",
     "%1000\n%ff\n%af\n+\n", PERCENT_OK + "1000\n", {{0x1000, {0xFF, 0xAF}}}, 0x1000},
    {"bytes before any address line load from 0000",
     "%8f\n%ab\n+\n", PERCENT_OK + "0000\n", {{0x0000, {0x8F, 0xAB}}}, 0x0000},
    {"one-digit and three-digit addresses, upper case, CR LF",
     "%c\r\n%8F\r\n%100\r\n%01\r\n+\r\n", PERCENT_OK + "000c\n",
     {{0x000C, {0x8F}}, {0x0100, {0x01}}}, 0x000C},
    {"\"+\" ends the load: what follows is never read",
     "%200\n%11\n+\n%22\n", PERCENT_OK + "0200\n", {{0x0200, {0x11}}}, 0x0200},
    {"bytes past ffff continue at 0000",
     "%ffff\n%11\n%22\n", PERCENT_OK + "ffff\n", {{0xFFFF, {0x11}}, {0x0000, {0x22}}}, 0xFFFF},
    {"only an end keeps the earlier start address",
     "%1000\n+\n", PERCENT_OK + "4242\n", {}, EARLIER_START},
    {"an invalid digit: the bytes before stay",
     "%100\n%11\n%1g\n", "Loading percent format file\nInvalid hex digit at line 3\n" + PERCENT_FAILED,
     {{0x0100, {0x11}}}, 0x0100},
    {"five digits",
     "%10000\n", "Loading percent format file\nNot percent format at line 1\n" + PERCENT_FAILED,
     {}, EARLIER_START},
    {"a lone %",
     "%\n", "Loading percent format file\nNot percent format at line 1\n" + PERCENT_FAILED,
     {}, EARLIER_START},
    {"an Intel record in a percent file",
     "%100\n:02010000AABB98\n",
     "Loading percent format file\nNot percent format at line 2\n" + PERCENT_FAILED, {},
     EARLIER_START},
};
// clang-format on

TEST(PercentLoader, ReadByRiAndRm) {
    // The number of digits after % decides the meaning: two make a data byte, while one, three or
    // four make an address, so "%c" sets 0x000C and "%8F" stores 0x8F. Five digits or none are
    // refused. The start comes from the first byte stored and not from an address line, which is
    // why "%1000" followed by "+" keeps the earlier start.
    for (const HexCase& test : PERCENT_CASES) {
        check_hex_load(z8dis::load_intel_hex, test);
        // The same rows must give the same text, image and start here, so the choice of loader
        // makes no difference to percent files.
        check_hex_load(z8dis::load_motorola_hex, test);
    }
}

// A UTF-8 byte-order mark before the records is passed over by ri and rm.
TEST(HexLoaders, PassOverAByteOrderMark) {
    const std::string mark = "\xEF\xBB\xBF";
    // Without the skip the first record would not begin with its record mark and would be refused,
    // as happens to the S1 record behind a leading blank.
    check_hex_load(z8dis::load_intel_hex, {"Intel", mark + ":02010000AABB98\n:00000001FF\n",
                                           INTEL_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}}, 0x0100});
    check_hex_load(z8dis::load_motorola_hex, {"Motorola", mark + "S1050100AABB94\n",
                                              MOTOROLA_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}},
                                              0x0100});
    // The mark has to be passed over before the format is chosen, or the percent sign would not be
    // seen as the first character.
    check_hex_load(z8dis::load_intel_hex, {"percent", mark + "%100\n%aa\n+\n", PERCENT_OK + "0100\n",
                                           {{0x0100, {0xAA}}}, 0x0100});
}

// The first record tells the format as the file is read, once: a pipe loads too.
TEST(HexLoaders, PercentFormatFromAPipe) {
    z8dis_test::TempDir dir;
    // Text read from a pipe is gone. A loader that looked at the first record and then opened the
    // file again or went back to its start would lose it.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until a reader opens it, and the other way round, so the
    // writer needs a thread of its own while the load runs here.
    std::thread writer([&] { z8dis_test::write_file(fifo, "%c\n%8f\n+\n"); });
    z8dis_test::Bench bench;
    // A non-fatal check on purpose: a fatal one would return before join, and destroying a thread
    // that is still joinable ends the program.
    EXPECT_TRUE(z8dis::load_intel_hex(bench.image, fifo, bench.hex_load_start, bench.out));
    writer.join();
    EXPECT_EQ(bench.out.str(), PERCENT_OK + "000c\n");
    EXPECT_EQ(z8dis_test::first_difference(bench.image, image_with(0, {{0x000C, {0x8F}}})), -1);
}

// The format the command line's files (and --run) get, and the count of bytes loaded, which
// --run needs to refuse a file that loads none.
TEST(LoadByContent, FormatByFirstCharacterAndBytesLoaded) {
    const std::string mark = "\xEF\xBB\xBF";
    // Binary is what remains when no text format is recognised, and it loads at 0x0000. A
    // byte-order mark counts only at the very start, where blank lines may follow it. After a line
    // end it is data, so that row stores all its bytes: 1 for the line end, 3 for the mark and 12
    // for the record, 16 in total.
    const struct {
        const char* what;
        std::string text;
        std::string output;
        Stores stores;
        // Counts data bytes stored, not characters read: the percent row with %8f, %8b and %fe
        // gives 3, and an Intel file with just an end record gives 0.
        std::size_t bytes_loaded;
    } cases[] = {
        {"empty file", "", "0 bytes read\n", {}, 0},
        {"percent format", "%c\n%8f\n%8b\n%fe\n+\n", PERCENT_OK + "000c\n",
         {{0x000C, {0x8F, 0x8B, 0xFE}}}, 3},
        {"Intel hex after a byte-order mark", mark + ":02010000AABB98\n:00000001FF\n",
         INTEL_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}}, 2},
        {"S-records after a byte-order mark and a blank line", mark + "\r\nS1050100AABB94\n",
         MOTOROLA_OK + "0100\n", {{0x0100, {0xAA, 0xBB}}}, 2},
        {"percent format after a byte-order mark", mark + "%8f\n+\n", PERCENT_OK + "0000\n",
         {{0x0000, {0x8F}}}, 1},
        {"Intel records without data", ":00000001FF\n", INTEL_OK + "0000\n", {}, 0},
        {"a byte-order mark alone is binary", mark, "3 bytes read\n",
         {{0x0000, {0xEF, 0xBB, 0xBF}}}, 3},
        {"a byte-order mark after a line end is no mark", "\n" + mark + ":00000001FF\n",
         "16 bytes read\n", {{0x0000, {0x0A, 0xEF, 0xBB, 0xBF, ':', '0', '0', '0', '0', '0', '0',
                                        '0', '1', 'F', 'F', 0x0A}}}, 16},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        z8dis_test::TempDir dir;
        z8dis_test::write_file(dir.file("in"), test.text);
        z8dis_test::Bench bench;
        // No row expects 99, so the loader has to write the count itself, even when it is zero.
        std::size_t bytes_loaded = 99;
        // The result is true for every row, including the two that load nothing; only the count
        // tells those apart.
        EXPECT_TRUE(z8dis::load_file_by_content(bench.image, dir.file("in"), bench.hex_load_start,
                                                bench.out, &bytes_loaded));
        EXPECT_EQ(bench.out.str(), test.output);
        EXPECT_EQ(bytes_loaded, test.bytes_loaded);
        EXPECT_EQ(z8dis_test::first_difference(bench.image, image_with(0, test.stores)), -1);
    }
}

// Not zero, so that zeros stored by a load can be told from bytes it never touched.
constexpr std::uint8_t FILL = 0xA5;  // what the image held before a load

// A file fits when address plus size is at most 65536: 256 bytes at 0xFF00 end exactly at the top,
// and the same file at 0xFF01 is one byte too long. Binary loads do not wrap at the top, unlike
// the hex records.
struct BinaryCase {
    std::size_t size;
    std::uint16_t address;
    std::string output;
    bool loaded;
};

// clang-format off
const BinaryCase BINARY_CASES[] = {
    // size    address  output                                                           loaded
    {65536,    0x0000,  "65536 bytes read\n",                                            true},
    {65536,    0x0001,  "\nError: File too big -or- filesize+offset would overwite buffer\n", false},
    {256,      0xFF00,  "256 bytes read\n",                                              true},
    {256,      0xFF01,  "\nError: File too big -or- filesize+offset would overwite buffer\n", false},
    {0,        0x1234,  "0 bytes read\n",                                                true},
    {100000,   0x0000,  "\nError: File too big -or- filesize+offset would overwite buffer\n", false},
    {3,        0x8000,  "3 bytes read\n",                                                true},
};
// clang-format on

TEST(BinaryLoader, FileToImageOrRefusal) {
    z8dis_test::TempDir dir;
    for (const BinaryCase& test : BINARY_CASES) {
        SCOPED_TRACE(std::to_string(test.size) + " bytes at " + std::to_string(test.address));
        std::vector<std::uint8_t> content(test.size);
        for (std::size_t i = 0; i < content.size(); ++i) {
            // The first term alone would repeat every 256 bytes. Adding i / 256 makes each block
            // differ from the one before, so a block that lands 256 bytes off is noticed: byte 0
            // is 0x00 and byte 256 is 0x01.
            content[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        }
        z8dis_test::write_file(dir.file("in.bin"), z8dis_test::to_text(content));
        z8dis_test::Bench bench;
        bench.image.assign(z8dis::IMAGE_SIZE, FILL);
        EXPECT_EQ(z8dis::load_binary(bench.image, dir.file("in.bin"), test.address, bench.out),
                  test.loaded);
        EXPECT_EQ(bench.out.str(), test.output);
        Stores stores;
        // A refused file must not change the image, not even by the part that would have fitted,
        // so the expected image is then FILL throughout.
        if (test.loaded) stores.push_back({test.address, content});
        EXPECT_EQ(z8dis_test::first_difference(bench.image, image_with(FILL, stores)), -1);
    }
}

// A pipe has no size in the file system: the count is what was read.
TEST(BinaryLoader, ReportsBytesActuallyRead) {
    z8dis_test::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The explicit length keeps the final zero byte, at which a string built from the literal
    // alone would end. The writer runs in its own thread because opening a pipe waits for the
    // other side.
    std::thread writer(
        [&] { z8dis_test::write_file(fifo, std::string("\x8f\x31\x10\xaf\x00", 5)); });
    z8dis_test::Bench bench;
    // Non-fatal, so that the thread is joined even when the load fails.
    EXPECT_TRUE(z8dis::load_binary(bench.image, fifo, 0x000C, bench.out));
    writer.join();
    EXPECT_EQ(bench.out.str(), "5 bytes read\n");
    EXPECT_EQ(z8dis_test::first_difference(
                  bench.image, image_with(0, {{0x000C, {0x8F, 0x31, 0x10, 0xAF, 0x00}}})),
              -1);
}

TEST(BinaryLoader, UnopenableFileLeavesImage) {
    z8dis_test::TempDir dir;
    // The second name is a directory, which must be reported like a file that does not exist.
    for (const std::string& name : {dir.file("absent.bin"), dir.path().string()}) {
        SCOPED_TRACE(name);
        z8dis_test::Bench bench;
        EXPECT_FALSE(z8dis::load_binary(bench.image, name, 0, bench.out));
        EXPECT_EQ(bench.out.str(), "\n Unable to open input file\n");
        EXPECT_EQ(z8dis_test::first_difference(bench.image, image_with(0, {})), -1);
    }
}

// A program line is stored as its number in two bytes, high byte first, then its text and a zero
// byte; FF FF closes the program. "20 END" becomes 00 14, the three letters and 00. One space
// after the number is dropped and a second one is kept as text. The number 65535 is refused
// because its two bytes would equal the closing mark, so 65534, stored as FF FE, is the highest.
struct BasicCase {
    const char* what;
    std::string text;
    // Storing wraps at the top: "10 AB" at 0xFFFC puts the number and both letters in the last
    // four bytes, and the zero and the FF FF at 0x0000 to 0x0002.
    std::uint16_t address;
    std::string output;               // empty on success
    std::vector<std::uint8_t> bytes;  // stored from address on; none when refused
};

// clang-format off
const BasicCase BASIC_CASES[] = {
    {"two lines", "10 PRINT X\n20 END\n", 0x1020, "",
     {0x00, 0x0A, 'P', 'R', 'I', 'N', 'T', ' ', 'X', 0x00, 0x00, 0x14, 'E', 'N', 'D', 0x00, 0xFF, 0xFF}},
    {"an empty file is the end marker alone", "", 0x1020, "", {0xFF, 0xFF}},
    {"the second space belongs to the text", "10  X\n", 0x0000, "",
     {0x00, 0x0A, ' ', 'X', 0x00, 0xFF, 0xFF}},
    {"leading tabs and a plus sign", "\t+10 A\n\t\t20 B\n", 0x0000, "",
     {0x00, 0x0A, 'A', 0x00, 0x00, 0x14, 'B', 0x00, 0xFF, 0xFF}},
    {"65534 is the highest line number", "65534 A\n", 0x0000, "",
     {0xFF, 0xFE, 'A', 0x00, 0xFF, 0xFF}},
    {"a line without a space has empty text", "7\n8 B", 0x0000, "",
     {0x00, 0x07, 0x00, 0x00, 0x08, 'B', 0x00, 0xFF, 0xFF}},
    {"blank lines are skipped, CR LF ends a line, Ctrl-Z ends the file",
     "10 A\r\n\n \t \n20 B\x1a" "30 C\n", 0x0000, "",
     {0x00, 0x0A, 'A', 0x00, 0x00, 0x14, 'B', 0x00, 0xFF, 0xFF}},
    {"records and the end marker continue past 0xFFFF at 0x0000", "10 AB\n", 0xFFFC, "",
     {0x00, 0x0A, 'A', 'B', 0x00, 0xFF, 0xFF}},
    {"text keeps its case, tabs and characters", "100 print \"A\tb\" : REM ;,\n", 0x0100, "",
     {0x00, 0x64, 'p', 'r', 'i', 'n', 't', ' ', '"', 'A', '\t', 'b', '"', ' ', ':', ' ', 'R', 'E',
      'M', ' ', ';', ',', 0x00, 0xFF, 0xFF}},
    {"65535 would read as the end marker", "10 A\n65535 B\n", 0x1020,
     "Invalid line number at line 2\n", {}},
    {"negative", "-1 A\n", 0x1020, "Invalid line number at line 1\n", {}},
    {"too big to wrap", "70000 A\n", 0x1020, "Invalid line number at line 1\n", {}},
    {"a line that begins with a space", "10 A\n 20 B\n", 0x1020, "Invalid line number at line 2\n", {}},
    {"digits followed by other characters", "10A B\n", 0x1020, "Invalid line number at line 1\n", {}},
    {"no digits", "+ A\n", 0x1020, "Invalid line number at line 1\n", {}},
    {"the line count includes blank lines", "10 A\n\n  \n20 B\nX C\n", 0x1020,
     "Invalid line number at line 5\n", {}},
};
// clang-format on

TEST(BasicLoader, TextToLineRecordsOrRefusal) {
    z8dis_test::TempDir dir;
    for (const BasicCase& test : BASIC_CASES) {
        SCOPED_TRACE(test.what);
        z8dis_test::write_file(dir.file("prog.bas"), test.text);
        z8dis_test::Bench bench;
        bench.image.assign(z8dis::IMAGE_SIZE, FILL);
        const bool loaded =
            z8dis::load_basic_text(bench.image, dir.file("prog.bas"), test.address, bench.out);
        // Success prints nothing, so an empty expected output also stands for an expected result
        // of true.
        EXPECT_EQ(loaded, test.output.empty());
        EXPECT_EQ(bench.out.str(), test.output);
        Stores stores;
        // A refused text leaves the image untouched, even when good lines come before the bad one,
        // as in "10 A" followed by "65535 B". The hex loaders differ here: they keep the records
        // before an error.
        if (!test.bytes.empty()) stores.push_back({test.address, test.bytes});
        EXPECT_EQ(z8dis_test::first_difference(bench.image, image_with(FILL, stores)), -1);
    }
}

TEST(BasicLoader, LinesOfAnyLength) {
    z8dis_test::TempDir dir;
    const std::string text(1000, 'Q');
    // The text has no line end, so the last line must still get its zero byte and the closing
    // mark.
    z8dis_test::write_file(dir.file("long.bas"), "12345" + std::string(1, ' ') + text);
    z8dis_test::Bench bench;
    ASSERT_TRUE(z8dis::load_basic_text(bench.image, dir.file("long.bas"), 0x2000, bench.out));
    // 12345 is 0x3039, stored high byte first.
    std::vector<std::uint8_t> expected = {0x30, 0x39};
    expected.insert(expected.end(), text.begin(), text.end());
    expected.insert(expected.end(), {0x00, 0xFF, 0xFF});
    EXPECT_EQ(z8dis_test::first_difference(bench.image, image_with(0, {{0x2000, expected}})), -1);
}

// Many more records than the image holds: the stores wrap at 64K as they land, so the image ends
// with the last 64K bytes of the records, and the refusal of a bad last line still stores none.
TEST(BasicLoader, ManyShortLinesWrapTheImage) {
    z8dis_test::TempDir dir;
    constexpr unsigned LINES = 300000;  // 4 bytes a record: about 18 times round the image
    constexpr std::uint16_t START = 0x1234;
    std::string text;
    // Filled in the order a loader would store, so later records overwrite earlier ones in the
    // same way.
    std::vector<std::uint8_t> expected(z8dis::IMAGE_SIZE, FILL);
    // Sixteen bits wide, so the increment in put wraps by itself. The 1200002 bytes stored go
    // round 18 times and 0x4F82 bytes further, which leaves p at 0x61B6, right after the closing
    // mark.
    std::uint16_t p = START;
    const auto put = [&expected, &p](std::uint8_t byte) { expected[p++] = byte; };
    for (unsigned k = 0; k < LINES; ++k) {
        // The remainder keeps the numbers between 0 and 65534, since 65535 would be refused. They
        // repeat and fall back to 0 on the way, so the loader must neither sort lines nor replace
        // those with an equal number.
        const unsigned number = k % 65535;
        // The letters repeat after 26 lines and the numbers after 65535, so records from different
        // rounds over the same addresses rarely look alike.
        const char letter = static_cast<char>('A' + k % 26);
        text += std::to_string(number) + ' ' + letter + '\n';
        put(static_cast<std::uint8_t>(number >> 8));
        put(static_cast<std::uint8_t>(number & 0xFF));
        put(static_cast<std::uint8_t>(letter));
        put(0x00);
    }
    put(0xFF);
    put(0xFF);
    z8dis_test::write_file(dir.file("many.bas"), text);
    z8dis_test::Bench good;
    good.image.assign(z8dis::IMAGE_SIZE, FILL);
    ASSERT_TRUE(z8dis::load_basic_text(good.image, dir.file("many.bas"), START, good.out));
    EXPECT_EQ(good.out.str(), "");
    EXPECT_EQ(z8dis_test::first_difference(good.image, expected), -1);

    // The same text with a bad line at its very end. A loader that stored lines while still
    // checking them would have overwritten the image long before reaching it.
    z8dis_test::write_file(dir.file("bad.bas"), text + "X END\n");
    z8dis_test::Bench bad;
    bad.image.assign(z8dis::IMAGE_SIZE, FILL);
    EXPECT_FALSE(z8dis::load_basic_text(bad.image, dir.file("bad.bas"), START, bad.out));
    EXPECT_EQ(bad.out.str(), "Invalid line number at line " + std::to_string(LINES + 1) + "\n");
    // The whole image must still be FILL, which shows that the lines are checked to the end before
    // the first store.
    EXPECT_EQ(z8dis_test::first_difference(bad.image, image_with(FILL, {})), -1);
}

TEST(BasicLoader, MissingFile) {
    z8dis_test::Bench bench;
    EXPECT_FALSE(z8dis::load_basic_text(bench.image, "/nonexistent/prog.bas", 0x1020, bench.out));
    // The same words as the hex loaders use for a missing file; load_binary has its own.
    EXPECT_EQ(bench.out.str(), "Can't open input file\n");
}

}  // namespace
