// Conversion between UTF-8 and the board's code page 437: characters, line ends and control bytes
// each way, the faults with their line and column, and exact round trips.

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "conversion/code_page_437.h"
#include "test_support.h"

namespace {
void ExpectRoundTrip(const std::string& template437, const std::string& what) {
    const std::string utf8 = TemplateToUtf8(template437);
    const Cp437Conversion back = Utf8ToTemplate(utf8);
    EXPECT_TRUE(back.faults.empty()) << what << ": " << (back.faults.empty() ? "" : back.faults[0].message);
    EXPECT_EQ(back.bytes, template437) << what;
}

TEST(Conversion, Utf8ToTemplate) {
    struct Case {
        std::string_view utf8;
        std::string_view bytes;
    };
    const Case cases[] = {
        {"╔═╗\n║é║\n", "\xC9\xCD\xBB\r\n\xBA\x82\xBA\r\n"},        // box drawing, accents, LF to CR LF
        {"a\r\nb\n", "a\r\nb\r\n"},                                // a CR LF stays one line end
        {"\xEF\xBB\xBF@NAME(20)", "@NAME(20)"},                    // the byte-order mark is dropped
        {"\x1B[1;31m\t\x07\x0C\x1A", "\x1B[1;31m\t\x07\x0C\x1A"},  // control bytes as they are
        {"☺♫▲ ⌂", "\x01\x0E\x1E \x7F"},                            // pictures of bytes that the board shows
        {"◙♪", "\n\r"},                                            // a lone LF and CR, as TemplateToUtf8 writes them
        {"\r", "\r"},
        {"\xC2\xA0░▒▓█", "\xFF\xB0\xB1\xB2\xDB"},
    };
    for (const Case& c : cases) {
        const Cp437Conversion converted = Utf8ToTemplate(c.utf8);
        EXPECT_TRUE(converted.faults.empty()) << c.utf8;
        EXPECT_EQ(converted.bytes, c.bytes) << c.utf8;
    }
}

TEST(Conversion, FaultsNameLineAndColumn) {
    struct Case {
        std::string_view utf8;
        int32_t line;
        int32_t column;
        std::string_view message;
    };
    const Case cases[] = {
        {"ab\nc€d", 2, 2, "U+20AC '€' has no code-page-437 character"},
        {"x•", 1, 2, "U+2022 '•' is the picture of byte 7, the bell, which the board never shows as a character"},
        {"\n\n→", 3, 1,
         "U+2192 '→' is the picture of byte 26, the end of file, which the board never shows as a character"},
        {"é\xC3", 1, 2, "not UTF-8 (byte 0xC3)"},
        {"\xC9\xCD\xBB", 1, 1, "not UTF-8 (byte 0xC9)"},  // already code page 437
        {"\xED\xA0\x80", 1, 1, "not UTF-8 (byte 0xED)"},  // a surrogate
        {"\xC0\xAF", 1, 1, "not UTF-8 (byte 0xC0)"},      // an overlong form
        {"\xC2\x85", 1, 1, "U+0085 has no code-page-437 character"},
    };
    for (const Case& c : cases) {
        const Cp437Conversion converted = Utf8ToTemplate(c.utf8);
        ASSERT_FALSE(converted.faults.empty()) << c.utf8;  // the first; a bad byte may leave more bad ones
        EXPECT_EQ(converted.faults[0].line, c.line) << c.utf8;
        EXPECT_EQ(converted.faults[0].column, c.column) << c.utf8;
        EXPECT_EQ(converted.faults[0].message, c.message) << c.utf8;
    }
}

// Every fault of a text, in order, each at its own place; the count past the kept ones.
TEST(Conversion, EveryFaultWithItsPlace) {
    const Cp437Conversion converted = Utf8ToTemplate("€a€\nok\n\xC3x→\n");
    const std::vector<std::tuple<int32_t, int32_t, std::string>> expected = {{1, 1, "U+20AC"},
                                                                             {1, 3, "U+20AC"},
                                                                             {3, 1, "not UTF-8 (byte 0xC3)"},
                                                                             {3, 3, "U+2192"}};
    ASSERT_EQ(converted.faults.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(converted.faults[i].line, std::get<0>(expected[i])) << i;
        EXPECT_EQ(converted.faults[i].column, std::get<1>(expected[i])) << i;
        EXPECT_TRUE(converted.faults[i].message.starts_with(std::get<2>(expected[i]))) << converted.faults[i].message;
    }
    std::string many;
    for (size_t i = 0; i < KeptConversionFaults + 5; ++i) many += "€";
    const Cp437Conversion lots = Utf8ToTemplate(many);
    EXPECT_EQ(lots.faults.size(), KeptConversionFaults);
    EXPECT_EQ(lots.faultsLeftOut, 5u);
    EXPECT_EQ(lots.faults.back().column, static_cast<int32_t>(KeptConversionFaults));
}

TEST(Conversion, TemplateToUtf8) {
    EXPECT_EQ(TemplateToUtf8("\xC9\xCD\xBB\r\n\x01\x1B[0m\x82\xFF\r\n"), "╔═╗\n☺\x1B[0mé\xC2\xA0\n");
    EXPECT_EQ(TemplateToUtf8("a\nb\rc\r\r\n"), "a◙b♪c♪\n");
}

// Every byte value, alone and next to each other, and the line-end bytes in every order.
TEST(Conversion, RoundTripOfEveryByte) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    ExpectRoundTrip(all, "every byte");
    for (int byte = 0; byte < 256; ++byte) {
        const char b = static_cast<char>(byte);
        ExpectRoundTrip(std::string{b}, "byte " + std::to_string(byte));
        ExpectRoundTrip(std::string{'\r', b, '\n', b, '\r'}, "CR and LF around byte " + std::to_string(byte));
    }
    for (const char* bytes : {"\r\r\n", "\n\r", "\r\n\n", "\r\r", "\n\n", "\r\n\r\n", "\r\r\r\n\n"})
        ExpectRoundTrip(bytes, "line ends");
}

TEST(Conversion, RoundTripOfTheExamples) {
    int templates = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QUORVIN_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() != ".frm") continue;
        ExpectRoundTrip(ReadWholeFile(entry.path()), entry.path().filename().string());
        ++templates;
    }
    EXPECT_GE(templates, 6);
}

TEST(Conversion, TextsWithoutLineEnds) {
    EXPECT_EQ(Utf8TextToCp437("Jürgen ☺\n").bytes, "J\x81rgen \x01\n");
    const Cp437Conversion converted = Utf8TextToCp437("Łukasz");
    ASSERT_FALSE(converted.faults.empty());
    EXPECT_EQ(converted.faults[0].column, 1);
}
}  // namespace
